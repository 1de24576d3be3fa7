"""The simulator's own behaviour, seen through a plain WebSocket client."""

from __future__ import annotations

import asyncio
import base64
import contextlib
import datetime as dt
import json
import os
import shutil
import socket
import ssl
import subprocess
from pathlib import Path
from typing import Any, Iterator

import pytest
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.hazmat.primitives.serialization import pkcs12
from cryptography.x509.oid import NameOID
from websockets.asyncio.client import connect as asyncio_connect
from websockets.exceptions import ConnectionClosedError, ConnectionClosedOK
from websockets.sync.client import ClientConnection, connect

from sim import DEFAULT_SERIAL, LONG_SERIAL, Reply, Sim, SimError, SimTimeout, wire

pytestmark = pytest.mark.timeout(60)

# A reply wait that must succeed; waits for something that must not come are short and explicit.
WAIT = 10.0


def tls12_context() -> ssl.SSLContext:
    """Trusts what SSL_CERT_FILE names, as the client under test does.

    Kept to TLS 1.2: the threaded client reads and writes one TLS stream from two threads, and the
    session tickets a TLS 1.3 server sends after the handshake make that race now and then lose the
    handshake response. TLS 1.3 is shown with the asyncio client instead.
    """
    context = ssl.create_default_context()
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    return context


@contextlib.contextmanager
def client(url: str, **options: Any) -> Iterator[ClientConnection]:
    """A plain threaded client."""
    if url.startswith("wss://"):
        options.setdefault("ssl", tls12_context())
    with connect(url, max_size=None, compression=None, close_timeout=1, open_timeout=WAIT, **options) as ws:
        yield ws


def request(oprn: str, call_id: str, body: Any = None, intf: str | None = None) -> str:
    header = {"_intf": intf} if intf else {}
    header.update({"_oprn": oprn, "_requestID": call_id})
    return wire.dumps(header) + wire.dumps({"_json": 1} if body is None else body)


def reply_of(text: str) -> tuple[str, Any]:
    """Call id and body of a reply, read the way the client reads them."""
    header, body = wire.split_message(text)
    assert isinstance(header["_requestID"], str)
    for key in ("Z", "_code"):
        assert type(header[key]) is int
    return header["_requestID"], body


def passes_reply_check(body: Any) -> bool:
    status = body["TAStatus"]
    assert isinstance(status["date"], str) and isinstance(status["time"], str)
    assert type(status["code"]) is int and type(status["count"]) is int
    return status["code"] == 0 and status.get("erro") in (None, "0")


@contextlib.contextmanager
def raw_client(sim: Sim) -> Iterator[socket.socket]:
    """A ws:// client that reads frames byte by byte, to see what no WebSocket library would pass on."""
    with socket.create_connection(("127.0.0.1", sim.ws_port), timeout=WAIT) as sock:
        key = base64.b64encode(os.urandom(16)).decode()
        sock.sendall((f"GET /TASP/XCPXWS HTTP/1.1\r\nHost: 127.0.0.1:{sim.ws_port}\r\nUpgrade: websocket\r\n"
                      f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while not head.endswith(b"\r\n\r\n"):
            head += recv_exact(sock, 1)
        assert head.startswith(b"HTTP/1.1 101")
        yield sock


def recv_exact(sock: socket.socket, size: int) -> bytes:
    data = b""
    while len(data) < size:
        chunk = sock.recv(size - len(data))
        assert chunk, "connection closed"
        data += chunk
    return data


def read_frame(sock: socket.socket) -> tuple[bool, int, bytes]:
    first, second = recv_exact(sock, 2)
    size = second & 0x7F
    if size == 126:
        size = int.from_bytes(recv_exact(sock, 2), "big")
    elif size == 127:
        size = int.from_bytes(recv_exact(sock, 8), "big")
    return bool(first & 0x80), first & 0x0F, recv_exact(sock, size)


class TestDefaultReply:
    @pytest.mark.parametrize("oprn, intf, call_id", [
        ("SetXBFTXOrd", "ICPXBF", "0"),
        ("GetXBFTXOrd", "ICPXBF", "4294967295"),
        ("GetXBFTXOrd", "DAZIVOZER", "12"),
        ("RepXBBASLDR", "ICPXBB", "3"),
        ("AthMFAAUTHN", None, "1"),
        ("XCPRecover", None, "7"),
    ])
    @pytest.mark.parametrize("tls", [True, False], ids=["wss", "ws"])
    def test_echoes_the_call_id_and_passes_the_check(self, sim: Sim, tls: bool, oprn: str, intf: str | None,
                                                     call_id: str) -> None:
        with client(sim.url if tls else sim.ws_url) as ws:
            ws.send(request(oprn, call_id, intf=intf))
            text = ws.recv(WAIT)
        got_id, body = reply_of(text)
        assert got_id == call_id
        assert passes_reply_check(body)
        assert text == wire.reply_text(call_id, wire.ok_body(), oprn)

    def test_symbol_list_calls_get_an_empty_list(self, sim: Sim) -> None:
        with client(sim.url) as ws:
            for number, lino in enumerate(["2", "32", "1", "31"]):
                ws.send(request("GetNFOMacomExt", str(number), {"_json": 1, "lino": lino, "mark": "TAIMEX"},
                                "TAOBOConMgmt"))
            replies = [reply_of(ws.recv(WAIT)) for _ in range(4)]
        assert [call_id for call_id, _ in replies] == ["0", "1", "2", "3"]
        for _, body in replies:
            assert passes_reply_check(body)
            assert body["NFOMACOMS"] == {"NFOMACOMS": []}
        assert [c.body["lino"] for c in sim.calls("GetNFOMacomExt")] == ["2", "32", "1", "31"]

    def test_a_text_that_is_no_call_gets_no_reply(self, sim: Sim) -> None:
        with client(sim.url) as ws:
            for text in ["", "not json", '{"_oprn":"GetXBFTXOrd"}{}', "[1]{}"]:
                ws.send(text)
            ws.send(request("GetXBFTXOrd", "5"))
            assert reply_of(ws.recv(WAIT))[0] == "5"


class TestScriptedReplies:
    def test_fixed_body_answers_every_call(self, sim: Sim) -> None:
        body = wire.ok_body(XBFTXORDS={"XBFTXORDS": [{"ordn": "A0001"}]})
        sim.script("GetXBFTXOrd", body)
        with client(sim.url) as ws:
            for call_id in ("1", "2"):
                ws.send(request("GetXBFTXOrd", call_id, intf="ICPXBF"))
                assert reply_of(ws.recv(WAIT)) == (call_id, body)

    def test_bodies_are_used_in_order_then_the_default(self, sim: Sim) -> None:
        first, second = wire.ok_body(n=1), wire.error_body("查無資料")
        sim.script("GetXBFTXFIL", bodies=[first, second])
        with client(sim.url) as ws:
            got = []
            for call_id in ("1", "2", "3"):
                ws.send(request("GetXBFTXFIL", call_id))
                got.append(reply_of(ws.recv(WAIT)))
        assert got == [("1", first), ("2", second), ("3", wire.ok_body())]
        assert not passes_reply_check(second)

    def test_raw_text_is_sent_verbatim_with_the_call_id(self, sim: Sim) -> None:
        raw = '{"_requestID":"' + wire.CALL_ID + '","Z":0,"_code":0,"Content-Type":"text/html"}  <html>'
        sim.script("SetXBFTXOrd", raw=raw)
        with client(sim.url) as ws:
            ws.send(request("SetXBFTXOrd", "42", intf="ICPXBF"))
            assert ws.recv(WAIT) == raw.replace(wire.CALL_ID, "42")

    def test_binary_reply(self, sim: Sim) -> None:
        sim.script("WktXBFTXAcc", wire.ok_body(), binary=True)
        with client(sim.url) as ws:
            ws.send(request("WktXBFTXAcc", "9"))
            assert ws.recv(WAIT) == wire.reply_text("9", wire.ok_body(), "WktXBFTXAcc").encode()

    @pytest.mark.parametrize("options", [
        {"none": True},
        {"body": wire.ok_body(), "delay": 2.0},
        {"replies": [Reply(none=True), Reply(body=wire.ok_body())]},
    ], ids=["none", "delay", "replies"])
    def test_held_back_reply_lets_later_calls_pass(self, sim: Sim, options: dict[str, Any]) -> None:
        sim.script("SetXBFTXOrd", **options)
        with client(sim.url) as ws:
            ws.send(request("SetXBFTXOrd", "1"))
            ws.send(request("GetXBFTXOrd", "2"))
            assert reply_of(ws.recv(WAIT))[0] == "2"
            if "delay" in options:
                assert reply_of(ws.recv(WAIT)) == ("1", wire.ok_body())
            else:
                ws.send(request("SetXBFTXOrd", "3"))
                ws.send(request("GetXBFTXOrd", "4"))
                expected = ["3", "4"] if "replies" in options else ["4"]
                assert [reply_of(ws.recv(WAIT))[0] for _ in expected] == expected

    def test_most_specific_script_wins(self, sim: Sim) -> None:
        generic, conditional = wire.ok_body(kind="generic"), wire.ok_body(kind="conditional")
        night = wire.ok_body(NFOMACOMS={"NFOMACOMS": [{"symb": "FITX", "txsy": "TXX", "type": 1}]})
        sim.script("GetXBFTXOrd", generic)
        sim.script("GetXBFTXOrd", conditional, intf="DAZIVOZER")
        sim.script("GetNFOMacomExt", night, match={"lino": "31"})
        cases = [
            (request("GetXBFTXOrd", "1", intf="ICPXBF"), generic),
            (request("GetXBFTXOrd", "2", intf="DAZIVOZER"), conditional),
            (request("GetNFOMacomExt", "3", {"_json": 1, "lino": "1", "mark": "TAIMEX"}, "TAOBOConMgmt"),
             wire.default_body("GetNFOMacomExt")),
            (request("GetNFOMacomExt", "4", {"_json": 1, "lino": "31", "mark": "TAIMEX"}, "TAOBOConMgmt"), night),
        ]
        with client(sim.url) as ws:
            for text, expected in cases:
                ws.send(text)
                assert reply_of(ws.recv(WAIT))[1] == expected

    def test_scripting_again_replaces(self, sim: Sim) -> None:
        sim.script("MTMXPXFIAST", wire.ok_body(n=1))
        sim.script("MTMXPXFIAST", wire.ok_body(n=2))
        with client(sim.url) as ws:
            ws.send(request("MTMXPXFIAST", "1"))
            assert reply_of(ws.recv(WAIT))[1] == wire.ok_body(n=2)

    def test_login_script_serves_both_logins(self, sim: Sim) -> None:
        sim.script_login("B223456789")
        with client(sim.url) as ws:
            for call_id, oprn in enumerate(["AthMFAAUTHN", "AthMFAAUTHN", "AthPWDAUTHN"]):
                ws.send(request(oprn, str(call_id)))
                _, body = reply_of(ws.recv(WAIT))
                assert passes_reply_check(body)
                assert body["XPSAUTHN"]["ptid"] == "B223456789"
                rows = body["XPPPARTYS"]["XPPPARTYS"]
                assert [(r["domn"], r["chst_25"], r["chmm_21"]) for r in rows] == [(1, 0, "127.0.0.1"),
                                                                                    (2, 0, "127.0.0.1")]

    @pytest.mark.parametrize("options", [{}, {"body": {}, "none": True}, {"raw": "x", "bodies": []}])
    def test_script_needs_exactly_one_kind_of_reply(self, sim: Sim, options: dict[str, Any]) -> None:
        with pytest.raises(ValueError):
            sim.script("SetXBFTXOrd", **options)


class TestRecording:
    def test_every_frame_is_kept_exactly_and_in_order(self, sim: Sim) -> None:
        texts = [
            request("SetXBFTXOrd", "0", {"_json": 1, "user": "測試\"\\\t\u0001", "sett": "26"}, "ICPXBF"),
            '{"_oprn":"XCPRecover","_requestID":"1"} \r\n\t{"_json":1}',
            "",
        ]
        with client(sim.url) as ws:
            for text in texts:
                ws.send(text)
            ws.send(["frag", "mented"])
            ws.send(b"\x00\xff")
            ws.ping(b"p1").wait(WAIT)
            assert sim.wait_frames(4, WAIT) == texts + ["fragmented"]
        closes = sim.wait_records("close", 1, WAIT)
        assert closes[0].close_code == 1000
        records = sim.records()
        assert [(r.kind, r.data) for r in records] == (
            [("text", t.encode()) for t in texts]
            + [("text", b"fragmented"), ("binary", b"\x00\xff"), ("ping", b"p1"), ("close", closes[0].data)])
        assert {r.conn for r in records} == {1}
        assert sim.frames() == texts + ["fragmented"]

    def test_calls_are_split_into_header_and_body(self, sim: Sim) -> None:
        with client(sim.url) as ws:
            ws.send(request("GetOBBPosit", "3", {"_json": 1, "comp": "9801"}, "TAOBBInvMgmt"))
            [call] = sim.wait_calls("GetOBBPosit", 1, WAIT)
        assert (call.oprn, call.intf, call.call_id, call.body) == ("GetOBBPosit", "TAOBBInvMgmt", "3",
                                                                   {"_json": 1, "comp": "9801"})
        assert sim.calls("GetOBBPosit") == [call]
        assert sim.calls("GetOBBInvoi") == []

    def test_connections_and_paths(self, sim: Sim) -> None:
        with client(sim.url), client(sim.ws_url.replace("/TASP/XCPXWS", "/other?x=1")):
            sim.wait_connections(2, WAIT)
            assert sim.connection_ids() == [1, 2]
            assert sim.paths() == ["/TASP/XCPXWS", "/other?x=1"]
        sim.wait_connections(0, WAIT)
        assert sim.connections() == 0

    @pytest.mark.parametrize("wait", [
        lambda sim: sim.wait_frames(1, timeout=0.2),
        lambda sim: sim.wait_calls("SetXBFTXOrd", 1, timeout=0.2),
        lambda sim: sim.wait_records("ping", 1, timeout=0.2),
        lambda sim: sim.wait_connections(1, timeout=0.2),
    ], ids=["frames", "calls", "records", "connections"])
    def test_waits_end_with_a_time_out(self, sim: Sim, wait: Any) -> None:
        with pytest.raises(SimTimeout, match="waited 0.2 s"):
            wait(sim)


class TestPingsAndSilence:
    def test_ping_is_answered(self, sim: Sim) -> None:
        with client(sim.url) as ws:
            assert ws.ping(b"abc").wait(WAIT)
        assert [r.data for r in sim.records("ping")] == [b"abc"]

    def test_silent_server_answers_neither_calls_nor_pings(self, sim: Sim) -> None:
        with client(sim.url) as ws:
            sim.silent(True)
            ws.send(request("GetXBFTXOrd", "1"))
            assert not ws.ping(b"quiet").wait(1.0)
            with pytest.raises(TimeoutError):
                ws.recv(0.2)
            sim.push(wire.system_text({"note": 1}))
            assert ws.recv(WAIT) == wire.system_text({"note": 1})
            sim.silent(False)
            ws.send(request("GetXBFTXOrd", "2"))
            assert reply_of(ws.recv(WAIT))[0] == "2"
            assert ws.ping(b"loud").wait(WAIT)
        assert [c.call_id for c in sim.calls()] == ["1", "2"]
        assert [r.data for r in sim.records("ping")] == [b"quiet", b"loud"]

    def test_silent_server_leaves_the_close_frame_unanswered(self, sim: Sim) -> None:
        sim.silent(True)
        with client(sim.url) as ws:
            sim.wait_connections(1, WAIT)
            ws.close()
            assert ws.protocol.close_rcvd is None
        assert len(sim.wait_records("close", 1, WAIT)) == 1
        sim.wait_connections(0, WAIT)


class TestServerActions:
    @pytest.mark.parametrize("close_frame, code, error", [
        (True, 1000, ConnectionClosedOK),
        (False, None, ConnectionClosedError),
    ], ids=["close-frame", "abort"])
    def test_drop(self, sim: Sim, close_frame: bool, code: int | None, error: type[Exception]) -> None:
        with client(sim.url) as ws:
            sim.wait_connections(1, WAIT)
            assert sim.drop(close_frame=close_frame) == 1
            with pytest.raises(error):
                ws.recv(WAIT)
            assert (ws.protocol.close_rcvd.code if ws.protocol.close_rcvd else None) == code
        sim.wait_connections(0, WAIT)

    def test_drop_with_close_frame_gets_through_silence(self, sim: Sim) -> None:
        sim.silent(True)
        with client(sim.url) as ws:
            sim.wait_connections(1, WAIT)
            sim.drop(code=4001, reason="bye")
            with pytest.raises(ConnectionClosedError):
                ws.recv(WAIT)
            assert (ws.protocol.close_rcvd.code, ws.protocol.close_rcvd.reason) == (4001, "bye")

    def test_pushes_arrive_verbatim(self, sim: Sim) -> None:
        order = {"domn": 1, "_oxtp": 0, "txen": "名稱", "ordn": "A0001"}
        with client(sim.url) as ws:
            sim.wait_connections(1, WAIT)
            sim.push_notification("XBFTXORD", order)
            sim.push_notification("XBFTXFIL", "{not json", t="XBFTXFIL")
            sim.push_system({"c15": None})
            sim.push('{"_requestID":"3","Z":0,"_code":0}')
            sim.push_binary(b"\xfe\xff")
            got = [ws.recv(WAIT) for _ in range(5)]
        header, body = wire.split_message(got[0])
        assert header == {"_c": "sim", "_t": "sim.notify.XBFTXORD", "U": "sim"}
        assert body == order
        assert got[0].endswith(json.dumps(order, ensure_ascii=False, separators=(",", ":")))
        assert got[1] == '{"_c":"sim","_t":"XBFTXFIL","U":"sim"}{not json'
        header, body = wire.split_message(got[2])
        assert "U" not in header and type(header["Z"]) is int and type(header["_code"]) is int
        assert isinstance(header["_c"], str) and isinstance(header["_t"], str) and isinstance(header["_time"], str)
        assert body == {"c15": None}
        assert got[3:] == ['{"_requestID":"3","Z":0,"_code":0}', b"\xfe\xff"]

    def test_push_to_one_connection(self, sim: Sim) -> None:
        with client(sim.url) as first, client(sim.url) as second:
            sim.wait_connections(2, WAIT)
            assert sim.push("to two", conn=2) == 1
            assert sim.push("to all") == 2
            assert second.recv(WAIT) == "to two"
            assert [first.recv(WAIT), second.recv(WAIT)] == ["to all", "to all"]
        with pytest.raises(SimError, match="connection 2 is not open"):
            sim.push("x", conn=2)
        with pytest.raises(SimError, match="no open connection"):
            sim.push("x")

    @pytest.mark.parametrize("kind, call_id, expected", [
        ("binary", "0", wire.dumps(wire.notification_header("sim.binary.NOTICE")).encode() + b'{"note":"\xff"}'),
        ("truncated_json", "8", '{"_requestID":"8","Z":0,"_code":0}{"TAStatus":{"date":"20240102","co'),
        ("header_only", "9", '{"_requestID":"9","Z":0,"_code":0}'),
    ])
    def test_hostile_messages(self, sim: Sim, kind: str, call_id: str, expected: str | bytes) -> None:
        with client(sim.url) as ws:
            sim.wait_connections(1, WAIT)
            sim.hostile(kind, call_id=call_id)
            assert ws.recv(WAIT) == expected

    def test_hostile_large_message(self, sim: Sim) -> None:
        with client(sim.url) as ws:
            sim.wait_connections(1, WAIT)
            sim.hostile("large", call_id="4")
            text = ws.recv(WAIT)
        assert len(text.encode()) == wire.DEFAULT_LARGE_SIZE
        call_id, body = reply_of(text)
        assert call_id == "4" and passes_reply_check(body)

    @pytest.mark.parametrize("data", [None, b'{"_c":"a","_t":"b.c","U":"d"}{"x":"\xc3"}'], ids=["default", "given"])
    def test_hostile_invalid_utf8_is_one_text_frame(self, sim: Sim, data: bytes | None) -> None:
        with raw_client(sim) as sock:
            sim.wait_connections(1, WAIT)
            sim.hostile("invalid_utf8", data=data)
            fin, opcode, payload = read_frame(sock)
        assert (fin, opcode) == (True, 0x1)
        assert payload == (data or wire.hostile_payload("invalid_utf8")[1])
        with pytest.raises(UnicodeDecodeError):
            payload.decode()

    def test_plain_client_refuses_invalid_utf8(self, sim: Sim) -> None:
        with client(sim.url) as ws:
            sim.wait_connections(1, WAIT)
            sim.hostile("invalid_utf8")
            with pytest.raises(ConnectionClosedError):
                ws.recv(WAIT)
            assert ws.protocol.close_sent.code == 1007

    def test_unknown_hostile_kind(self, sim: Sim) -> None:
        with client(sim.url):
            sim.wait_connections(1, WAIT)
            with pytest.raises(SimError, match="unknown hostile kind"):
                sim.hostile("nonsense")

    def test_reset_forgets_everything(self, sim: Sim) -> None:
        sim.script("GetXBFTXOrd", none=True)
        with client(sim.url) as ws:
            ws.send(request("GetXBFTXOrd", "1"))
            sim.wait_frames(1, WAIT)
            sim.silent(True)
            sim.reset()
            with pytest.raises(ConnectionClosedError):
                ws.recv(WAIT)
        assert (sim.frames(), sim.connections(), sim.paths()) == ([], 0, [])
        with client(sim.url) as ws:
            ws.send(request("GetXBFTXOrd", "2"))
            assert reply_of(ws.recv(WAIT))[0] == "2"
            assert ws.ping().wait(WAIT)
        assert sim.records("text")[0].conn == 1

    def test_extra_simulator_is_independent(self, sim: Sim, new_sim: Any) -> None:
        other = new_sim()
        assert other.url != sim.url
        other.script("GetXBFTXOrd", wire.error_body("other"))
        with client(other.url) as ws:
            ws.send(request("GetXBFTXOrd", "1"))
            assert reply_of(ws.recv(WAIT))[1] == wire.error_body("other")
        assert sim.frames() == [] and len(other.frames()) == 1


class TestTls:
    def test_client_trusts_the_simulator_through_ssl_cert_file(self, sim: Sim) -> None:
        assert os.environ["SSL_CERT_FILE"] == sim.ca_file

        async def call() -> tuple[str | None, str]:
            async with asyncio_connect(sim.url, ssl=ssl.create_default_context(), open_timeout=WAIT) as ws:
                await ws.send(request("GetXBFTXOrd", "1"))
                text = await asyncio.wait_for(ws.recv(), WAIT)
                return ws.transport.get_extra_info("ssl_object").version(), text

        version, text = asyncio.run(call())
        assert version == "TLSv1.3"
        assert reply_of(text)[0] == "1"

    def test_client_without_the_ca_refuses_the_simulator(self, sim: Sim) -> None:
        trusts_nothing = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        with pytest.raises(ssl.SSLCertVerificationError):
            with client(sim.url, ssl=trusts_nothing):
                pass

    def test_stalled_server_never_completes_the_opening(self, stalled_url: str) -> None:
        with pytest.raises(TimeoutError):
            with connect(stalled_url, ssl=tls12_context(), open_timeout=0.5):
                pass


class TestClientCertificates:
    @pytest.mark.parametrize("encryption, cert_bag, key_bag", [
        ("aes", "PBES2, PBKDF2, AES-256-CBC", "PBES2, PBKDF2, AES-256-CBC"),
        ("3des", "pbeWithSHA1And3-KeyTripleDES-CBC", "pbeWithSHA1And3-KeyTripleDES-CBC"),
        ("rc2", "pbeWithSHA1And40BitRC2-CBC", "pbeWithSHA1And3-KeyTripleDES-CBC"),
    ], ids=["aes", "3des", "rc2"])
    def test_file_loads_back_with_its_password(self, make_cert: Any, encryption: str, cert_bag: str,
                                               key_bag: str) -> None:
        cert = make_cert("A123456789", password="pw-1", encryption=encryption)
        data = Path(cert.path).read_bytes()
        loaded = pkcs12.load_pkcs12(data, b"pw-1")
        x509 = loaded.cert.certificate
        assert x509.subject.get_attributes_for_oid(NameOID.COMMON_NAME)[0].value == "A123456789"
        assert x509.serial_number == DEFAULT_SERIAL == cert.serial
        assert x509.not_valid_after_utc > dt.datetime.now(dt.timezone.utc)
        assert isinstance(loaded.key, rsa.RSAPrivateKey) and loaded.key.key_size == 2048
        assert loaded.key.public_key().public_numbers() == x509.public_key().public_numbers()
        with pytest.raises(ValueError):
            pkcs12.load_pkcs12(data, b"wrong")
        if shutil.which("openssl"):
            info = subprocess.run(["openssl", "pkcs12", "-info", "-noout", "-legacy", "-in", cert.path,
                                   "-passin", "pass:pw-1"], capture_output=True, text=True, timeout=30)
            # The tool writes the bag descriptions to standard error.
            assert f"PKCS7 Encrypted data: {cert_bag}," in info.stderr
            assert f"Shrouded Keybag: {key_bag}," in info.stderr

    @pytest.mark.parametrize("options, cn, serial, expired", [
        ({"expired": True}, "A123456789", DEFAULT_SERIAL, True),
        ({"serial": LONG_SERIAL}, "A123456789", LONG_SERIAL, False),
        ({"serial": 0x01}, "A123456789", 0x01, False),
        ({"cn": "Z999999999"}, "Z999999999", DEFAULT_SERIAL, False),
    ], ids=["expired", "long-serial", "small-serial", "other-subject"])
    def test_variants(self, make_cert: Any, options: dict[str, Any], cn: str, serial: int, expired: bool) -> None:
        cert = make_cert("A123456789", **options)
        x509 = pkcs12.load_pkcs12(Path(cert.path).read_bytes(), cert.password.encode()).cert.certificate
        assert x509.subject.get_attributes_for_oid(NameOID.COMMON_NAME)[0].value == cn
        assert x509.serial_number == serial
        assert (x509.not_valid_after_utc < dt.datetime.now(dt.timezone.utc)) == expired


class TestWorkingDirectory:
    def test_each_test_runs_in_its_own_directory(self, tmp_path: Path) -> None:
        assert Path.cwd() == tmp_path
        assert list(tmp_path.iterdir()) == []

    @pytest.mark.parametrize("content, text", [
        (None, "{}"),
        ({"ip": "127.0.0.1", "名": 1}, '{"ip": "127.0.0.1", "名": 1}'),
        ("{broken", "{broken"),
    ])
    def test_dma_setting_file(self, dma_setting: Any, tmp_path: Path, content: Any, text: str) -> None:
        path = dma_setting(content)
        assert path == tmp_path / "dma_setting.json"
        assert Path("./dma_setting.json").read_text(encoding="utf-8") == text
