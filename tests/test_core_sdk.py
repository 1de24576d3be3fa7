"""CoreSDK end to end against the simulator: construction, the session methods, their wire texts and
their results and errors as Python sees them."""

from __future__ import annotations

import base64
import os
import socket
import time

import pytest
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import padding
from cryptography.hazmat.primitives.serialization import pkcs12

import vemar_lyx
from sim import LONG_SERIAL, Reply, wire

pytestmark = pytest.mark.timeout(90)

PID = "A123456789"
CONNECTION_CLOSED = "Unable to make method calls because underlying connection is closed"


@pytest.fixture
def sdk(sim):
    client = vemar_lyx.CoreSDK(url=sim.url)
    yield client
    del client


@pytest.fixture
def cert(make_cert):
    return make_cert(PID)


def login(sdk, sim, cert, password="pw"):
    sim.script_login(PID)
    result = sdk.login(PID, password, cert.path, cert.password)
    assert result.is_success, result.message
    return result


def signature_of(cert, text):
    key, _, _ = pkcs12.load_key_and_certificates(open(cert.path, "rb").read(), cert.password.encode())
    return base64.b64encode(key.sign(text.encode(), padding.PKCS1v15(), hashes.SHA1())).decode()


def symbol_map_calls(first_id):
    return [
        f'{{"_intf":"TAOBOConMgmt","_oprn":"GetNFOMacomExt","_requestID":"{first_id + i}"}}'
        f'{{"_json":1,"lino":"{lino}","mark":"TAIMEX"}}'
        for i, lino in enumerate(["2", "32", "1", "31"])
    ]


ACCOUNTS_TEXT = (
    "[Account {\n"
    '    name: "測試股票",\n'
    '    branch_no: "6460",\n'
    '    account: "26",\n'
    '    account_type: "stock",\n'
    "}, Account {\n"
    '    name: "測試期權",\n'
    '    branch_no: "9801",\n'
    '    account: "1234567",\n'
    '    account_type: "futopt",\n'
    "}]"
)


def success_text(data):
    return f"Result {{\n  is_success: True,\n  message: None,\n  data: {data}\n}}"


def failure_text(message):
    return f"Result {{\n  is_success: False,\n  message: {message},\n  data: None\n}}"


# --- construction ------------------------------------------------------------------------------------


def test_class_shape():
    cls = vemar_lyx.CoreSDK
    assert vemar_lyx.__all__[0] == "CoreSDK"
    assert (cls.__module__, cls.__name__) == ("builtins", "CoreSDK")
    assert cls.__text_signature__ == "(pong_inteval=None, missed_count=None, url=None)"
    signatures = {
        "dma_login": "($self, personal_id, pass)",
        "logout": "($self)",
        "login": "($self, personal_id, pass, cert_path, cert_pass=None)",
        "exchange_realtime_token": "($self)",
        "recover_event_data": "($self)",
    }
    for slot in ["order", "order_changed", "filled", "futopt_order", "order_futopt_changed", "futopt_filled", "event"]:
        signatures[f"set_on_{slot}"] = "($self, callback)"
    for name, text in signatures.items():
        method = getattr(cls, name)
        assert method.__text_signature__ == text, name
        if name != "login":
            assert method.__doc__ is None, name
    help_lines = cls.login.__doc__.split("\n")
    assert help_lines[:13] == [
        "Login Vemar Lyx with Your Account", "", "Args:", "personal_id( string ) : Your vemar account ID.",
        "password ( string ) : Your vemar account password",
        "cert_path ( string ) : Your certification path where you store",
        "cert_pass ( string ) : Your certification password", "", "Returns:",
        "A object  having account information ( if it  have multiple account, it will return multiple account)",
        "", "For example :", "Result {",
    ]
    assert [cls.stock.__doc__, cls.accounting.__doc__, cls.futopt.__doc__, cls.futopt_accounting.__doc__] == [
        "", "",
        "Future / Option trading function\n"
        "Function include : place_order() ,  modify_price(), cancel_order() \u2026etc",
        "Future / Option account data query\n"
        "Function include : query_hybrid_position(), query_single_position(), close_record(), query_margin_equity()",
    ]


TRADING_CLASSES = {
    "stock": ("Stock", "Stock trading function\n\n"
              "Function include : place_order() ,  modify_price(), cancel_order() \u2026etc"),
    "accounting": ("Accounting", "Stock account data query\n\n"
                   "Function include : inventories(), realized_gains_and_loses(), maintenance().....etc"),
    "futopt": ("Futopt", None),
    "futopt_accounting": ("FutoptAccounting", "Futopt account data query\n"),
}


def check_trading_class(sdk, attribute, name, doc):
    first, second = getattr(sdk, attribute), getattr(sdk, attribute)
    cls = type(first)
    assert (cls.__module__, cls.__name__, cls.__doc__) == ("builtins", name, doc)
    assert type(second) is cls and first is not second
    assert not hasattr(vemar_lyx, name)
    with pytest.raises(TypeError, match="^No constructor defined$"):
        cls()
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})  # only CoreSDK can be subclassed
    with pytest.raises(AttributeError):
        setattr(sdk, attribute, 1)
    return first


def test_trading_class_attributes_are_new_objects_on_the_same_session(sim):
    sdk = vemar_lyx.CoreSDK(url=sim.url)
    taken = [check_trading_class(sdk, attribute, *shown) for attribute, shown in TRADING_CLASSES.items()]
    # What was taken holds the session: the connection outlives the CoreSDK.
    del sdk
    time.sleep(0.5)  # a released session would have closed its connection by now
    assert sim.connections() == 1
    del taken
    sim.wait_connections(0)


@pytest.mark.parametrize(
    "args, kwargs, error, text",
    [
        ((), {"pong_inteval": -1}, OverflowError, None),
        ((), {"pong_inteval": 2**64}, OverflowError, None),
        ((), {"missed_count": 2**63}, OverflowError, None),
        ((), {"pong_inteval": "30"}, TypeError,
         "argument 'pong_inteval': 'str' object cannot be interpreted as an integer"),
        ((), {"missed_count": 1.5}, TypeError,
         "argument 'missed_count': 'float' object cannot be interpreted as an integer"),
        ((), {"url": b"wss://x"}, TypeError, "argument 'url': 'bytes' object cannot be converted to 'str'"),
        ((1, 2, "u", 4), {}, TypeError,
         "CoreSDK.__new__() takes from 0 to 3 positional arguments but 4 were given"),
        ((), {"foo": 1}, TypeError, "CoreSDK.__new__() got an unexpected keyword argument 'foo'"),
        ((30,), {"pong_inteval": 30}, TypeError, "CoreSDK.__new__() got multiple values for argument 'pong_inteval'"),
    ],
)
def test_argument_errors_raise_before_anything_happens(tmp_path, args, kwargs, error, text):
    with pytest.raises(error) as raised:
        vemar_lyx.CoreSDK(*args, **kwargs)
    if text is not None:
        assert type(raised.value) is error and str(raised.value) == text
    assert not (tmp_path / "log").exists()


def test_construction_failures_raise_value_error(tmp_path, sim, monkeypatch):
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        free_port = probe.getsockname()[1]
    cases = [
        ("x", "ConfigUrl error, relative URL without a scheme"),
        ("wss://", "ConfigUrl error, empty host"),
        ("ftp://127.0.0.1/TASP/XCPXWS", "not a WebSocket URL: ftp://127.0.0.1/TASP/XCPXWS"),
        (f"wss://127.0.0.1:{free_port}/TASP/XCPXWS", f"cannot connect to 127.0.0.1:{free_port}: Connection refused"),
    ]
    for url, text in cases:
        with pytest.raises(ValueError) as raised:
            vemar_lyx.CoreSDK(url=url)
        assert str(raised.value) == text
    # Logging was set up before the session failed.
    assert (tmp_path / "log").is_dir()

    # A server whose certificate the client does not trust.
    monkeypatch.delenv("SSL_CERT_FILE")
    with pytest.raises(ValueError) as raised:
        vemar_lyx.CoreSDK(url=sim.url)
    assert str(raised.value) == "TLS handshake with 127.0.0.1 failed: certificate verify failed (SSL routines)"


def test_construction_connects_and_instances_are_independent(sim):
    first = vemar_lyx.CoreSDK(url=sim.url)
    second = vemar_lyx.CoreSDK(None, None, sim.url)
    sim.wait_connections(2)
    assert sim.paths() == ["/TASP/XCPXWS", "/TASP/XCPXWS"]
    first.logout()
    sim.wait_connections(1)
    assert second.recover_event_data().message == "Not Login Error"
    del first, second
    sim.wait_connections(0)


def test_plain_websocket_url_and_subclass(sim, cert):
    class Mine(vemar_lyx.CoreSDK):
        pass

    sdk = Mine(url=sim.ws_url, pong_inteval=5, missed_count=3)
    assert type(sdk) is Mine
    login(sdk, sim, cert)
    assert sdk.logout() is True


# --- certificate login ---------------------------------------------------------------------------------


def test_certificate_login_sends_both_phases_then_loads_the_symbol_maps(sdk, sim, cert):
    result = login(sdk, sim, cert, password="pw")
    assert str(result) == repr(result) == success_text(ACCOUNTS_TEXT)
    assert [(a.name, a.branch_no, a.account, a.account_type) for a in result.data] == [
        ("測試股票", "6460", "26", "stock"), ("測試期權", "9801", "1234567", "futopt")]
    assert result.message is None
    assert result.data is result.data
    assert sim.frames() == [
        '{"_oprn":"AthMFAAUTHN","_requestID":"0"}{"_clid":"Drask_Py_API,2.2.3","_json":1,"auca":0,"auin":"pw",'
        '"auno":0,"clerk":"32800","domn":0,"mode":0,"ptid":"A123456789"}',
        '{"_oprn":"AthMFAAUTHN","_requestID":"1"}{"_json":1,"auca":100,"auin":"A123456789","auno":0,'
        f'"ause":"305441741","auth":"{signature_of(cert, PID)}","clerk":"32800","domn":0,"mode":0,'
        '"ptid":"A123456789"}',
        *symbol_map_calls(2),
    ]


def test_certificate_password_defaults_to_the_personal_id(sdk, sim, make_cert):
    cert = make_cert(PID, password=PID)
    sim.script_login(PID)
    for args in [(), (None,)]:
        assert sdk.login(PID, "pw", cert.path, *args).is_success
    assert sdk.login(personal_id=PID, cert_path=cert.path, cert_pass=None, **{"pass": "pw"}).is_success


def test_symbol_map_failures_keep_the_login(sdk, sim, cert):
    sim.script("GetNFOMacomExt", wire.error_body("查詢失敗"))
    result = login(sdk, sim, cert)
    assert len(result.data) == 2
    # A failed query ends its own load only: the futures load still runs after the options failed.
    assert [c.body["lino"] for c in sim.calls("GetNFOMacomExt")] == ["2", "1"]


def test_certificate_login_failures(sdk, sim, make_cert, tmp_path):
    good = make_cert(PID)
    not_a_certificate = tmp_path / "plain.txt"
    not_a_certificate.write_text("hello")
    phase2_refused = [Reply(body=wire.login_body(PID)), Reply(body=wire.error_body("憑證錯誤"))]
    no_tradable_rows = wire.login_body(PID, accounts=[wire.account_row(mode=10000)])
    cases = [
        # (certificate path, certificate password, login script, message, calls sent)
        (str(tmp_path / "missing.p12"), "x", None,
         "The cert file location my be wrong No such file or directory", 0),
        (good.path, "wrong", None, "certificate password wrong", 0),
        (str(not_a_certificate), "x", None, "cert file read error", 0),
        (make_cert(PID, serial=LONG_SERIAL).path, "cert-pass", None, "cert file read error", 0),
        (make_cert(PID, expired=True).path, "cert-pass", None, "Cert Expired", 1),
        # No certificate of the file names the personal ID: refused on loading.
        (make_cert(PID, cn="B987654321").path, "cert-pass", None, "Cert Subject and ID error", 0),
        # Named, but not as the common name: refused after the first phase.
        (make_cert(PID, cn="X" + PID).path, "cert-pass", None, "Cert Subject and ID error", 1),
        (good.path, good.password, {"body": wire.error_body("密碼錯誤")}, "Login Error, 密碼錯誤", 1),
        (good.path, good.password, {"body": ["not", "a", "login"]}, "Login Error", 1),
        (good.path, good.password, {"replies": phase2_refused}, "Login Error, 憑證錯誤", 2),
        (good.path, good.password, {"body": no_tradable_rows},
         "無簽署完成API使用風險暨聲明書帳號，請與營業員聯絡；"
         "若正進行簽署流程並測試連線中，此訊息表連線測試成功，使用權限將應於次日開通",
         2),
    ]
    for path, password, script, message, sent in cases:
        sim.reset()
        sdk.logout()
        sim.script_login(PID)
        if script is not None:
            sim.script("AthMFAAUTHN", **script)
        result = sdk.login(PID, "pw", path, password)
        assert (result.is_success, result.message, result.data) == (False, message, None), path
        assert str(result) == failure_text(message)
        # A failed login loads no symbol map.
        assert [c.oprn for c in sim.calls()] == ["AthMFAAUTHN"] * sent, message


@pytest.mark.parametrize(
    "args, kwargs, text",
    [
        ((1, "pw", "c.p12"), {}, "argument 'personal_id': 'int' object cannot be converted to 'str'"),
        ((PID, None, "c.p12"), {}, "argument 'pass': 'NoneType' object cannot be converted to 'str'"),
        ((PID, "pw", "c.p12", 5), {}, "argument 'cert_pass': 'int' object cannot be converted to 'str'"),
        ((), {}, "CoreSDK.login() missing 3 required positional arguments: 'personal_id', 'pass', and 'cert_path'"),
        ((PID, "pw"), {}, "CoreSDK.login() missing 1 required positional argument: 'cert_path'"),
        ((PID, "pw", "c", "d", "e"), {}, "CoreSDK.login() takes from 3 to 4 positional arguments but 5 were given"),
        ((PID, "pw", "c"), {"personal_id": PID}, "CoreSDK.login() got multiple values for argument 'personal_id'"),
        ((PID, "pw", "c"), {"password": "x"}, "CoreSDK.login() got an unexpected keyword argument 'password'"),
    ],
)
def test_login_argument_errors_send_nothing(sdk, sim, args, kwargs, text):
    with pytest.raises(TypeError) as raised:
        sdk.login(*args, **kwargs)
    assert str(raised.value) == text
    assert sim.frames() == []


def test_methods_refuse_a_foreign_self_and_arguments_where_none_are_taken(sdk):
    with pytest.raises(TypeError):
        vemar_lyx.CoreSDK.login(object(), PID, "pw", "c")
    for name in ["logout", "exchange_realtime_token", "recover_event_data"]:
        with pytest.raises(TypeError):
            getattr(sdk, name)(1)
    with pytest.raises(TypeError) as raised:
        sdk.set_on_event()
    assert str(raised.value) == "CoreSDK.set_on_event() missing 1 required positional argument: 'callback'"


# --- DMA login --------------------------------------------------------------------------------------------


def test_dma_login(sdk, sim, dma_setting):
    dma_setting({"any": "thing"})
    sim.script_login(PID)
    result = sdk.dma_login(PID, "pw")
    assert str(result) == success_text(ACCOUNTS_TEXT)
    assert sim.frames() == [
        '{"_oprn":"AthPWDAUTHN","_requestID":"0"}{"_clid":"Drask_Py_API,2.2.3","_json":1,"auin":"pw",'
        '"auno":0,"clerk":"32801","ptid":"A123456789"}',
        *symbol_map_calls(1),
    ]


def test_dma_login_failures(sdk, sim, dma_setting):
    rows = [wire.account_row()]
    cases = [
        # (setting file content or None for no file, login reply body, message, calls sent)
        (None, None, "The DMA settint file location my be wrong ./dma_setting.json", 0),
        ("{} x", None, "trailing characters at line 1 column 4", 0),
        ("", None, "EOF while parsing a value at line 1 column 0", 0),
        ("{}", wire.error_body("密碼錯誤"), "Login Error, 密碼錯誤", 1),
        ("{}", wire.login_body(PID, accounts=rows, lmor="tcp//10.9.9.9"),
         "您無申請DMA權限或與申請IP不符，請與營業員聯絡", 1),
        ("{}", wire.login_body(PID, accounts=rows, lmor=None), "Login Error, 您的登入IP不符，請聯絡營業員", 1),
    ]
    for content, body, message, sent in cases:
        sim.reset()
        sdk.logout()
        if content is None:
            if os.path.exists("dma_setting.json"):
                os.remove("dma_setting.json")
        else:
            dma_setting(content)
        if body is not None:
            sim.script("AthPWDAUTHN", body)
        result = sdk.dma_login(PID, "pw")
        assert (result.is_success, result.message, result.data) == (False, message, None)
        assert [c.oprn for c in sim.calls()] == ["AthPWDAUTHN"] * sent, message


def test_dma_login_argument_errors(sdk, sim):
    with pytest.raises(TypeError) as raised:
        sdk.dma_login(PID)
    assert str(raised.value) == "CoreSDK.dma_login() missing 1 required positional argument: 'pass'"
    with pytest.raises(TypeError) as raised:
        sdk.dma_login(PID, 1234)
    assert str(raised.value) == "argument 'pass': 'int' object cannot be converted to 'str'"
    assert sim.frames() == []


# --- logout, recovery, token ------------------------------------------------------------------------------


def test_logout_closes_the_connection_and_a_later_login_reconnects(sdk, sim, cert):
    login(sdk, sim, cert)
    assert sdk.logout() is True
    sim.wait_connections(0)
    assert sdk.recover_event_data().message == "Not Login Error"
    assert sdk.logout() is True  # already closed: still True

    login(sdk, sim, cert)
    sim.wait_connections(1)
    assert [c.conn for c in sim.calls("AthMFAAUTHN")] == [1, 1, 2, 2]
    # Call ids go on counting across connections.
    assert [c.call_id for c in sim.calls("AthMFAAUTHN")] == ["0", "1", "6", "7"]


def test_recover_event_data(sdk, sim, cert):
    assert str(sdk.recover_event_data()) == failure_text("Not Login Error")
    assert sim.frames() == []
    login(sdk, sim, cert)
    rows = {"RECs": {"RECs": [
        {"ptid": "26", "comp": 6460, "domn": 1, "mode": 0, "subj": "XBFTXORD", "count": 3},
        ["1234567", 9801, 2, 0, "XBFTXFIL", 0],
    ]}}
    cases = [
        (wire.ok_body(**rows), True,
         "[Recover {\n"
         '    branch_no: "6460",\n    account: "26",\n    account_type: "stock",\n'
         '    recover_type: "order",\n    recover_count: 3,\n'
         "}, Recover {\n"
         '    branch_no: "9801",\n    account: "1234567",\n    account_type: "futopt",\n'
         '    recover_type: "filled",\n    recover_count: 0,\n'
         "}]"),
        (wire.ok_body(RECs={"RECs": []}), True, "[]"),
        (wire.ok_body(), False, "查無資料"),
        (wire.error_body("系統忙碌"), False, "系統忙碌"),
        (wire.ok_body(RECs={"RECs": [{"ptid": "26"}]}), False, "回傳格式解析失敗: 原因 missing field `comp` 請洽所屬營業員"),
    ]
    for body, success, text in cases:
        sim.script("XCPRecover", body)
        result = sdk.recover_event_data()
        assert str(result) == (success_text(text) if success else failure_text(text))
    recovered = [c for c in sim.calls() if c.oprn == "XCPRecover"]
    assert recovered[0].text == (
        f'{{"_oprn":"XCPRecover","_requestID":"{recovered[0].call_id}"}}'
        '{"_json":1,"clerk":"32800","domn":"1","sbdm":"0"}'
    )


def test_exchange_realtime_token_raises_the_core_error(sdk, sim, cert):
    login(sdk, sim, cert)
    cases = [
        ({"body": wire.error_body("無權限")}, "Login Error, 無權限"),
        ({"body": wire.ok_body()}, "回傳格式解析失敗: 原因 missing field `XPSAUTHN` 請洽所屬營業員"),
    ]
    for script, text in cases:
        sim.script("Ath3rdAUTHN", **script)
        with pytest.raises(ValueError) as raised:
            sdk.exchange_realtime_token()
        assert str(raised.value) == text
    assert len(sim.calls("Ath3rdAUTHN")) == 2
    sdk.logout()
    sim.wait_connections(0)
    with pytest.raises(ValueError) as raised:
        sdk.exchange_realtime_token()
    assert str(raised.value) == f"Login Error, {CONNECTION_CLOSED}"
