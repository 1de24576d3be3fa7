"""FutoptAccounting against the simulator: the request of each query byte for byte, the records read
from replies in their object and array forms, unreadable replies, the account-kind check, argument
errors, the printed forms of the records and the log lines of each query."""

from __future__ import annotations

import json
import re
import threading

import pytest

import trading
import vemar_lyx
from sim import wire

pytestmark = pytest.mark.timeout(120)

COMMON = {"_json": 1, "comp": "9801", "sett": "1234567", "clerk": "32800", "domn": "2", "sbdm": "0"}


def only_call(trader, oprn):
    calls = trader.sim.calls(oprn)
    assert len(calls) == 1, calls
    assert calls[0].intf == "TAOBBInvMgmt"
    return calls[0]


def failure(result):
    assert result.is_success is False and result.data is None
    return result.message


def success(result):
    assert result.is_success is True and result.message is None, result.message
    return result.data


# ---- requests -------------------------------------------------------------------------------------

@pytest.mark.parametrize("call, oprn, data", [
    (lambda fa, acc: fa.query_margin_equity(acc), "GetCAFMAFun",
     {"qcategory": "200", "bkma": "0", "qlookup": "1"}),
    (lambda fa, acc: fa.query_single_position(acc), "GetOBBPosit",
     {"qcategory": "100", "lino": 0, "polt": 1, "polt1": 99999, "dwel": 4, "qlookup": 31}),
    (lambda fa, acc: fa.query_hybrid_position(acc), "GetOBBPosit", {"qcategory": "800"}),
    (lambda fa, acc: fa.close_position_record(acc, "20240101"), "GetOBBInvoi",
     {"date": "20240101", "qcategory": "9", "dwel": 3, "qlookup": "13"}),
    (lambda fa, acc: fa.close_position_record(acc, "20240101", None), "GetOBBInvoi",
     {"date": "20240101", "qcategory": "9", "dwel": 3, "qlookup": "13"}),
    (lambda fa, acc: fa.close_position_record(account=acc, start_date="20240101", end_date="20240131"),
     "GetOBBInvoi", {"date": "20240101", "date1": "20240131", "qcategory": "9", "dwel": 3, "qlookup": "13"}),
    # Dates go out as given: no format check, no reordering, an empty end date is still sent.
    (lambda fa, acc: fa.close_position_record(acc, "2024/03/05", ""), "GetOBBInvoi",
     {"date": "2024/03/05", "date1": "", "qcategory": "9", "dwel": 3, "qlookup": "13"}),
    (lambda fa, acc: fa.close_position_record(acc, "20240301", "20240101"), "GetOBBInvoi",
     {"date": "20240301", "date1": "20240101", "qcategory": "9", "dwel": 3, "qlookup": "13"}),
    (lambda fa, acc: fa.close_position_record(acc, "", "昨天"), "GetOBBInvoi",
     {"date": "", "date1": "昨天", "qcategory": "9", "dwel": 3, "qlookup": "13"}),
])
def test_each_query_sends_its_request_exactly(trader, call, oprn, data):
    call(trader.sdk.futopt_accounting, trader.futopt)
    sent = only_call(trader, oprn)
    assert sent.body == {**COMMON, **data}
    # The whole text: header and body back to back, compact, keys in byte order.
    header = {"_intf": "TAOBBInvMgmt", "_oprn": oprn, "_requestID": sent.call_id}
    assert sent.text == "".join(json.dumps(part, ensure_ascii=False, separators=(",", ":"), sort_keys=True)
                                for part in (header, sent.body))


ALL_QUERIES = [
    ("query_margin_equity", ()),
    ("close_position_record", ("20240101",)),
    ("query_hybrid_position", ()),
    ("query_single_position", ()),
]


@pytest.mark.parametrize("name, rest", ALL_QUERIES)
def test_a_stock_account_is_refused_and_nothing_is_sent(trader, name, rest):
    result = getattr(trader.sdk.futopt_accounting, name)(trader.stock, *rest)
    assert failure(result) == "帳號類別錯誤"
    assert trader.sim.calls() == []


@pytest.mark.parametrize("name, args, text", [
    ("query_margin_equity", (None,),
     "argument 'account': 'NoneType' object cannot be converted to 'Account'"),
    ("query_single_position", ("9801",),
     "argument 'account': 'str' object cannot be converted to 'Account'"),
    ("query_hybrid_position", (), "FutoptAccounting.query_hybrid_position() missing 1 required positional "
                                  "argument: 'account'"),
    ("close_position_record", ("ACCOUNT", 20240101),
     "argument 'start_date': 'int' object cannot be converted to 'str'"),
    ("close_position_record", ("ACCOUNT",), "FutoptAccounting.close_position_record() missing 1 required "
                                            "positional argument: 'start_date'"),
    ("close_position_record", ("ACCOUNT", "20240101", 20240131),
     "argument 'end_date': 'int' object cannot be converted to 'str'"),
    ("close_position_record", ("ACCOUNT", "1", "2", "3"),
     "FutoptAccounting.close_position_record() takes from 2 to 3 positional arguments but 4 were given"),
])
def test_wrong_arguments_raise_type_error_before_anything_is_sent(trader, name, args, text):
    args = tuple(trader.futopt if a == "ACCOUNT" else a for a in args)
    with pytest.raises(TypeError) as raised:
        getattr(trader.sdk.futopt_accounting, name)(*args)
    assert str(raised.value) == text
    assert trader.sim.calls() == []


def test_other_threads_run_while_a_query_waits_for_its_reply(trader):
    trader.sim.script("GetOBBPosit", wire.ok_body(OBBPOSITS={"OBBPOSITS": []}), delay=1.0)
    results = []
    worker = threading.Thread(target=lambda: results.append(
        trader.sdk.futopt_accounting.query_single_position(trader.futopt)))
    worker.start()
    # This thread sees the request arrive while the query still waits: it was not held up meanwhile.
    trader.sim.wait_calls("GetOBBPosit")
    assert results == []
    worker.join(30)
    assert success(results[0]) == []


@pytest.mark.parametrize("name, rest", [("query_margin_equity", ()), ("close_position_record", ("20240101",))])
def test_after_logout_a_query_is_refused_and_nothing_is_sent(sim, make_cert, name, rest):
    sdk = vemar_lyx.CoreSDK(url=sim.url)
    sim.script_login("A123456789")
    cert = make_cert()
    login = sdk.login("A123456789", "pw", cert.path, cert.password)
    account = next(a for a in login.data if a.account_type == "futopt")
    assert sdk.logout()
    sent = len(sim.frames())
    assert failure(getattr(sdk.futopt_accounting, name)(account, *rest)) == "Not Login Error"
    assert len(sim.frames()) == sent


def test_methods_carry_their_signatures_and_documentation(trader):
    cls = type(trader.sdk.futopt_accounting)
    assert cls.__name__ == "FutoptAccounting"
    assert [m for m in vars(cls) if not m.startswith("__")] == [
        "query_margin_equity", "close_position_record", "query_hybrid_position", "query_single_position"]
    assert cls.query_margin_equity.__text_signature__ == "($self, account)"
    assert cls.close_position_record.__text_signature__ == "($self, account, start_date, end_date=None)"
    assert cls.query_hybrid_position.__text_signature__ == "($self, account)"
    assert cls.query_single_position.__text_signature__ == "($self, account)"
    docs = {name: getattr(cls, name).__doc__.splitlines() for name, _ in ALL_QUERIES}
    assert docs["query_margin_equity"][0] == "Check account margin equity's amount"
    assert "  account (Account): Ordering account" in docs["query_margin_equity"]
    assert "  A list contains one or more Equity objects" in docs["query_margin_equity"]
    assert docs["close_position_record"][0] == "Check account closing position record"
    for line in ("  start_date (str): Query record start date",
                 "  end_date (str, optional): Query record end date (if empty will fill in today automatically)",
                 "  A list contains one or more CloseRecord objects"):
        assert line in docs["close_position_record"]
    assert docs["query_hybrid_position"][0] == "Check account position contain spread and single"
    assert docs["query_single_position"][0] == "Check account position in single"
    for name, _ in ALL_QUERIES:
        lines = docs[name]
        assert "Args:" in lines and "Returns:" in lines and "Result {" in lines
    for name in ("query_hybrid_position", "query_single_position"):
        assert "  A list contains one or more Position objects" in docs[name]


# ---- replies shared by every query ----------------------------------------------------------------

@pytest.mark.parametrize("name, rest, oprn, table", [
    ("query_margin_equity", (), "GetCAFMAFun", "CAFMAFUNS"),
    ("close_position_record", ("20240101",), "GetOBBInvoi", "OBBINVOIS"),
    ("query_hybrid_position", (), "GetOBBPosit", "OBBPOSITS"),
    ("query_single_position", (), "GetOBBPosit", "OBBPOSITS"),
])
@pytest.mark.parametrize("members, outcome", [
    (lambda t: {t: {t: []}}, []),
    (lambda t: {}, "查無資料"),
    (lambda t: {t: {}}, "查無資料"),
    (lambda t: {t: {t: {"a": 1}}}, "回傳格式解析失敗: 原因 invalid type: map, expected a sequence 請洽所屬營業員"),
    (lambda t: {t: {t: None}}, "回傳格式解析失敗: 原因 invalid type: null, expected a sequence 請洽所屬營業員"),
])
def test_table_member_of_every_reply(trader, name, rest, oprn, table, members, outcome):
    trader.sim.script(oprn, wire.ok_body(**members(table)))
    result = getattr(trader.sdk.futopt_accounting, name)(trader.futopt, *rest)
    if isinstance(outcome, list):
        assert success(result) == outcome
    else:
        assert failure(result) == outcome


@pytest.mark.parametrize("name, rest, oprn", [
    ("query_margin_equity", (), "GetCAFMAFun"),
    ("close_position_record", ("20240101",), "GetOBBInvoi"),
    ("query_single_position", (), "GetOBBPosit"),
])
def test_an_error_status_fails_with_its_cause(trader, name, rest, oprn):
    trader.sim.script(oprn, wire.error_body("查詢失敗"))
    assert failure(getattr(trader.sdk.futopt_accounting, name)(trader.futopt, *rest)) == "查詢失敗"


# ---- margin equity --------------------------------------------------------------------------------

EQUITY_KEYS = ["dbor0", "cror0", "dbor1", "cror1", "dbor10", "cror10", "dbor14", "cror14", "dbor20", "cror20",
               "dbor60", "cror60", "dbor70", "cror70", "dbor90", "cror90", "dbor360", "cror360", "dbor500",
               "cror500", "dbpr500", "crpr500", "dbvl500", "crvl500", "dbif500", "crif500", "dbor900", "cror900",
               "dbor1000", "cror1000", "dbvl1006", "cror1006", "dbor1060", "cror1060", "dbor1070", "cror1070",
               "dbor60001", "cror60001"]
EQUITY_AMOUNTS = {key: float(i + 1) for i, key in enumerate(EQUITY_KEYS)}
EQUITY_ROW = {"date": "2024/01/05", "comp": 15901, "sett": 1234567, "curr": "TWD", **EQUITY_AMOUNTS}
A = EQUITY_AMOUNTS
EQUITY_VALUES = {
    "date": "2024/01/05", "branch_no": "15901", "account": "1234567", "currency": "TWD",
    "yesterday_balance": A["dbor0"] - A["cror0"], "today_balance": A["dbor90"] - A["cror90"],
    "initial_margin": A["cror500"] - A["dbor500"], "maintenance_margin": A["crpr500"] - A["dbpr500"],
    "clearing_margin": A["crvl500"] - A["dbvl500"], "today_equity": A["dbor900"] - A["cror900"],
    "today_deposit": A["dbor1"], "today_withdrawal": A["cror1"],
    "today_trading_fee": (A["cror14"] - A["dbor14"]) + (A["cror10"] - A["dbor10"]),
    "today_trading_tax": A["cror20"] - A["dbor20"], "receivable_premium": A["dbor70"],
    "payable_premium": A["cror70"],
    "excess_margin": (A["dbor900"] - A["cror900"]) - (A["cror500"] - A["dbor500"]),
    "available_margin": A["dbor1000"] - A["cror1000"], "disgorgement": A["cror1006"],
    "opt_pnl": A["dbor1060"] - A["cror1060"], "opt_value": A["dbor1070"] - A["cror1070"],
    "opt_long_value": A["dbor1070"], "opt_short_value": A["cror1070"],
    "fut_realized_pnl": A["dbor60"] - A["cror60"], "fut_unrealized_pnl": A["dbor360"] - A["cror360"],
    "buy_lot": A["cror60001"], "sell_lot": A["dbor60001"],
}
ZERO_EQUITY = {**{k: 0.0 for k in EQUITY_VALUES}, "date": "20240105", "branch_no": "6460", "account": "26",
               "currency": "USD"}


def equity_values(record):
    return {name: getattr(record, name) for name in EQUITY_VALUES}


@pytest.mark.parametrize("row, expected", [
    (EQUITY_ROW, EQUITY_VALUES),
    (["2024/01/05", 15901, 1234567, "TWD", *EQUITY_AMOUNTS.values()], EQUITY_VALUES),
    ({"date": "20240105", "comp": 6460.0, "sett": 26, "curr": "USD", "dbor0": None, "note": [1]}, ZERO_EQUITY),
    (["20240105", 6460, 26, "USD"] + [None] * 38, ZERO_EQUITY),
    ({"date": "20240105", "comp": 6460, "sett": 26, "curr": "USD", "dbor500": 100, "dbor60001": 7,
      "cror60001": 22, "crvl1006": 5},
     {**ZERO_EQUITY, "initial_margin": -100.0, "excess_margin": 100.0, "buy_lot": 22.0, "sell_lot": 7.0}),
])
def test_equity_rows_in_both_forms(trader, row, expected):
    trader.sim.script("GetCAFMAFun", wire.ok_body(CAFMAFUNS={"CAFMAFUNS": [row]}))
    [record] = success(trader.sdk.futopt_accounting.query_margin_equity(trader.futopt))
    assert type(record).__name__ == "Equity"
    assert equity_values(record) == expected


@pytest.mark.parametrize("row, text", [
    ({**EQUITY_ROW, "comp": "15901"}, 'invalid type: string "15901", expected f64'),
    ({**EQUITY_ROW, "dbor0": "100"}, 'invalid type: string "100", expected f64'),
    ({**EQUITY_ROW, "curr": 1}, "invalid type: integer `1`, expected a string"),
    ({k: v for k, v in EQUITY_ROW.items() if k not in ("comp", "curr")}, "missing field `comp`"),
    ({**{k: v for k, v in EQUITY_ROW.items() if k != "date"}, "DATE": "x"}, "missing field `date`"),
    (["20240105", 6460, 26, "USD"] + [None] * 37, "invalid length 41, expected struct EquityInner with 42 elements"),
    (["20240105", 6460, 26, "USD"] + [None] * 39, "invalid length 43, expected fewer elements in array"),
    (None, "invalid type: null, expected struct EquityInner"),
])
def test_an_unreadable_equity_row_fails_the_whole_query(trader, row, text):
    trader.sim.script("GetCAFMAFun", wire.ok_body(CAFMAFUNS={"CAFMAFUNS": [EQUITY_ROW, row]}))
    assert failure(trader.sdk.futopt_accounting.query_margin_equity(trader.futopt)) == text


def test_equity_printed_forms(trader):
    row = {"date": "2024/01/05", "comp": 15901, "sett": 1234567, "curr": 'T"W', "dbor90": 22434910.4,
           "cror60001": 22, "dbor1": 1e16, "cror1": 0.00001, "dbor70": 0.000001}
    trader.sim.script("GetCAFMAFun", wire.ok_body(CAFMAFUNS={"CAFMAFUNS": [row]}))
    [record] = success(trader.sdk.futopt_accounting.query_margin_equity(trader.futopt))
    texts = {name: "0.0" for name in EQUITY_VALUES}
    texts.update(date='"2024/01/05"', branch_no='"15901"', account='"1234567"', currency='"T\\"W"',
                 today_balance="22434910.4", today_deposit="1e16", today_withdrawal="0.00001",
                 receivable_premium="1e-6", buy_lot="22.0")
    assert str(record) == "{" + ",".join(f'"{k}":{v}' for k, v in texts.items()) + "}"
    assert repr(record) == "Equity({\n" + ",\n".join(f'  "{k}": {v}' for k, v in texts.items()) + "\n})"


def test_equity_amounts_beyond_a_float_print_as_null(trader):
    # Differences of the largest amounts overflow to infinities, and their sum is not a number.
    row = {**{k: EQUITY_ROW[k] for k in ("date", "comp", "sett", "curr")}, "dbor0": 1.7e308, "cror0": -1.7e308,
           "cror14": 1.7e308, "dbor14": -1.7e308, "cror10": -1.7e308, "dbor10": 1.7e308, "dbor1": -0.0,
           "cror70": 2.5e-7}
    trader.sim.script("GetCAFMAFun", wire.ok_body(CAFMAFUNS={"CAFMAFUNS": [row]}))
    [record] = success(trader.sdk.futopt_accounting.query_margin_equity(trader.futopt))
    texts = {name: "0.0" for name in EQUITY_VALUES}
    texts.update(date='"2024/01/05"', branch_no='"15901"', account='"1234567"', currency='"TWD"',
                 yesterday_balance="null", today_trading_fee="null", today_deposit="-0.0", payable_premium="2.5e-7")
    assert str(record) == "{" + ",".join(f'"{k}":{v}' for k, v in texts.items()) + "}"


# ---- close records --------------------------------------------------------------------------------

def journal(*cells):
    return {"CAFJOURNS": [{"jono": jono, "curr": "TWD", "acco": "1", "joco": joco, "jocr": 0, "jocv": 0,
                           "joci": 0, "jodo": jodo, "jodr": 0, "jodv": 0, "jodi": 0} for jono, joco, jodo in cells]}


CLOSE_ROW = {"date": "2024/04/08", "comp": 15901, "sett": 1234567, "coli": 1, "comm": "C0001", "ortr": 4,
             "mark": "TAIMEX", "symb": "TXO", "exdt": 202404, "stpr": 175, "capu": 1, "losh": 2, "pric": 20847,
             "lots": 3, "CAFJOURNS": journal((10, 50, 10), (20, 90, 7))}
CLOSE_ARRAY = ["2024/04/08", 15901, 1234567, 1, "C0001", 4, "TAIMEX", "TXO", 202404, 175, 1, 2, 20847, 3,
               journal((10, 50, 10), (20, 90, 7))]
CLOSE_VALUES = {"date": "2024/04/08", "branch_no": "15901", "account": "1234567", "position_kind": 1,
                "order_no": "C0001", "order_type": vemar_lyx.FutOptOrderType.FdayTrade, "market": "TAIMEX",
                "symbol": "TXO", "expiry_date": "202404", "strike_price": 17.5, "call_put": vemar_lyx.CallPut.Call,
                "buy_sell": vemar_lyx.BSAction.Sell, "price": 20847.0, "orig_lots": 3, "transaction_fee": 40.0,
                "tax": 83.0}


def close_values(record):
    return {name: getattr(record, name) for name in CLOSE_VALUES}


@pytest.mark.parametrize("rows, expected", [
    ([CLOSE_ROW], [CLOSE_VALUES]),
    ([CLOSE_ARRAY], [CLOSE_VALUES]),
    # Rows without a journal give no record; the others keep their order.
    ([{**CLOSE_ROW, "comm": "A", "CAFJOURNS": None}, {**CLOSE_ROW, "comm": "B"},
      {k: v for k, v in CLOSE_ROW.items() if k != "CAFJOURNS"}, {**CLOSE_ROW, "comm": "C"}],
     [{**CLOSE_VALUES, "order_no": "B"}, {**CLOSE_VALUES, "order_no": "C"}]),
    ([{k: v for k, v in CLOSE_ROW.items() if k != "CAFJOURNS"}], []),
    ([{**{k: v for k, v in CLOSE_ROW.items() if k != "CAFJOURNS"}, "cafjourns": journal((10, 1, 0))}], []),
    # No strike or call-put; a journal without fee or tax; two fees, the later one wins.
    ([{**{k: v for k, v in CLOSE_ROW.items() if k not in ("stpr", "capu")}, "CAFJOURNS": journal((30, 5, 1))}],
     [{**CLOSE_VALUES, "strike_price": None, "call_put": None, "transaction_fee": None, "tax": None}]),
    ([{**CLOSE_ROW, "stpr": None, "capu": None, "CAFJOURNS": journal((10, 5, 1), (10, 3, 9))}],
     [{**CLOSE_VALUES, "strike_price": None, "call_put": None, "transaction_fee": -6.0, "tax": None}]),
    ([{**CLOSE_ROW, "capu": 0, "ortr": 9, "losh": 7, "CAFJOURNS": {"CAFJOURNS": []}}],
     [{**CLOSE_VALUES, "call_put": vemar_lyx.CallPut.UnDefined, "order_type": vemar_lyx.FutOptOrderType.UnSupported,
       "buy_sell": vemar_lyx.BSAction.UnDefined, "transaction_fee": None, "tax": None}]),
])
def test_close_records(trader, rows, expected):
    trader.sim.script("GetOBBInvoi", wire.ok_body(OBBINVOIS={"OBBINVOIS": rows}))
    records = success(trader.sdk.futopt_accounting.close_position_record(trader.futopt, "20240401", "20240430"))
    assert [close_values(r) for r in records] == expected


def parse_error(text):
    return f"回傳格式解析失敗: 原因 {text} 請洽所屬營業員"


@pytest.mark.parametrize("row, text", [
    ({**CLOSE_ROW, "exdt": "202404"}, 'invalid type: string "202404", expected f64'),
    ({**CLOSE_ROW, "lots": 3.0}, "invalid type: floating point `3.0`, expected i32"),
    ({**CLOSE_ROW, "ortr": None}, "invalid type: null, expected i64"),
    ({**CLOSE_ROW, "capu": "1"}, 'invalid type: string "1", expected i64'),
    ({k: v for k, v in CLOSE_ROW.items() if k != "mark"}, "missing field `mark`"),
    (CLOSE_ARRAY[:10], "invalid length 11, expected struct InventoryInner with 15 elements"),
    (CLOSE_ARRAY + [None], "invalid length 16, expected fewer elements in array"),
    ({**CLOSE_ROW, "CAFJOURNS": {}}, "missing field `CAFJOURNS`"),
    ({**CLOSE_ROW, "CAFJOURNS": {"CAFJOURNS": [None]}}, "invalid type: null, expected struct InventoryCell"),
    ({**CLOSE_ROW, "CAFJOURNS": {"CAFJOURNS": [{"jono": 10.5}]}}, "invalid type: floating point `10.5`, expected i64"),
    ({**CLOSE_ROW, "CAFJOURNS": journal((10, 1, 0))["CAFJOURNS"]},
     "invalid type: sequence, expected struct CAFJOURNS"),
])
def test_an_unreadable_close_row_or_journal_fails_the_query(trader, row, text):
    trader.sim.script("GetOBBInvoi", wire.ok_body(OBBINVOIS={"OBBINVOIS": [CLOSE_ROW, row]}))
    assert failure(trader.sdk.futopt_accounting.close_position_record(trader.futopt, "20240401")) == parse_error(text)


def test_close_record_printed_form(trader):
    row = {**CLOSE_ROW, "symb": "T\tX\u3000O", "stpr": None, "capu": None}
    trader.sim.script("GetOBBInvoi", wire.ok_body(OBBINVOIS={"OBBINVOIS": [row]}))
    [record] = success(trader.sdk.futopt_accounting.close_position_record(trader.futopt, "20240401"))
    expected = ('CloseRecord {\n    date: "2024/04/08",\n    branch_no: "15901",\n    account: "1234567",\n'
                '    position_kind: 1,\n    order_no: "C0001",\n    order_type: FdayTrade,\n    market: "TAIMEX",\n'
                '    symbol: "T\\tX\\u{3000}O",\n    expiry_date: "202404",\n    strike_price: None,\n'
                '    call_put: None,\n    buy_sell: Sell,\n    price: 20847.0,\n    orig_lots: 3,\n'
                '    transaction_fee: 40,\n    tax: 83,\n}')
    assert repr(record) == str(record) == expected


# ---- positions ------------------------------------------------------------------------------------

SINGLE_KEYS = ["date", "comp", "sett", "coli", "comm", "symb", "exdt", "stpr", "capu", "losh", "pric", "lots",
               "polt", "ortr", "curr500", "jocd360", "jodo360", "joco360", "jodo500", "joco500", "jocr500",
               "jodr500", "jocv500", "jodv500", "jodo1060", "joco1060", "jocd1060", "jodo70", "joco70"]
SINGLE_ROW = {"date": "2024/04/08", "comp": 9801, "sett": 1234567, "coli": 1, "comm": "C0001", "symb": "TXO",
              "exdt": 202404, "stpr": 1750, "capu": 2, "losh": 1, "pric": 101, "lots": 5, "polt": 4, "ortr": 1,
              "curr500": "TWD", "jocd360": "20000", "jodo360": 500, "joco360": 200, "jodo500": 300,
              "joco500": 1000, "jocr500": 800, "jodr500": 100, "jocv500": 600, "jodv500": 50, "jodo1060": 900,
              "joco1060": 100, "jocd1060": "123.5", "jodo70": 70, "joco70": 20}
SINGLE_VALUES = {"date": "2024/04/08", "branch_no": "9801", "account": "1234567", "position_kind": 1,
                 "order_no": "C0001", "symbol": "TXO", "expiry_date": "202404", "strike_price": 175.0,
                 "call_put": vemar_lyx.CallPut.Put, "buy_sell": vemar_lyx.BSAction.Buy, "price": 101.0,
                 "orig_lots": 5, "tradable_lot": 4, "order_type": vemar_lyx.FutOptOrderType.Close,
                 "currency": "TWD", "profit_or_loss": 300.0, "market_price": "123.5", "initial_margin": 700.0,
                 "maintenance_margin": 700.0, "clearing_margin": 550.0, "premium": 50.0}
SINGLE_REQUIRED = {k: SINGLE_ROW[k] for k in ("date", "comp", "sett", "coli", "comm", "symb", "exdt", "losh",
                                               "lots", "polt")}
SINGLE_BARE = {**SINGLE_VALUES, "strike_price": None, "call_put": None, "price": None, "order_type": None,
               "currency": None, "profit_or_loss": 0.0, "market_price": "0.0", "initial_margin": 0.0,
               "maintenance_margin": 0.0, "clearing_margin": 0.0, "premium": 0.0}


def values_of(record, names):
    return {name: getattr(record, name) for name in names}


def without(row, *keys):
    return {k: v for k, v in row.items() if k not in keys}


@pytest.mark.parametrize("row, expected", [
    (SINGLE_ROW, SINGLE_VALUES),
    ([SINGLE_ROW[k] for k in SINGLE_KEYS], SINGLE_VALUES),
    ({**SINGLE_REQUIRED, "lino": "passed over"}, SINGLE_BARE),
    ([SINGLE_ROW[k] if k in SINGLE_REQUIRED else None for k in SINGLE_KEYS], SINGLE_BARE),
    # The profit falls back to the options pair, then to nothing; the price prefers the option value.
    (without(SINGLE_ROW, "joco360"), {**SINGLE_VALUES, "profit_or_loss": 800.0}),
    (without(SINGLE_ROW, "joco360", "joco1060", "jocd1060"),
     {**SINGLE_VALUES, "profit_or_loss": 0.0, "market_price": "20000"}),
    ({**SINGLE_REQUIRED, "joco500": 1000}, {**SINGLE_BARE, "initial_margin": 1000.0}),
    ({**SINGLE_REQUIRED, "jodo500": 300, "capu": 0, "losh": 11, "ortr": None},
     {**SINGLE_BARE, "initial_margin": -300.0, "call_put": vemar_lyx.CallPut.UnSupported,
      "buy_sell": vemar_lyx.BSAction.UnSupported}),
])
def test_single_positions(trader, row, expected):
    trader.sim.script("GetOBBPosit", wire.ok_body(OBBPOSITS={"OBBPOSITS": [row]}), match={"qcategory": "100"})
    [record] = success(trader.sdk.futopt_accounting.query_single_position(trader.futopt))
    assert type(record).__name__ == "Position"
    assert values_of(record, SINGLE_VALUES) == expected


@pytest.mark.parametrize("row, text", [
    (without(SINGLE_ROW, "lots"), "missing field `lots`"),
    (without(SINGLE_ROW, "date", "polt"), "missing field `date`"),
    (without(SINGLE_ROW, "comm"), "missing field `comm`"),
    ({**SINGLE_ROW, "comp": "9801"}, 'invalid type: string "9801", expected f64'),
    ({**SINGLE_ROW, "capu": 3}, "3 parse CallPut to Enum error"),
    ({**SINGLE_ROW, "capu": -1}, "-1 parse CallPut to Enum error"),
    ({**SINGLE_ROW, "losh": None}, "invalid type: null, expected i64"),
    ({**SINGLE_ROW, "lots": 2.5}, "invalid type: floating point `2.5`, expected i64"),
    ({**SINGLE_ROW, "coli": 2147483648}, "invalid value: integer `2147483648`, expected i32"),
    ({**SINGLE_ROW, "curr500": 5}, "invalid type: integer `5`, expected a string"),
    ([SINGLE_ROW[k] for k in SINGLE_KEYS][:28], "invalid length 28, expected struct PositionInner with 29 elements"),
    ([SINGLE_ROW[k] for k in SINGLE_KEYS][:7], "invalid length 9, expected struct PositionInner with 29 elements"),
    ([SINGLE_ROW[k] for k in SINGLE_KEYS] + [1], "invalid length 30, expected fewer elements in array"),
    ("x", 'invalid type: string "x", expected struct PositionInner'),
])
def test_an_unreadable_single_row_fails_the_query(trader, row, text):
    trader.sim.script("GetOBBPosit", wire.ok_body(OBBPOSITS={"OBBPOSITS": [SINGLE_ROW, row]}))
    assert failure(trader.sdk.futopt_accounting.query_single_position(trader.futopt)) == text


HYBRID_ROW = {"date": "2024/04/08", "comp": 9801, "sett": 1234567, "lino": 1, "coli": 2, "symb": "TXO",
              "exdt": 202404, "stpr": 1750, "capu": 1, "losh": 2, "pric": 55.5, "lots": 2, "polt": 2, "ortr": 0,
              "curr": "TWD", "joco": 2500, "jocd360": "1", "jocr500": 900, "jodr500": 100, "jocv500": 700,
              "jodv500": 50, "joci500": 3000, "jodi500": 500, "jodo1060": 40, "joco1060": 10, "jodo1070": 70,
              "joco1070": 30, "jocd1060": "56.5", "jodo1360": 11, "joco1360": 1, "jodo70": 9, "joco70": 4}
HYBRID_KEYS = list(HYBRID_ROW)
COMMON_VALUES = {"date": "2024/04/08", "branch_no": "9801", "account": "1234567", "position_kind": 2,
                 "symbol": "TXO", "expiry_date": "202404", "strike_price": 175.0, "call_put": vemar_lyx.CallPut.Call,
                 "buy_sell": vemar_lyx.BSAction.Sell, "price": 55.5, "orig_lots": 2, "tradable_lot": 2,
                 "order_type": vemar_lyx.FutOptOrderType.New, "currency": "TWD", "market_price": "56.5",
                 "initial_margin": 2500.0, "maintenance_margin": 800.0, "clearing_margin": 650.0,
                 "initial_margin_all_single": 2500.0, "opt_value": 40.0, "opt_long_value": 70.0,
                 "opt_short_value": 30.0, "profit_or_loss": 10.0, "premium": 5.0}
HYBRID_REQUIRED = {k: HYBRID_ROW[k] for k in ("date", "comp", "sett", "lino", "coli", "symb", "exdt", "losh",
                                              "lots", "polt")}
BARE_COMMON = {**COMMON_VALUES, "strike_price": None, "call_put": None, "price": None, "order_type": None,
               "currency": None, "market_price": "0.0", "initial_margin": 0.0, "maintenance_margin": 0.0,
               "clearing_margin": 0.0, "initial_margin_all_single": 0.0, "opt_value": 0.0, "opt_long_value": 0.0,
               "opt_short_value": 0.0, "profit_or_loss": 0.0, "premium": 0.0}


def hybrid_values(record):
    values = {**values_of(record, COMMON_VALUES), "is_spread": record.is_spread}
    values["spreads"] = None if record.spreads is None else [values_of(leg, COMMON_VALUES) for leg in record.spreads]
    return values


@pytest.mark.parametrize("row, expected", [
    (HYBRID_ROW, {**COMMON_VALUES, "is_spread": False, "spreads": None}),
    ([HYBRID_ROW[k] for k in HYBRID_KEYS], {**COMMON_VALUES, "is_spread": False, "spreads": None}),
    ({**HYBRID_REQUIRED, "lino": 20}, {**BARE_COMMON, "is_spread": True, "spreads": None}),
    ({**HYBRID_REQUIRED, "OBBPOSIT": []}, {**BARE_COMMON, "is_spread": False, "spreads": []}),
    ({**without(HYBRID_ROW, "jodo1360"), "OBBPOSIT": [HYBRID_REQUIRED, [HYBRID_ROW[k] for k in HYBRID_KEYS]]},
     {**COMMON_VALUES, "profit_or_loss": 30.0, "is_spread": False, "spreads": [BARE_COMMON, COMMON_VALUES]}),
])
def test_hybrid_positions_with_their_legs(trader, row, expected):
    trader.sim.script("GetOBBPosit", wire.ok_body(OBBPOSITS={"OBBPOSITS": [row]}), match={"qcategory": "800"})
    [record] = success(trader.sdk.futopt_accounting.query_hybrid_position(trader.futopt))
    assert type(record).__name__ == "HybridPosition"
    assert hybrid_values(record) == expected


@pytest.mark.parametrize("row, text", [
    (without(HYBRID_ROW, "lino"), "missing field `lino`"),
    ({**HYBRID_ROW, "OBBPOSIT": [without(HYBRID_REQUIRED, "lino")]}, "missing field `lino`"),
    ({**HYBRID_ROW, "OBBPOSIT": [{**HYBRID_REQUIRED, "losh": "1"}]}, 'invalid type: string "1", expected i64'),
    ([HYBRID_ROW[k] for k in HYBRID_KEYS][:13], "invalid length 14, expected struct PositionInner with 32 elements"),
    (None, "invalid type: null, expected struct PositionInner"),
    ({**HYBRID_ROW, "OBBPOSIT": {}}, parse_error("invalid type: map, expected a sequence")),
])
def test_an_unreadable_hybrid_row_or_leg_fails_the_query(trader, row, text):
    trader.sim.script("GetOBBPosit", wire.ok_body(OBBPOSITS={"OBBPOSITS": [HYBRID_ROW, row]}))
    assert failure(trader.sdk.futopt_accounting.query_hybrid_position(trader.futopt)) == text


def test_position_records_are_read_only_and_spreads_are_new_lists(trader):
    row = {**HYBRID_REQUIRED, "OBBPOSIT": [HYBRID_REQUIRED]}
    trader.sim.script("GetOBBPosit", wire.ok_body(OBBPOSITS={"OBBPOSITS": [row]}))
    [record] = success(trader.sdk.futopt_accounting.query_hybrid_position(trader.futopt))
    first, second = record.spreads, record.spreads
    assert first is not second and len(first) == len(second) == 1
    assert record.buy_sell == vemar_lyx.BSAction.Sell and record.buy_sell is not record.buy_sell
    with pytest.raises(AttributeError):
        record.premium = 1.0
    assert type(record).premium.__doc__ == ""
    assert type(record).__doc__ is None
    with pytest.raises(TypeError) as raised:
        type(record)()
    assert str(raised.value) == "No constructor defined"
    leg = first[0]
    assert repr(leg).startswith("<builtins.SpreadPosition object at ")


def test_position_printed_forms(trader):
    row = {**HYBRID_REQUIRED, "stpr": 95, "OBBPOSIT": [{**HYBRID_REQUIRED, "jodo70": 100}]}
    trader.sim.script("GetOBBPosit", wire.ok_body(OBBPOSITS={"OBBPOSITS": [row]}), match={"qcategory": "800"})
    trader.sim.script("GetOBBPosit", wire.ok_body(OBBPOSITS={"OBBPOSITS": [SINGLE_ROW]}), match={"qcategory": "100"})
    [hybrid] = success(trader.sdk.futopt_accounting.query_hybrid_position(trader.futopt))
    [single] = success(trader.sdk.futopt_accounting.query_single_position(trader.futopt))
    leg = ('SpreadPosition {\n            date: "2024/04/08",\n            branch_no: "9801",\n'
           '            account: "1234567",\n            position_kind: 2,\n            symbol: "TXO",\n'
           '            expiry_date: "202404",\n            strike_price: None,\n            call_put: None,\n'
           '            buy_sell: Sell,\n            price: None,\n            orig_lots: 2,\n'
           '            tradable_lot: 2,\n            order_type: None,\n            currency: None,\n'
           '            market_price: "0.0",\n            initial_margin: 0.0,\n            maintenance_margin: 0.0,\n'
           '            clearing_margin: 0.0,\n            initial_margin_all_single: 0.0,\n'
           '            opt_value: 0.0,\n            opt_long_value: 0.0,\n            opt_short_value: 0.0,\n'
           '            profit_or_loss: 0.0,\n            premium: 100.0,\n        }')
    assert repr(hybrid) == str(hybrid) == (
        'HybridPosition {\n    date: "2024/04/08",\n    branch_no: "9801",\n    account: "1234567",\n'
        '    is_spread: false,\n    position_kind: 2,\n    symbol: "TXO",\n    expiry_date: "202404",\n'
        '    strike_price: 9.5,\n    call_put: None,\n    buy_sell: Sell,\n    price: None,\n    orig_lots: 2,\n'
        '    tradable_lot: 2,\n    order_type: None,\n    currency: None,\n    market_price: "0.0",\n'
        '    initial_margin: 0.0,\n    maintenance_margin: 0.0,\n    clearing_margin: 0.0,\n'
        '    initial_margin_all_single: 0.0,\n    opt_value: 0.0,\n    opt_long_value: 0.0,\n'
        '    opt_short_value: 0.0,\n    profit_or_loss: 0.0,\n    premium: 0.0,\n    spreads: [\n        '
        + leg + ',\n    ],\n}')
    assert repr(single) == str(single) == (
        'Position {\n    date: "2024/04/08",\n    branch_no: "9801",\n    account: "1234567",\n'
        '    position_kind: 1,\n    order_no: "C0001",\n    symbol: "TXO",\n    expiry_date: "202404",\n'
        '    strike_price: 175,\n    call_put: Put,\n    buy_sell: Buy,\n    price: 101,\n    orig_lots: 5,\n'
        '    tradable_lot: 4,\n    order_type: Close,\n    currency: "TWD",\n    profit_or_loss: 300.0,\n'
        '    market_price: "123.5",\n    initial_margin: 700.0,\n    maintenance_margin: 700.0,\n'
        '    clearing_margin: 550.0,\n    premium: 50.0,\n}')


# ---- log lines ------------------------------------------------------------------------------------

@pytest.mark.parametrize("name, rest, debug, timing", [
    ("query_margin_equity", (), "[get_equity]", "[get equity]: "),
    ("close_position_record", ("20240101",), "[get_inventory]", "[get inventory]: "),
    ("query_hybrid_position", (), "[query_hybrid_position]", "[query_hybrid_position]: "),
    ("query_single_position", (), "[query_single_position]", "[query_single_position]: "),
])
def test_each_query_logs_its_name_and_its_round_trip(trader, name, rest, debug, timing):
    accounting = trader.sdk.futopt_accounting

    def calls():
        # A refused account logs nothing; the lines that follow are the second call's alone.
        getattr(accounting, name)(trader.stock, *rest)
        getattr(accounting, name)(trader.futopt, *rest)

    seen = [(level, m) for level, _, m in trading.logged_during(trader, calls)]
    ours = [(level, m) for level, m in seen if m.startswith(debug) or m.startswith(timing)]
    assert [level for level, _ in ours] == ["DEBUG", "INFO"]
    assert ours[0][1] == debug
    assert re.fullmatch(re.escape(timing) + r"[0-9.]+(ns|µs|ms|s)", ours[1][1]), ours[1][1]
