"""The stock account queries end to end: `Accounting`'s seven methods and the `Stock` queries of
fills, margin quota and day-trade information, against the simulator."""

from __future__ import annotations

import datetime
import json
import math
import re
import threading
from typing import Any

import pytest

from sim import wire
from trading import logged_during

pytestmark = pytest.mark.timeout(120)

PARSE = "回傳格式解析失敗: 原因 {} 請洽所屬營業員"


def base_body(trader: Any, **data: Any) -> dict[str, Any]:
    """The body of a stock account query: account keys, the stock template and the query's data."""
    return {"_json": 1, "clerk": "32800", "comp": trader.stock.branch_no, "domn": "1", "sbdm": "0",
            "sett": trader.stock.account, **data}


def body_text(body: dict[str, Any]) -> str:
    return json.dumps(body, ensure_ascii=False, separators=(",", ":"), sort_keys=True)


def only_call(trader: Any, oprn: str) -> Any:
    calls = trader.sim.calls(oprn)
    assert len(calls) == 1, calls
    return calls[0]


def assert_sent(trader: Any, oprn: str, intf: str, body: dict[str, Any]) -> None:
    call = only_call(trader, oprn)
    assert call.header["_intf"] == intf
    assert call.body == body
    assert call.text.endswith(body_text(body))


def failed(result: Any) -> str:
    assert not result.is_success and result.data is None
    return result.message


def succeeded(result: Any) -> Any:
    assert result.is_success and result.message is None, result.message
    return result.data


def today() -> str:
    return datetime.date.today().strftime("%Y%m%d")


# --- replies ---------------------------------------------------------------------------------------

INVENTORY_KEYS = ["fsda", "fsdo", "fsdr", "fsdm", "fsdz", "fsca", "fsco", "fscr", "fscm",
                  "fsde", "fsdb", "fsdv", "fsdn", "fsdw", "fsce", "fscb", "fscv", "fscn"]
QTY_NAMES = ["lastday_qty", "buy_qty", "buy_filled_qty", "buy_value", "today_qty", "tradable_qty", "sell_qty",
             "sell_filled_qty", "sell_value"]


def inventory_row(**changes: Any) -> dict[str, Any]:
    row = {"date": "2023/10/13", "ptid": "26", "comp": 6460, "symb": "2330", "fsno": 0,
           **{key: n for n, key in enumerate(INVENTORY_KEYS, 1)}}
    row.update(changes)
    return {k: v for k, v in row.items() if v is not None}


def inventory_reply(*rows: Any) -> dict[str, Any]:
    return wire.ok_body(XBFTXACC={"XBBACCFSS": {"XBBACCFSS": list(rows)}})


def bank_reply(*rows: Any) -> dict[str, Any]:
    return wire.ok_body(XBBASLDRS={"XBBASLDRS": [{"XBBASLDRS": {"XBBASLDRS": list(rows)}}]})


def gauge_reply(*rows: Any) -> dict[str, Any]:
    return wire.ok_body(XBIFSINSS={"XBIFSINSS": [{"XPIGAUGES": {"XPIGAUGES": list(rows)}}]})


def unrealized_reply(*rows: Any) -> dict[str, Any]:
    return wire.ok_body(XBBASLDRS={"XBBASLDRS": [{"XBBASSETS": {"XBBASSETS": list(rows)}}]})


def realized_reply(*rows: Any) -> dict[str, Any]:
    return wire.ok_body(XBBOPACCS={"XBBOPACCS": [{"XBBOPRNSS": {"XBBOPRNSS": list(rows)}}]})


def settlement_reply(*days: Any, ptid: Any = "1234567", comp: Any = 6460) -> dict[str, Any]:
    return wire.ok_body(XBBOPACCS={"ptid": ptid, "comp": comp, "XBBOPACCS": list(days)})


def filled_reply(*rows: Any) -> dict[str, Any]:
    return wire.ok_body(XBFTXFILS={"XBFTXFILS": list(rows)})


BANK_ROW = {"comp": 6460, "sett": "26", "curr": "TWD", "dbor": 666666, "dbpr": 123456}
UNREALIZED_ROW = {"date": "2023/09/20", "sett": "26", "comp": 6460, "symb": "2330", "losh": 1, "astr": 0,
                  "aspr": 540, "asvs": 1000, "assh": 1000, "jodo30060": 48650, "joco30060": 0}
UNREALIZED_ARRAY = ["2023/09/20", "26", 6460, "2330", 1, 0, 540, 1000, 1000, 48650, 0]
REALIZED_ROW = {"date": "20231011", "comp": 6460, "sett": "26", "symb": "2330", "losh": 2, "opsh": 1000,
                "oppr": 35, "astr": 0, "XBBOPAST": [{"jodo10060": 1200}]}
REALIZED_ARRAY = ["20231011", 6460, "26", "2330", 2, 1000, 35, 0, [[None, 203], {"jodo10060": 5}]]
DAYTRADE_1101 = gauge_reply({"ggno": 1, "ggdd": "20231011", "symb": "1101"})
FILL_ROW = {"date": "20240105", "comp": 6460, "sett": "26", "comm": "A0001", "symb": "2330", "losh": 1,
            "txtr": 0, "txse": "00001", "fxse": "F1", "agpr": 66, "agsh": 1000, "fxpr": 66.5, "fxtm": "090001",
            "clor": "memo"}
FILL_ARRAY = ["20240105", 6460, "26", "A0001", "2330", 2, 3, None, "F1", 66, 1000, 66.5, "090001", None]
SETTLEMENT_DAY = {"date": "20240105", "XBBOPLDRS": {"XBBOPLDRS": [
    {"setd": "20240109", "cror1": 1000, "crtx10": 1, "cror1000": 1001, "crtx20": 0, "dbor1": 500, "crmx10": 1,
     "dbor1000": 498, "crmx20": 1, "curr": "TWD"}]}}
MAINTENANCE = {"scvd": "20231018", "ptid": "26", "comp": 6460, "dbor": 1051000, "cror": 0, "dbpr": None,
               "crpr": 630000, "scrn": 165,
               "XPXFSINSS": {"XPXFSINSS": [
                   {"symb": "2330", "cixx": "A1", "txtr": 3, "txsh": 1000, "m2mp": 50, "txpr": 48.8, "dbba": 154300.5},
                   ["2317", "A2", None, None, None, None, None, None, None, None, None, None, None]]}}


# --- what goes out ---------------------------------------------------------------------------------

def test_each_query_sends_its_exact_request(trader: Any) -> None:
    acc, stock, account = trader.sdk.accounting, trader.sdk.stock, trader.stock
    cases = [
        (lambda: acc.inventories(account), "WktXBFTXAcc", "ICPXBF",
         {"lino": "0", "sess": "0", "txcp": "IK1SBB"}),
        (lambda: acc.bank_remain(account), "RepXBBASLDR", "ICPXBB", {"asac": "0", "txcp": "-"}),
        (lambda: acc.unrealized_gains_and_loses(account), "RepXBBASLDR", "ICPXBB", {"_oxtp": "301", "asac": "0"}),
        (lambda: acc.maintenance(account), "MTMXPXFIAST", "XCPRAL",
         {"mode": "0", "txcp": "1001", "asac": "0", "ptid": account.account}),
        (lambda: acc.query_settlement(account, "3d"), "RepXBBOPLDR", "ICPXBB",
         {"_oxtp": "300", "asac": "0", "peri": "5"}),
        (lambda: stock.margin_quota(account, " 2330a"), "RepXBIFSINS", "ICPXBI",
         {"lino": "0", "symb": " 2330a", "_mref": "2"}),
        (lambda: stock.daytrade_and_stock_info(account, ""), "RepXBIFSINS", "ICPXBI",
         {"lino": "0", "symb": "", "_mref": "2"}),
        (lambda: stock.filled_history(account, "2024/01/01", "20240131"), "GetXBFTXFIL", "ICPXBF",
         {"date": "20240101", "date1": "20240131", "_zero": 0}),
    ]
    for call, oprn, intf, data in cases:
        trader.sim.clear()
        call()
        assert_sent(trader, oprn, intf, base_body(trader, **data))


@pytest.mark.parametrize("method", ["realized_gains_and_loses", "realized_gains_and_loses_summary"])
def test_realized_queries_ask_the_day_of_1101_first(trader: Any, method: str) -> None:
    trader.sim.script("RepXBIFSINS", DAYTRADE_1101)
    getattr(trader.sdk.accounting, method)(trader.stock)
    assert_sent(trader, "RepXBIFSINS", "ICPXBI", base_body(trader, lino="0", symb="1101", _mref="2"))
    assert_sent(trader, "RepXBBOPLDR", "ICPXBB",
                base_body(trader, _oxtp="301", asac="0", peri="9", agld="20231011", date="20231011"))
    assert [c.oprn for c in trader.sim.calls()] == ["RepXBIFSINS", "RepXBBOPLDR"]


@pytest.mark.parametrize("method", ["realized_gains_and_loses", "realized_gains_and_loses_summary"])
def test_realized_queries_fail_with_the_day_trade_error(trader: Any, method: str) -> None:
    trader.sim.script("RepXBIFSINS", gauge_reply({"ggno": 3, "ggdd": "d"}))
    assert failed(getattr(trader.sdk.accounting, method)(trader.stock)) == "無資料"
    assert trader.sim.calls("RepXBBOPLDR") == []


@pytest.mark.parametrize("range_text, peri", [("3d", "5"), ("0d", "0"), ("1d", "0"), ("3D", "0"), ("", "0"),
                                              ("3d ", "0")])
def test_settlement_range_codes(trader: Any, range_text: str, peri: str) -> None:
    trader.sdk.accounting.query_settlement(trader.stock, range_text)
    assert only_call(trader, "RepXBBOPLDR").body["peri"] == peri


@pytest.mark.parametrize("start, end, sent", [
    (None, None, {"date": None}),
    ("2024/01/01", "2024/01/31", {"date": "20240101", "date1": "20240131"}),
    ("20240201", "20240101", {"date": "20240201", "date1": "20240101"}),
    (None, "2024/3/5", {"date": None, "date1": "20240305"}),
    ("2024/2/9", None, {"date": "20240209"}),
])
def test_filled_history_dates(trader: Any, start: Any, end: Any, sent: dict[str, Any]) -> None:
    trader.sdk.stock.filled_history(trader.stock, start, end)
    data = {**sent, "_zero": 0}
    if data["date"] is None:
        data["date"] = today()
    assert_sent(trader, "GetXBFTXFIL", "ICPXBF", base_body(trader, **data))


@pytest.mark.parametrize("start, end, message", [
    ("2024/01/01", "2024/02/01", "Maximum query period is 30 days. Please adjust the parameters."),
    ("20240101", "20240201", "Maximum query period is 30 days. Please adjust the parameters."),
    ("2024-01-01", None, "日期格式錯誤"),
    (None, "2024/13/01", "日期格式錯誤"),
])
def test_filled_history_refused_dates_send_nothing(trader: Any, start: Any, end: Any, message: str) -> None:
    assert failed(trader.sdk.stock.filled_history(trader.stock, start_date=start, end_date=end)) == message
    assert trader.sim.calls() == []


ALL_QUERIES = [
    ("accounting", "inventories", ()), ("accounting", "bank_remain", ()),
    ("accounting", "unrealized_gains_and_loses", ()), ("accounting", "realized_gains_and_loses", ()),
    ("accounting", "realized_gains_and_loses_summary", ()), ("accounting", "maintenance", ()),
    ("accounting", "query_settlement", ("0d",)), ("stock", "filled_history", ()),
    ("stock", "margin_quota", ("2330",)), ("stock", "daytrade_and_stock_info", ("2330",)),
]


@pytest.mark.parametrize("owner, method, args", ALL_QUERIES)
def test_an_account_of_another_kind_is_refused_before_anything_is_sent(trader: Any, owner: str, method: str,
                                                                       args: tuple[Any, ...]) -> None:
    assert failed(getattr(getattr(trader.sdk, owner), method)(trader.futopt, *args)) == "帳號類別錯誤"
    assert trader.sim.calls() == []


@pytest.mark.parametrize("call, message", [
    (lambda s: s.accounting.inventories(None),
     "argument 'account': 'NoneType' object cannot be converted to 'Account'"),
    (lambda s: s.accounting.query_settlement(s.login_account, 3),
     "argument 'range': 'int' object cannot be converted to 'str'"),
    (lambda s: s.accounting.query_settlement(s.login_account),
     "Accounting.query_settlement() missing 1 required positional argument: 'range'"),
    (lambda s: s.accounting.bank_remain(s.login_account, 1),
     "Accounting.bank_remain() takes 1 positional arguments but 2 were given"),
    (lambda s: s.stock.filled_history(s.login_account, 20240101),
     "argument 'start_date': 'int' object cannot be converted to 'str'"),
    (lambda s: s.stock.margin_quota(s.login_account),
     "Stock.margin_quota() missing 1 required positional argument: 'symbol'"),
    (lambda s: s.stock.daytrade_and_stock_info(s.login_account, symbol=b"2330"),
     "argument 'symbol': 'bytes' object cannot be converted to 'str'"),
])
def test_wrong_arguments_raise_before_anything_is_sent(trader: Any, call: Any, message: str) -> None:
    class Calls:
        accounting, stock, login_account = trader.sdk.accounting, trader.sdk.stock, trader.stock

    with pytest.raises(TypeError) as raised:
        call(Calls)
    assert str(raised.value) == message
    assert trader.sim.calls() == []


# --- what comes back -------------------------------------------------------------------------------

def test_inventories_rows(trader: Any) -> None:
    trader.sim.script("WktXBFTXAcc", inventory_reply(inventory_row(), inventory_row(fsno=3, symb="2317"),
                                                     inventory_row(fsno=99, curr="TWD", XBBACCFSS={})))
    stock_row, margin_row, undefined_row = succeeded(trader.sdk.accounting.inventories(trader.stock))
    assert [getattr(stock_row, n) for n in ("date", "account", "branch_no", "stock_no")] == \
        ["2023/10/13", "26", "6460", "2330"]
    assert [getattr(stock_row, n) for n in QTY_NAMES] == list(range(1, 10))
    assert [getattr(stock_row.odd, n) for n in QTY_NAMES] == list(range(10, 19))
    assert stock_row.odd is not stock_row.odd
    assert [getattr(margin_row.odd, n) for n in QTY_NAMES] == [0] * 9
    assert [getattr(undefined_row.odd, n) for n in QTY_NAMES] == [0] * 9
    assert [repr(r.order_type) for r in (stock_row, margin_row, undefined_row)] == \
        ["OrderType.Stock", "OrderType.Margin", "OrderType.UnDefined"]


@pytest.mark.parametrize("reply, message", [
    (inventory_reply(inventory_row(fscn=None)), PARSE.format("missing field `fscn`")),
    (inventory_reply(inventory_row(comp="6460")), PARSE.format('invalid type: string "6460", expected f64')),
    (inventory_reply(inventory_row(), inventory_row(fsda=2147483648)),
     PARSE.format("invalid value: integer `2147483648`, expected i32")),
    (inventory_reply(list(range(23))), PARSE.format("invalid type: sequence, expected struct InventoryInner")),
    (wire.ok_body(XBFTXACC={"XBBACCFSS": {"XBBACCFSS": {}}}), PARSE.format("invalid type: map, expected a sequence")),
    ([], "invalid length 0, expected struct InventoryResponse with 1 element"),
    ([1, 2], "invalid length 2, expected fewer elements in array"),
    (wire.error_body("系統忙碌"), "系統忙碌"),
])
def test_inventories_failures(trader: Any, reply: Any, message: str) -> None:
    trader.sim.script("WktXBFTXAcc", reply)
    assert failed(trader.sdk.accounting.inventories(trader.stock)) == message


@pytest.mark.parametrize("owner, method, args, oprn, reply", [
    ("accounting", "inventories", (), "WktXBFTXAcc", wire.ok_body()),
    ("accounting", "inventories", (), "WktXBFTXAcc", wire.ok_body(XBFTXACC={"XBBACCFSS": {}})),
    ("accounting", "inventories", (), "WktXBFTXAcc", inventory_reply()),
    ("accounting", "unrealized_gains_and_loses", (), "RepXBBASLDR", wire.ok_body(XBBASLDRS={"XBBASLDRS": []})),
    ("accounting", "unrealized_gains_and_loses", (), "RepXBBASLDR", unrealized_reply()),
    ("accounting", "realized_gains_and_loses", (), "RepXBBOPLDR", wire.ok_body(XBBOPACCS=None)),
    ("accounting", "realized_gains_and_loses", (), "RepXBBOPLDR", realized_reply()),
    ("accounting", "realized_gains_and_loses_summary", (), "RepXBBOPLDR", wire.ok_body()),
    ("stock", "filled_history", (), "GetXBFTXFIL", filled_reply()),
])
def test_lists_without_rows_are_empty(trader: Any, owner: str, method: str, args: tuple[Any, ...], oprn: str,
                                      reply: Any) -> None:
    trader.sim.script("RepXBIFSINS", DAYTRADE_1101)
    trader.sim.script(oprn, reply)
    assert succeeded(getattr(getattr(trader.sdk, owner), method)(trader.stock, *args)) == []


@pytest.mark.parametrize("rows, balance", [
    ([{**BANK_ROW, "curr": "USD", "dbor": 1}, {**BANK_ROW, "dbor": 100}, {**BANK_ROW, "dbor": 200}], 100),
    ([{**BANK_ROW, "curr": "twd"}, {**BANK_ROW, "curr": "TWD ", "dbor": 1}, BANK_ROW], 666666),
])
def test_bank_remain_takes_the_first_twd_row(trader: Any, rows: list[Any], balance: int) -> None:
    trader.sim.script("RepXBBASLDR", bank_reply(*rows))
    remain = succeeded(trader.sdk.accounting.bank_remain(trader.stock))
    assert (remain.branch_no, remain.account, remain.currency, remain.balance, remain.available_balance) == \
        ("6460", "26", "TWD", balance, 123456)


@pytest.mark.parametrize("reply, message", [
    (wire.ok_body(), "查無資料"),
    (bank_reply({**BANK_ROW, "curr": "twd"}), "查無資料"),
    (bank_reply(BANK_ROW, {k: v for k, v in BANK_ROW.items() if k != "dbpr"}), "missing field `dbpr`"),
    (bank_reply({**BANK_ROW, "dbor": 1.5}), "invalid type: floating point `1.5`, expected i64"),
    (bank_reply({"comp": 6460, "sett": "26", "dbor": 1, "dbpr": 1}), "missing field `curr`"),
    (bank_reply(list(BANK_ROW.values())), "invalid type: sequence, expected struct BankRemain"),
    (wire.ok_body(XBBASLDRS={"XBBASLDRS": [{"XBBASLDRS": {"XBBASLDRS": {}}}]}),
     "invalid type: map, expected a sequence"),
])
def test_bank_remain_failures(trader: Any, reply: Any, message: str) -> None:
    trader.sim.script("RepXBBASLDR", reply)
    assert failed(trader.sdk.accounting.bank_remain(trader.stock)) == message


@pytest.mark.parametrize("row", [UNREALIZED_ROW, UNREALIZED_ARRAY])
def test_unrealized_rows_in_both_forms(trader: Any, row: Any) -> None:
    trader.sim.script("RepXBBASLDR", unrealized_reply(row))
    [data] = succeeded(trader.sdk.accounting.unrealized_gains_and_loses(trader.stock))
    assert [getattr(data, n) for n in ("date", "account", "branch_no", "stock_no", "cost_price", "tradable_qty",
                                       "today_qty", "unrealized_profit", "unrealized_loss")] == \
        ["2023/09/20", "26", "6460", "2330", 540.0, 1000, 1000, 48650, 0]
    assert repr(data) == str(data) == (
        'UnrealizedData {\n    date: "2023/09/20",\n    branch_no: "6460",\n    account: "26",\n'
        '    stock_no: "2330",\n    buy_sell: Buy,\n    order_type: Stock,\n    cost_price: 540.0,\n'
        '    tradable_qty: 1000,\n    today_qty: 1000,\n    unrealized_profit: 48650,\n    unrealized_loss: 0,\n}')


@pytest.mark.parametrize("change, message", [
    ({"asvs": 1.5}, PARSE.format("invalid type: floating point `1.5`, expected i64")),
    ({"jodo30060": 3000000000}, PARSE.format("invalid value: integer `3000000000`, expected i32")),
])
def test_unrealized_failures(trader: Any, change: dict[str, Any], message: str) -> None:
    trader.sim.script("RepXBBASLDR", unrealized_reply(UNREALIZED_ROW, {**UNREALIZED_ROW, **change}))
    assert failed(trader.sdk.accounting.unrealized_gains_and_loses(trader.stock)) == message


def test_realized_rows_in_both_forms(trader: Any) -> None:
    trader.sim.script("RepXBIFSINS", DAYTRADE_1101)
    trader.sim.script("RepXBBOPLDR", realized_reply(REALIZED_ROW, REALIZED_ARRAY))
    first, second = succeeded(trader.sdk.accounting.realized_gains_and_loses(trader.stock))
    assert (first.filled_price, first.realized_profit, first.realized_loss) == (35.0, 1200, 0)
    assert (second.filled_qty, second.realized_profit, second.realized_loss) == (1000, 0, 203)
    assert repr(first) == (
        'Realized {\n    date: "20231011",\n    branch_no: "6460",\n    account: "26",\n    stock_no: "2330",\n'
        '    buy_sell: Sell,\n    filled_qty: 1000,\n    filled_price: 35.0,\n    order_type: Stock,\n'
        '    realized_profit: 1200,\n    realized_loss: 0,\n}')


@pytest.mark.parametrize("method", ["realized_gains_and_loses", "realized_gains_and_loses_summary"])
@pytest.mark.parametrize("reply, message", [
    (realized_reply({**REALIZED_ROW, "oppr": "35"}), PARSE.format('invalid type: string "35", expected f64')),
    (realized_reply({**REALIZED_ROW, "XBBOPAST": None}), PARSE.format("invalid type: null, expected a sequence")),
    ([], "invalid length 0, expected struct RealizedResponse with 1 element"),
])
def test_realized_failures(trader: Any, method: str, reply: Any, message: str) -> None:
    trader.sim.script("RepXBIFSINS", DAYTRADE_1101)
    trader.sim.script("RepXBBOPLDR", reply)
    assert failed(getattr(trader.sdk.accounting, method)(trader.stock)) == message


def test_realized_summary_groups_rows(trader: Any) -> None:
    def row(side: int, qty: int, price: float, profit: int, loss: int, kind: int = 0) -> dict[str, Any]:
        return {**REALIZED_ROW, "losh": side, "opsh": qty, "oppr": price, "astr": kind,
                "XBBOPAST": [{"jodo10060": profit, "joco10060": loss}]}

    trader.sim.script("RepXBIFSINS", DAYTRADE_1101)
    trader.sim.script("RepXBBOPLDR", realized_reply(row(1, 1000, 500.0, 300, 0), row(1, 2000, 503.0, 0, 100),
                                                    row(2, 0, 1, 0, 0), row(1, 5, 1, 1, 0, kind=10)))
    buys, sells, day_trades = succeeded(trader.sdk.accounting.realized_gains_and_loses_summary(trader.stock))
    assert repr(buys) == (
        'RealizedSummary {\n    start_date: "20231011",\n    end_date: "20231011",\n    branch_no: "6460",\n'
        '    account: "26",\n    stock_no: "2330",\n    buy_sell: Buy,\n    order_type: Stock,\n'
        '    filled_qty: 3000,\n    filled_avg_price: 502.0,\n    realized_profit_and_loss: 200,\n}')
    assert math.isnan(sells.filled_avg_price)
    assert (day_trades.filled_qty, day_trades.realized_profit_and_loss) == (5, 1)


def test_settlement_days(trader: Any) -> None:
    only_sell = {"date": "20240106", "XBBOPLDRS": {"XBBOPLDRS": [{"setd": "20240110", "dbor1": 500}]}}
    trader.sim.script("RepXBBOPLDR", settlement_reply(
        SETTLEMENT_DAY, only_sell, {"date": "20240107"}, {"date": "20240108", "XBBOPLDRS": "x"},
        ["20240109", {"XBBOPLDRS": [{"setd": "s", "cror1": 1.5}]}], ["20240110", [[["s"] + [None] * 9]]]))
    data = succeeded(trader.sdk.accounting.query_settlement(trader.stock, "0d"))
    assert (data.account.branch_no, data.account.account) == ("6460", "1234567")
    full, sell, *bare, array_form = data.details
    assert [full.buy_settlement, full.total_bs_value, full.total_fee, full.total_tax,
            full.total_settlement_amount, full.currency] == [-1001, 1500, 2, 1, -503, "TWD"]
    assert [sell.buy_value, sell.sell_value, sell.total_bs_value, sell.total_fee, sell.total_tax,
            sell.total_settlement_amount, sell.buy_settlement] == [None, 500, 500, 0, 0, 0, None]
    names = ["settlement_date", "buy_value", "buy_fee", "buy_settlement", "buy_tax", "sell_value", "sell_fee",
             "sell_settlement", "sell_tax", "total_bs_value", "total_fee", "total_tax", "total_settlement_amount",
             "currency"]
    for day in bare:
        assert [getattr(day, n) for n in names] == [None] * 14
    assert (array_form.date, array_form.settlement_date, array_form.total_fee) == ("20240110", "s", 0)


def test_settlement_printed_form(trader: Any) -> None:
    trader.sim.script("RepXBBOPLDR", settlement_reply({"date": "d1"}, ptid="26"))
    data = succeeded(trader.sdk.accounting.query_settlement(trader.stock, "3d"))
    assert repr(data) == str(data) == (
        'SettlementData {\n    account: AccountRes {\n        branch_no: "6460",\n        account: "26",\n    },\n'
        '    details: [\n        Settlement {\n            date: "d1",\n            settlement_date: None,\n'
        '            buy_value: None,\n            buy_fee: None,\n            buy_settlement: None,\n'
        '            buy_tax: None,\n            sell_value: None,\n            sell_fee: None,\n'
        '            sell_settlement: None,\n            sell_tax: None,\n            total_bs_value: None,\n'
        '            total_fee: None,\n            total_tax: None,\n            total_settlement_amount: None,\n'
        '            currency: None,\n        },\n    ],\n}')
    trader.sim.script("RepXBBOPLDR", settlement_reply())
    assert succeeded(trader.sdk.accounting.query_settlement(trader.stock, "3d")).details == []


@pytest.mark.parametrize("reply, message", [
    (wire.ok_body(), "查無資料"),
    (wire.ok_body(XBBOPACCS={"comp": 6460, "XBBOPACCS": []}), "查無資料"),
    (settlement_reply({"XBBOPLDRS": {}}), PARSE.format("missing field `date`")),
    (settlement_reply(ptid=26), PARSE.format("invalid type: integer `26`, expected a string")),
    ([None, 1], "invalid length 2, expected fewer elements in array"),
])
def test_settlement_failures(trader: Any, reply: Any, message: str) -> None:
    trader.sim.script("RepXBBOPLDR", reply)
    assert failed(trader.sdk.accounting.query_settlement(trader.stock, "0d")) == message


def test_maintenance(trader: Any) -> None:
    trader.sim.script("MTMXPXFIAST", wire.ok_body(XPXFIAST=MAINTENANCE))
    data = succeeded(trader.sdk.accounting.maintenance(trader.stock))
    assert repr(data) == str(data) == (
        'MaintenanceData {\n    date: "20231018",\n    branch_no: "6460",\n    account: "26",\n'
        '    maintenance_summary: MaintenanceSummary {\n        margin_value: 1051000,\n        shortsell_value: 0,\n'
        '        shortsell_margin: None,\n        collateral: None,\n        margin_loan_amt: 630000,\n'
        '        maintenance_ratio: 165.0,\n    },\n    maintenance_detail: [\n        MaintenanceDetail {\n'
        '            stock_no: "2330",\n            order_no: "A1",\n            order_type: Margin,\n'
        '            quantity: 1000,\n            price: 50,\n            cost_price: 48.8,\n'
        '            shortsell_margin: None,\n            collateral: 154300.5,\n            margin_loan_amt: None,\n'
        '            maintenance_ratio: None,\n            collateral_interest: None,\n'
        '            margin_interest: None,\n            shortsell_interest: None,\n        },\n'
        '        MaintenanceDetail {\n            stock_no: "2317",\n            order_no: "A2",\n'
        '            order_type: None,\n            quantity: None,\n            price: None,\n'
        '            cost_price: None,\n            shortsell_margin: None,\n            collateral: None,\n'
        '            margin_loan_amt: None,\n            maintenance_ratio: None,\n'
        '            collateral_interest: None,\n            margin_interest: None,\n'
        '            shortsell_interest: None,\n        },\n    ],\n}')
    assert data.maintenance_detail[0].price == 50.0


def test_maintenance_fallbacks(trader: Any) -> None:
    trader.sim.script("MTMXPXFIAST", wire.ok_body(XPXFIAST={"dbor": "1000"}))
    data = succeeded(trader.sdk.accounting.maintenance(trader.stock))
    assert (data.date, data.branch_no, data.account, data.maintenance_detail) == \
        (today(), trader.stock.branch_no, trader.stock.account, [])
    summary = data.maintenance_summary
    assert [summary.margin_value, summary.shortsell_value, summary.shortsell_margin, summary.collateral,
            summary.margin_loan_amt, summary.maintenance_ratio] == [0, 0, None, None, 0, 0.0]


@pytest.mark.parametrize("reply, message", [
    ([1, 2], "Empty response"),
    (wire.ok_body(), "查無資料"),
    (wire.ok_body(XPXFIAST={"XPXFSINSS": {"XPXFSINSS": [{"symb": "2330", "cixx": "A1"}]}}),
     PARSE.format("missing field `txtr`")),
    (wire.ok_body(XPXFIAST={"XPXFSINSS": {"XPXFSINSS": {}}}), PARSE.format("invalid type: map, expected a sequence")),
])
def test_maintenance_failures(trader: Any, reply: Any, message: str) -> None:
    trader.sim.script("MTMXPXFIAST", reply)
    assert failed(trader.sdk.accounting.maintenance(trader.stock)) == message


def test_margin_quota_and_day_trade_rows(trader: Any) -> None:
    trader.sim.script("RepXBIFSINS", gauge_reply(
        {"ggno": 1, "ggdd": "A", "ggso": 0},
        {"ggno": 3, "ggdd": "2023/10/20", "symb": "2330", "ggso": 1000, "ggsr": 900, "gglo": 2000, "gglr": 1900,
         "gglx": 60, "ggsx": 90},
        {"ggno": -1, "ggdd": "B", "ggso": 7, "ggsr": 6, "ggif": 1, "symb": "2330"},
        {"ggno": 3, "ggdd": "later"}))
    quota = succeeded(trader.sdk.stock.margin_quota(trader.stock, "2330"))
    assert repr(quota) == str(quota) == (
        'MarginShortQuota {\n    stock_no: "2330",\n    date: "2023/10/20",\n    shortsell_orig_quota: 1000,\n'
        '    shortsell_tradable_quota: 900,\n    margin_orig_quota: 2000,\n    margin_tradable_quota: 1900,\n'
        '    margin_ratio: 60,\n    short_ratio: 90,\n}')
    info = succeeded(trader.sdk.stock.daytrade_and_stock_info(trader.stock, "2330"))
    assert repr(info) == (
        'DayTradeStockInfo {\n    stock_no: None,\n    date: "A",\n    daytrade_orig_quota: 0,\n'
        '    daytrade_tradable_quota: 6,\n    precollect_single: None,\n    precollect_accumulate: None,\n'
        '    status: 1,\n}')


@pytest.mark.parametrize("rows, margin, day_trade", [
    ([], "無資料", "無資料"),
    ([{"ggno": 3, "ggdd": "d"}], None, "無資料"),
    ([{"ggno": 1, "ggdd": "d"}], "無資料", None),
    ([{"ggno": 3, "ggdd": "d"}, {"ggno": 3, "ggdd": 5}, {"ggno": 1, "ggdd": "d"}],
     "invalid type: integer `5`, expected a string", None),
    ([{"ggno": 3, "ggdd": "d"}, {"ggno": 1, "ggdd": "d", "ggif": 2147483648}], None,
     "invalid value: integer `2147483648`, expected i32"),
    ([{"ggno": 3, "ggdd": "d"}, {"ggdd": "d"}], "missing field `ggno`", "missing field `ggno`"),
])
def test_margin_quota_and_day_trade_failures(trader: Any, rows: list[Any], margin: Any, day_trade: Any) -> None:
    trader.sim.script("RepXBIFSINS", gauge_reply(*rows))
    for method, message in (("margin_quota", margin), ("daytrade_and_stock_info", day_trade)):
        result = getattr(trader.sdk.stock, method)(trader.stock, "2330")
        assert (result.message if not result.is_success else None) == message, method
    trader.sim.script("RepXBIFSINS", wire.ok_body())
    assert failed(trader.sdk.stock.margin_quota(trader.stock, "2330")) == "查無資料"
    trader.sim.script("RepXBIFSINS", wire.ok_body(XBIFSINSS={"XBIFSINSS": [{"XPIGAUGES": {"XPIGAUGES": "x"}}]}))
    assert failed(trader.sdk.stock.daytrade_and_stock_info(trader.stock, "2330")) == \
        'invalid type: string "x", expected a sequence'


@pytest.mark.parametrize("row", [FILL_ROW, FILL_ARRAY])
def test_filled_history_rows_in_both_forms(trader: Any, row: Any) -> None:
    trader.sim.script("GetXBFTXFIL", filled_reply(row))
    [fill] = succeeded(trader.sdk.stock.filled_history(trader.stock))
    assert (fill.branch_no, fill.order_no, fill.filled_avg_price, fill.filled_qty, fill.filled_price) == \
        ("6460", "A0001", 66.0, 1000, 66.5)
    if isinstance(row, list):
        assert (fill.seq_no, fill.user_def, repr(fill.order_type)) == (None, None, "OrderType.Margin")
    else:
        assert repr(fill) == (
            'FilledData {\n    date: "20240105",\n    branch_no: "6460",\n    account: "26",\n'
            '    order_no: "A0001",\n    stock_no: "2330",\n    buy_sell: Buy,\n    order_type: Stock,\n'
            '    seq_no: "00001",\n    filled_no: "F1",\n    filled_avg_price: 66.0,\n    filled_qty: 1000,\n'
            '    filled_price: 66.5,\n    filled_time: "090001",\n    user_def: "memo",\n}')


@pytest.mark.parametrize("reply, message", [
    (wire.ok_body(), "查無資料"),
    (wire.ok_body(XBFTXFILS=None), "查無資料"),
    (wire.ok_body(XBFTXFILS={}), "查無資料"),
    (filled_reply({**FILL_ROW, "comp": "6460"}), PARSE.format('invalid type: string "6460", expected f64')),
    (filled_reply({k: v for k, v in FILL_ROW.items() if k != "fxpr"}), PARSE.format("missing field `fxpr`")),
    (filled_reply({**FILL_ROW, "agsh": 2147483648}), PARSE.format("invalid value: integer `2147483648`, expected i32")),
    (wire.ok_body(XBFTXFILS={"XBFTXFILS": 5}), PARSE.format("invalid type: integer `5`, expected a sequence")),
    # A body that is not the fill reply is a broken reply, not an empty history.
    ([1, 2], PARSE.format("invalid length 2, expected fewer elements in array")),
])
def test_filled_history_failures(trader: Any, reply: Any, message: str) -> None:
    trader.sim.script("GetXBFTXFIL", reply)
    assert failed(trader.sdk.stock.filled_history(trader.stock)) == message


def test_inventory_and_bank_printed_forms(trader: Any) -> None:
    trader.sim.script("WktXBFTXAcc", inventory_reply(inventory_row()))
    [inventory] = succeeded(trader.sdk.accounting.inventories(trader.stock))
    quantities = "".join(f"    {n}: {v},\n" for v, n in enumerate(QTY_NAMES, 1))
    odd = "".join(f"        {n}: {v},\n" for v, n in enumerate(QTY_NAMES, 10))
    assert repr(inventory) == str(inventory) == (
        'Inventory {\n    date: "2023/10/13",\n    account: "26",\n    branch_no: "6460",\n    stock_no: "2330",\n'
        f'    order_type: Stock,\n{quantities}    odd: InventoryOdd {{\n{odd}    }},\n}}')
    assert repr(inventory.odd).startswith("<builtins.InventoryOdd object at ")
    trader.sim.script("RepXBBASLDR", bank_reply(BANK_ROW))
    remain = succeeded(trader.sdk.accounting.bank_remain(trader.stock))
    assert repr(remain) == str(remain) == (
        'BankRemain {\n    branch_no: "6460",\n    account: "26",\n    currency: "TWD",\n    balance: 666666,\n'
        '    available_balance: 123456,\n}')


# --- the classes -----------------------------------------------------------------------------------

def test_accounting_methods_and_docstrings(trader: Any) -> None:
    cls = type(trader.sdk.accounting)
    assert [n for n in vars(cls) if not n.startswith("__")] == [
        "unrealized_gains_and_loses", "realized_gains_and_loses", "realized_gains_and_loses_summary",
        "query_settlement", "maintenance", "inventories", "bank_remain"]
    assert cls.query_settlement.__text_signature__ == "($self, account, range)"
    assert cls.inventories.__text_signature__ == "($self, account)"
    assert cls.query_settlement.__doc__.startswith(
        "Check account\u2019s settlement amount\n\nArgs:\naccount ( Account ) : Ordering account\n"
        "range ( string ) : Time range , valid value `0d` and `3d`\n\nReturn:\n"
        "An object contains account settlement data\n\nFor example :\nResult {\n")
    assert cls.bank_remain.__doc__.startswith(
        "Query bank remains balance\n\nArgs:\naccount ( Account ) : Ordering account\n\nReturn:\n"
        "An object contains bank remains balance  data\n")


def test_stock_query_docstrings(trader: Any) -> None:
    cls = type(trader.sdk.stock)
    assert cls.filled_history.__text_signature__ == "($self, account, start_date=None, end_date=None)"
    assert cls.margin_quota.__text_signature__ == "($self, account, symbol)"
    assert cls.filled_history.__doc__.startswith(
        "Retrieve filled data in the record\n\nArgs:\naccount ( Account ) : Query specify account\n"
        "start_date ( string ) :  Query record start date\n"
        "end_date ( string )  ( optional ) : Query record end date ( if empty will fill in today automatically)\n"
        "\nReturn:\nA list contains one or more filled data objects\n")
    assert cls.margin_quota.__doc__.startswith(
        "Check available margin quota\n\nArgs:\naccount ( Account )  : Ordering account\n"
        "stock_no ( string ) : Query for stock ID\n\nReturn:\nAn object contains margin and shortsell quota\n")
    assert cls.daytrade_and_stock_info.__doc__.startswith(
        "Check available day trade quota and pre-collected information\n\n\nArgs:\n"
        "account ( Account )  : Ordering account\nstock_no ( string ) : Query for stock ID\n\nReturn::\n"
        "An object contains day trade quota and pre-collected information\n")


def test_record_attributes_are_read_only(trader: Any) -> None:
    trader.sim.script("RepXBBASLDR", bank_reply(BANK_ROW))
    remain = succeeded(trader.sdk.accounting.bank_remain(trader.stock))
    with pytest.raises(AttributeError):
        remain.balance = 1
    assert type(remain).__name__ == "BankRemain"


# --- log lines -------------------------------------------------------------------------------------

CLIENT_LINE = re.compile(r"^\[\S+ \S+ \S+ (?:ERROR|WARN|INFO|DEBUG|TRACE)\] (.*)$")
ELAPSED = re.compile(r"\]: \d+(?:\.\d+)?(?:s|ms|µs|ns)$")


def account_form(account: Any) -> str:
    return (f'Account {{ branch_no: "{account.branch_no}", account: "{account.account}", '
            f'account_type: "{account.account_type}", name: "{account.name}" }}')


def log_lines_of(trader: Any, call: Any) -> list[str]:
    """The messages of the log lines that `call` writes, elapsed times replaced by "<elapsed>"."""
    # The connector's own lines of each call are not the query's.
    return [ELAPSED.sub("]: <elapsed>", m) for _, _, m in logged_during(trader, call)
            if not m.startswith(("[method call] = ", "[ws response body]"))]


def test_log_lines(trader: Any) -> None:
    acc, stock, account = trader.sdk.accounting, trader.sdk.stock, trader.stock
    form, futopt_form = account_form(account), account_form(trader.futopt)
    trader.sim.script("RepXBIFSINS", DAYTRADE_1101)
    cases = [
        (lambda: acc.inventories(account), [f"[get inventories] account={form}", "[inventory_result]: <elapsed>"]),
        (lambda: acc.inventories(trader.futopt), [f"[get inventories] account={futopt_form}"]),
        (lambda: acc.bank_remain(account), [f"[bank remain] account={form}", "[bank remain]: <elapsed>"]),
        (lambda: acc.unrealized_gains_and_loses(account),
         [f"[unrealized gains and loses] account={form}", "[inventory_stock_detail_result]: <elapsed>"]),
        (lambda: acc.realized_gains_and_loses_summary(account),
         ["[daytrade_and_stock_info]", "[daytrade_and_stock_info]: <elapsed>",
          f"[realized gains and loses] account={form}",
          "[inventory_stock_detail_result]: <elapsed>"]),
        (lambda: acc.realized_gains_and_loses(trader.futopt), []),
        (lambda: acc.maintenance(account), [f"[maintenance] account={form}", "[maintenance]: <elapsed>"]),
        (lambda: acc.query_settlement(account, '3"d'), [f'[query_settlement] account={form}, range="3\\"d"']),
        (lambda: stock.filled_history(account, "2024/01/01"),
         [f'[filled] account={form}, date=Some("2024/01/01"), date1=None', "[dealt history] date=20240101"]),
        (lambda: stock.filled_history(account, end_date="x"), [f'[filled] account={form}, date=None, date1=Some("x")']),
        (lambda: stock.filled_history(account, end_date="2024/3/5"),
         [f'[filled] account={form}, date=None, date1=Some("2024/3/5")', f"[dealt history] date={today()}"]),
        (lambda: stock.margin_quota(account, "2330"), ["[margin_quota]", "[margin loan quota]: <elapsed>"]),
        (lambda: stock.margin_quota(trader.futopt, "2330"), []),
    ]
    for call, expected in cases:
        assert log_lines_of(trader, call) == expected


def test_a_query_waiting_for_its_reply_lets_other_threads_run(trader: Any) -> None:
    trader.sim.script("WktXBFTXAcc", none=True)
    results: list[Any] = []
    worker = threading.Thread(target=lambda: results.append(trader.sdk.accounting.inventories(trader.stock)))
    worker.start()
    # This thread gets here only while the waiting query has let go of the interpreter.
    trader.sim.wait_calls("WktXBFTXAcc", 1)
    trader.sim.drop()
    worker.join(60)
    assert failed(results[0]) == "Unable to make method calls because underlying connection is closed"


def test_a_session_not_logged_in_is_refused_after_the_account_kind(trader: Any) -> None:
    import vemar_lyx

    sdk = vemar_lyx.CoreSDK(url=trader.sim.url)
    try:
        trader.sim.clear()
        for owner, method, args in ALL_QUERIES:
            call = getattr(getattr(sdk, owner), method)
            assert failed(call(trader.stock, *args)) == "Not Login Error", method
            assert failed(call(trader.futopt, *args)) == "帳號類別錯誤", method
        assert trader.sim.calls() == []
    finally:
        sdk.logout()
