"""Futures and options queries through `Futopt`: today's orders, the order and fill history and the
margin estimate of an order, from the exact request text to the records read from each form of reply, with the
errors of arguments, accounts, dates and unreadable replies."""

from __future__ import annotations

import json
from datetime import datetime, timedelta, timezone

import pytest

import trading
import vemar_lyx
from sim import wire
from vemar_lyx import BSAction, FutOptMarketType, FutOptOrderType, FutOptPriceType, TimeInForce

pytestmark = pytest.mark.timeout(120)

UTC8 = timezone(timedelta(hours=8))
ACCOUNT_KEYS = {"_json": 1, "clerk": "32800", "comp": "9801", "domn": "2", "sbdm": "0", "sett": "1234567"}
ALL_MARKETS = [1, 2, 31, 32]
PARSE_ERROR = "回傳格式解析失敗: 原因 {} 請洽所屬營業員"

ORDER_KEYS = ["_oxtp", "domn", "date", "lino", "sess", "txse", "comp", "sett", "comm", "asty", "mark", "symb", "txun",
              "curr", "exdt", "stpr", "capu", "losh", "sesy", "seed", "sesp", "secp", "sels", "txpt", "txpr", "txvp",
              "txsh", "txvs", "txcn", "txtr", "txst", "ttst", "txex", "txem", "txtm", "ttov", "ttor", "ttpt", "clor",
              "tttm", "ttec", "txec", "ttck", "XBFTXSTTS"]
ORDER = {
    "domn": 2, "date": "20240105", "lino": 2, "txse": "00001", "comp": 9801, "sett": "1234567", "comm": "x0001",
    "asty": 1, "mark": "TAIMEX", "symb": "TXO", "txun": 1, "curr": "TWD", "exdt": 202401, "stpr": 180005, "capu": 1,
    "losh": 1, "txpt": 0, "txpr": 120.5, "txvp": 120.5, "txsh": 2, "txvs": 1, "txcn": 0, "txtr": 0, "txst": 10,
    "ttst": 14, "txex": 1, "txem": 6025.0, "txtm": "093000123", "ttov": 2, "ttor": 120.5, "ttpt": 0, "clor": "備註",
    "tttm": "093500000", "txec": "",
    "XBFTXSTTS": {"XBFTXSTTS": [{"tttp": 50, "tttm": "093100000", "ttov": 4, "ttor": 1000.0, "ttra": 600.0,
                                 "ttck": "9090", "ttst": 30}]},
}
ORDER_ARRAY = [ORDER.get(key) for key in ORDER_KEYS[:-1]] + [[[[50, "093100000", 4, None, 1000.0, 600.0, "9090", 30,
                                                                 None]]]]
ORDER_TEXT = """FutOptOrderResult {
    function_type: None,
    date: "20240105",
    seq_no: "00001",
    branch_no: "9801",
    account: "1234567",
    order_no: "x0001",
    asset_type: 1,
    market: "TAIMEX",
    market_type: Option,
    symbol: "TXO",
    unit: 1,
    currency: "TWD",
    expiry_date: "202401",
    strike_price: 18000.5,
    call_put: Call,
    buy_sell: Buy,
    symbol_leg2: None,
    expiry_date_leg2: None,
    strike_price_leg2: None,
    call_put_leg2: None,
    buy_sell_leg2: None,
    price_type: Limit,
    price: 120.5,
    after_price: 120.5,
    lot: 2,
    after_lot: 1,
    time_in_force: ROD,
    order_type: New,
    status: 4,
    is_pre_order: false,
    after_price_type: Limit,
    filled_lot: 1,
    filled_money: 6025,
    before_lot: 2,
    before_price: 120.5,
    user_def: "備註",
    last_time: "093500000",
    details: [
        FutOptOrderDetail {
            function_type: 50,
            modified_time: "093100000",
            before_lot: 4,
            after_lot: None,
            before_price: 250,
            after_price: 600,
            filled_money: 600,
            error_message: "交易所穩定價格機制啟動，剩餘口數已取消",
            status: 30,
            err_msg: None,
        },
    ],
    error_message: "",
}"""
MINIMAL_ORDER = {"domn": 2, "date": "20240105", "txse": "00002", "comp": 9801, "sett": "1234567"}

FILL = {"date": "20240105", "comp": 9801, "sett": "1234567", "comm": "x0001", "symb": "TXO", "losh": 2, "txtr": 1,
        "txse": "00001", "clor": None, "fxse": "F0001", "agpr": 20890, "agsh": 1, "fxpr": 20890.5,
        "fxtm": "093000123", "exdt": 202401, "stpr": 180005, "capu": 2, "sesy": None}
FILL_ARRAY = ["20240105", 9801, "1234567", "x0001", "TXO", 2, 1, "00001", None, "F0001", 20890, 1, 20890.5,
              "093000123", 202401, 180005, 2, None]
FILL_TEXT = """FutOptFilledData {
    date: "20240105",
    branch_no: "9801",
    account: "1234567",
    order_no: "x0001",
    symbol: "TXO",
    buy_sell: Sell,
    order_type: Close,
    seq_no: "00001",
    user_def: None,
    filled_no: "F0001",
    filled_avg_price: 20890.0,
    filled_lot: 1,
    filled_price: 20890.5,
    filled_time: "093000123",
    expiry_date: "202401",
    strike_price: 18000.5,
    call_put: Put,
    symbol_leg2: None,
    expiry_date_leg2: None,
    strike_price_leg2: None,
    call_put_leg2: None,
    buy_sell_leg2: None,
}"""


def request_text(call, body):
    """The whole text a query call must have been: its header (with the call id it got) and body."""
    header = {"_intf": "ICPXBF", "_oprn": call.oprn, "_requestID": call.call_id}
    return wire.dumps(header) + json.dumps(body, ensure_ascii=False, separators=(",", ":"), sort_keys=True)


def dates_around(call_query, shift_hours=8):
    """Runs the query and gives the dates at UTC+`shift_hours` before and after it, with its result."""
    zone = timezone(timedelta(hours=shift_hours))
    before = datetime.now(zone).strftime("%Y%m%d")
    result = call_query()
    after = datetime.now(zone).strftime("%Y%m%d")
    return {before, after}, result


def orders_reply(rows):
    return wire.ok_body(XBFTXORDS={"XBFTXORDS": rows})


def fills_reply(rows):
    return wire.ok_body(XBFTXFILS={"XBFTXFILS": rows})


# -- request texts ------------------------------------------------------------------------------------

@pytest.mark.parametrize(
    "method, args, members, night",
    [
        ("get_order_results", (), {"lino": ALL_MARKETS}, False),
        ("get_order_results", (None,), {"lino": ALL_MARKETS}, False),
        ("get_order_results", (FutOptMarketType.Option,), {"lino": "2"}, False),
        ("get_order_results", (FutOptMarketType.Future,), {"lino": "1"}, False),
        ("get_order_results", (FutOptMarketType.FutureNight,), {"lino": "31"}, True),
        ("get_order_results_detail", (), {"lino": ALL_MARKETS, "_verb": "1"}, False),
        ("get_order_results_detail", (FutOptMarketType.OptionNight,), {"lino": "32", "_verb": "1"}, True),
    ],
)
def test_today_request_text(trader, method, args, members, night):
    trader.sim.script("GetXBFTXOrd", orders_reply([]))
    # A night market before 05:00 at UTC+8 asks for the day before: the date at UTC+3.
    dates, result = dates_around(lambda: getattr(trader.sdk.futopt, method)(trader.futopt, *args),
                                 3 if night else 8)
    assert (result.is_success, result.message, result.data) == (True, None, [])
    [call] = trader.sim.calls("GetXBFTXOrd")
    date = call.body["date"]
    assert date in dates
    assert call.text == request_text(call, {**ACCOUNT_KEYS, "_zero": 0, "date": date, **members})


@pytest.mark.parametrize(
    "args, members",
    [
        (("2024/01/01", "20240131"), {"date": "20240101", "date1": "20240131", "lino": ALL_MARKETS}),
        (("20240105", "2024/1/9", FutOptMarketType.OptionNight), {"date": "20240105", "date1": "20240109",
                                                                    "lino": "32"}),
        (("20240131", "20240101", None), {"date": "20240131", "date1": "20240101", "lino": ALL_MARKETS}),
    ],
)
def test_order_history_request_text(trader, args, members):
    trader.sim.script("GetXBFTXOrd", orders_reply([]))
    result = trader.sdk.futopt.order_history(trader.futopt, *args)
    assert (result.is_success, result.message, result.data) == (True, None, [])
    [call] = trader.sim.calls("GetXBFTXOrd")
    assert call.text == request_text(call, {**ACCOUNT_KEYS, "_zero": 0, "_verb": "1", **members})


@pytest.mark.parametrize(
    "args, members",
    [
        ((FutOptMarketType.Future, "20240101"), {"lino": "1", "date": "20240101"}),
        ((FutOptMarketType.Option, "20240101", None), {"lino": "2", "date": "20240101"}),
        ((FutOptMarketType.OptionNight, "2024/01/01", "2024/01/31"),
         {"lino": "32", "date": "20240101", "date1": "20240131"}),
    ],
)
def test_filled_history_request_text(trader, args, members):
    trader.sim.script("GetXBFTXFIL", fills_reply([]))
    result = trader.sdk.futopt.filled_history(trader.futopt, *args)
    assert (result.is_success, result.message, result.data) == (True, None, [])
    [call] = trader.sim.calls("GetXBFTXFIL")
    assert call.text == request_text(call, {**ACCOUNT_KEYS, "_zero": 0, **members})


# -- replies ------------------------------------------------------------------------------------------

ORDER_QUERIES = [
    ("get_order_results", ()),
    ("get_order_results_detail", (FutOptMarketType.Option,)),
    ("order_history", ("20240101", "20240105")),
]


@pytest.mark.parametrize("method, args", ORDER_QUERIES)
@pytest.mark.parametrize("row", [ORDER, ORDER_ARRAY], ids=["object", "array"])
def test_order_rows_in_both_forms(trader, method, args, row):
    trader.sim.script("GetXBFTXOrd", orders_reply([row, MINIMAL_ORDER]))
    result = getattr(trader.sdk.futopt, method)(trader.futopt, *args)
    assert (result.is_success, result.message) == (True, None)
    first, second = result.data
    assert type(first).__name__ == "FutOptOrderResult"
    assert str(first) == repr(first) == ORDER_TEXT
    assert (second.seq_no, second.market_type, second.details, second.last_time) == (
        "00002", FutOptMarketType.UnDefined, None, "")


@pytest.mark.parametrize("method, args", ORDER_QUERIES)
@pytest.mark.parametrize(
    "body, message",
    [
        (wire.ok_body(), "查無資料"),
        (wire.ok_body(XBFTXORDS={}), "查無資料"),
        (orders_reply({}), PARSE_ERROR.format("invalid type: map, expected a sequence")),
        (orders_reply(None), PARSE_ERROR.format("invalid type: null, expected a sequence")),
        (orders_reply([MINIMAL_ORDER, {"date": "20240105"}]), PARSE_ERROR.format("missing field `domn`")),
        (orders_reply([ORDER_ARRAY[:10]]),
         PARSE_ERROR.format("invalid length 10, expected struct FutOptOrderResultHidden with 44 elements")),
        (orders_reply([{**MINIMAL_ORDER, "comp": "9801"}]),
         PARSE_ERROR.format('invalid type: string "9801", expected f64')),
        (wire.error_body("查詢失敗"), "查詢失敗"),
    ],
)
def test_order_reply_failures(trader, method, args, body, message):
    trader.sim.script("GetXBFTXOrd", body)
    result = getattr(trader.sdk.futopt, method)(trader.futopt, *args)
    assert (result.is_success, result.message, result.data) == (False, message, None)


@pytest.mark.parametrize("row", [FILL, FILL_ARRAY], ids=["object", "array"])
def test_fill_rows_in_both_forms(trader, row):
    trader.sim.script("GetXBFTXFIL", fills_reply([row, row]))
    result = trader.sdk.futopt.filled_history(trader.futopt, FutOptMarketType.Option, "20240105")
    assert (result.is_success, result.message) == (True, None)
    assert [type(fill).__name__ for fill in result.data] == ["FutOptFilledData"] * 2
    assert [str(fill) for fill in result.data] == [FILL_TEXT] * 2
    assert repr(result.data[0]) == FILL_TEXT


@pytest.mark.parametrize(
    "body, message",
    [
        (wire.ok_body(), "查無資料"),
        (wire.ok_body(XBFTXFILS=None), "查無資料"),
        (wire.ok_body(XBFTXFILS={}), "查無資料"),
        (wire.ok_body(XBFTXFILS=5), "查無資料"),
        (fills_reply({}), PARSE_ERROR.format("invalid type: map, expected a sequence")),
        (fills_reply([FILL, {**FILL, "capu": 3}]), PARSE_ERROR.format("3 parse CallPut to Enum error")),
        (fills_reply([FILL_ARRAY[:17]]),
         PARSE_ERROR.format("invalid length 17, expected struct FutOptFilledData with 22 elements")),
        (fills_reply([{**FILL, "comp": "9801"}]), PARSE_ERROR.format('invalid type: string "9801", expected f64')),
        # A body that is not the fill reply at all is a broken reply, not an empty history.
        ('"x"', PARSE_ERROR.format('invalid type: string "x", expected struct FilledDataResponse')),
        ("[]", PARSE_ERROR.format("invalid length 0, expected struct FilledDataResponse with 1 element")),
        (wire.error_body("查詢失敗"), "查詢失敗"),
    ],
)
def test_fill_reply_failures(trader, body, message):
    trader.sim.script("GetXBFTXFIL", body)
    result = trader.sdk.futopt.filled_history(trader.futopt, FutOptMarketType.Future, "20240105", "20240106")
    assert (result.is_success, result.message, result.data) == (False, message, None)


def test_fill_reply_in_array_form(trader):
    trader.sim.script("GetXBFTXFIL", "[" + wire.dumps({"XBFTXFILS": [FILL_ARRAY]}) + "]")
    result = trader.sdk.futopt.filled_history(trader.futopt, FutOptMarketType.Future, "20240105")
    assert [str(fill) for fill in result.data] == [FILL_TEXT]


# -- refusals before anything is sent ------------------------------------------------------------------

ACCOUNT_CALLS = [
    ("get_order_results", ()),
    ("get_order_results_detail", ()),
    ("order_history", ("20240101", "20240105")),
    ("filled_history", (FutOptMarketType.Future, "20240101")),
]


@pytest.mark.parametrize("method, args", ACCOUNT_CALLS)
def test_stock_account_is_refused(trader, method, args):
    result = getattr(trader.sdk.futopt, method)(trader.stock, *args)
    assert (result.is_success, result.message, result.data) == (False, "帳號類別錯誤", None)
    assert trader.sim.calls() == []


@pytest.mark.parametrize(
    "method, args, message",
    [
        ("order_history", ("20240101", ""), "日期格式錯誤"),
        ("order_history", ("2024-01-01", "20240105"), "日期格式錯誤"),
        ("order_history", ("20240101", "20240201"), "Maximum query period is 30 days. Please adjust the parameters."),
        ("filled_history", (FutOptMarketType.Future, "20240230"), "日期格式錯誤"),
        ("filled_history", (FutOptMarketType.Future, "20240101", "x"), "日期格式錯誤"),
        ("filled_history", (FutOptMarketType.Future, "2024/01/01", "2024/02/01"),
         "Maximum query period is 30 days. Please adjust the parameters."),
    ],
)
def test_date_errors(trader, method, args, message):
    result = getattr(trader.sdk.futopt, method)(trader.futopt, *args)
    assert (result.is_success, result.message, result.data) == (False, message, None)
    assert trader.sim.calls() == []


ACC = object()  # stands for the futures and options account in the argument tables


@pytest.mark.parametrize(
    "method, args, kwargs, message",
    [
        ("get_order_results", (None,), {}, "argument 'account': 'NoneType' object cannot be converted to 'Account'"),
        ("get_order_results", ("A", 1), {}, "argument 'account': 'str' object cannot be converted to 'Account'"),
        ("get_order_results_detail", (ACC,), {"market_type": 1},
         "argument 'market_type': 'int' object cannot be converted to 'FutOptMarketType'"),
        ("order_history", (ACC, "20240101", None), {},
         "argument 'end_date': 'NoneType' object cannot be converted to 'str'"),
        ("order_history", (ACC, 20240101, "20240105"), {},
         "argument 'start_date': 'int' object cannot be converted to 'str'"),
        ("order_history", (ACC, "20240101", "20240105", vemar_lyx.BSAction.Buy), {},
         "argument 'market_type': 'BSAction' object cannot be converted to 'FutOptMarketType'"),
        ("filled_history", (ACC, None, "20240101"), {},
         "argument 'market_type': 'NoneType' object cannot be converted to 'FutOptMarketType'"),
        ("filled_history", (ACC, FutOptMarketType.Future, "20240101", 20240105), {},
         "argument 'end_date': 'int' object cannot be converted to 'str'"),
        ("filled_history", (ACC, FutOptMarketType.Future), {},
         "Futopt.filled_history() missing 1 required positional argument: 'start_date'"),
        ("get_order_results", (ACC, None, None), {},
         "Futopt.get_order_results() takes from 1 to 2 positional arguments but 3 were given"),
        ("order_history", (ACC, "20240101"), {"start_date": "20240101"},
         "Futopt.order_history() got multiple values for argument 'start_date'"),
    ],
)
def test_argument_errors(trader, method, args, kwargs, message):
    args = tuple(trader.futopt if arg is ACC else arg for arg in args)
    with pytest.raises(TypeError) as caught:
        getattr(trader.sdk.futopt, method)(*args, **kwargs)
    assert str(caught.value) == message
    assert trader.sim.calls() == []


def test_queries_before_login(trader):
    sdk = vemar_lyx.CoreSDK(url=trader.sim.url)
    try:
        order = futopt_order(FutOptMarketType.Future, f"TXFF{DIGIT}", price="1")
        for method, args in ACCOUNT_CALLS + [("query_estimate_margin", (order,))]:
            result = getattr(sdk.futopt, method)(trader.futopt, *args)
            assert (result.is_success, result.message, result.data) == (False, "Not Login Error", None)
    finally:
        sdk.logout()


# -- the class's methods --------------------------------------------------------------------------------

@pytest.mark.parametrize(
    "method, signature, head",
    [
        ("get_order_results", "($self, account, market_type=None)",
         "Get today's all orders; active, canceled, or filled.\n\nArgs:\n"
         "  account (Account): The account want to query\n"
         "  market_type (FutOptMarketType): The market type want to query\n\n"
         "Returns:\n  A list contains one or more result objects\n"),
        ("get_order_results_detail", "($self, account, market_type=None)",
         "Get today\u2019s all orders; active, canceled, or filled (include order process).\n\nArgs:\n"
         "  account (Account): The account want to query\n"
         "  market_type (FutOptMarketType): The market type want to query\n\n"
         "Returns:\n  A list contains one or more result objects\n"),
        ("order_history", "($self, account, start_date, end_date, market_type=None)",
         "Retrieve order in the record\n\nArgs:\n"
         "  account (Account): Ordering account\n"
         "  start_date (str): Query record start date\n"
         "  end_date (str): Query record end date (if empty will fill in today automatically)\n"
         "  market_type (FutOptMarketType, optional): Query record market type\n\n"
         "Returns:\n  A list contains one or more result objects\n"),
        ("filled_history", "($self, account, market_type, start_date, end_date=None)",
         "Retrieve filled data in the record\n\nArgs:\n"
         "  account (Account): Query specify account\n"
         "  market_type (FutOptMarketType): Query record market type\n"
         "  start_date (str): Query record start date\n"
         "  end_date (str, optional): Query record end date (if empty will fill in today automatically)\n\n"
         "Returns:\n  A list contains one or more filled data objects\n"),
    ],
)
def test_method_documentation(trader, method, signature, head):
    function = getattr(type(trader.sdk.futopt), method)
    assert function.__text_signature__ == signature
    assert function.__doc__.startswith(head + "\nFor example:\n")


# -- the margin estimate ---------------------------------------------------------------------------------

YEAR = datetime.now().year  # order symbols name their year on the local calendar
DIGIT = str(YEAR % 10)
PRODUCTS = {
    "1": [{"txsy": "TXF", "symb": "FITX", "type": 1}],
    "2": [{"txsy": "TXO", "symb": "TXO", "sptp": 1, "orsy": "", "type": 2}],
}
MARGIN = {"date": "20240105", "curr": "TWD", "joco500": 1500, "jodo500": 300.5}


def margin_reply(inner=MARGIN):
    return wire.ok_body(XBFTXACC=inner)


@pytest.fixture
def mapped(trader):
    """The trader logged in again after product lists were scripted, so its symbol maps hold them."""
    for lino, rows in PRODUCTS.items():
        trader.sim.script("GetNFOMacomExt", wire.ok_body(NFOMACOMS={"NFOMACOMS": rows}), match={"lino": lino})
    trader.sim.script_login(trading.PID)
    assert trader.sdk.login(trading.PID, "pw", trader.cert.path, trader.cert.password).is_success
    trader.sim.clear()
    return trader


def futopt_order(market_type, symbol, *, price_type=FutOptPriceType.Limit, buy_sell=BSAction.Buy, **options):
    return vemar_lyx.FutOptOrder(market_type, price_type, TimeInForce.ROD, FutOptOrderType.New, buy_sell, symbol,
                                 **options)


@pytest.mark.parametrize(
    "order, members",
    [
        (lambda: futopt_order(FutOptMarketType.FutureNight, f"TXFF{DIGIT}", lot=2, price="17500",
                              user_def="a user text longer than ten bytes"),
         {"lino": "1", "losh": "1", "symb": "FITX", "exdt": f"{YEAR}06", "txsh": 2}),
        (lambda: futopt_order(FutOptMarketType.Future, f"TXFA{DIGIT}", price_type=FutOptPriceType.Market,
                              buy_sell=BSAction.Sell, buy_sell2=BSAction.Buy, symbol2=f"TXFB{DIGIT}"),
         {"lino": "1", "losh": "2", "symb": "FITX", "exdt": f"{YEAR}01", "txsh": None, "sesy": "FITX",
          "seed": f"{YEAR}02", "sels": "1"}),
        (lambda: futopt_order(FutOptMarketType.OptionNight, f"TXO18000R{DIGIT}", lot=1, price="52.5",
                              buy_sell2=BSAction.Sell, symbol2=f"TXO18100F{DIGIT}"),
         {"lino": "2", "losh": "1", "symb": "TXO", "exdt": f"{YEAR}06", "txsh": 1, "capu": "2", "stpr": "180000",
          "sesy": "TXO", "secp": "1", "sesp": "181000", "seed": f"{YEAR}06", "sels": "2"}),
    ],
)
def test_estimate_margin_request_and_result(mapped, order, members):
    mapped.sim.script("WktXBFTXAcc", margin_reply())
    result = mapped.sdk.futopt.query_estimate_margin(mapped.futopt, order())
    assert (result.is_success, result.message) == (True, None)
    assert type(result.data).__name__ == "EstimateMargin"
    assert str(result.data) == repr(result.data) == (
        'EstimateMargin {\n    date: "20240105",\n    currency: "TWD",\n    estimate_margin: 1199.5,\n}')
    assert (result.data.date, result.data.currency, result.data.estimate_margin) == ("20240105", "TWD", 1199.5)
    [call] = mapped.sim.calls("WktXBFTXAcc")
    assert call.text == request_text(call, {**ACCOUNT_KEYS, "_oxtp": "600", "mark": "TAIMEX", **members})


@pytest.mark.parametrize(
    "inner, outcome",
    [
        ({"date": "20240105", "curr": "TWD", "joco500": 1500}, 1500.0),
        ({"date": "20240105", "curr": "TWD"}, 0.0),
        ({"date": "20240105", "curr": "TWD", "jodo500": 300}, -300.0),
        (["20240105", "TWD", 2000, 500], 1500.0),
    ],
)
def test_estimate_margin_amounts(mapped, inner, outcome):
    mapped.sim.script("WktXBFTXAcc", margin_reply(inner))
    result = mapped.sdk.futopt.query_estimate_margin(mapped.futopt, futopt_order(FutOptMarketType.Future,
                                                                                 f"TXFF{DIGIT}", price="1"))
    assert (result.is_success, result.message, result.data.estimate_margin) == (True, None, outcome)


@pytest.mark.parametrize(
    "body, message",
    [
        (wire.ok_body(), "查無資料"),
        (margin_reply({"date": "20240105", "joco500": 1500}), "missing field `curr`"),
        (margin_reply({"date": "20240105", "curr": "TWD", "joco500": "1500"}),
         'invalid type: string "1500", expected f64'),
        (margin_reply(None), "invalid type: null, expected struct EstimateMarginInner"),
        (wire.error_body("保證金試算失敗"), "保證金試算失敗"),
    ],
)
def test_estimate_margin_reply_failures(mapped, body, message):
    mapped.sim.script("WktXBFTXAcc", body)
    result = mapped.sdk.futopt.query_estimate_margin(mapped.futopt, futopt_order(FutOptMarketType.Future,
                                                                                 f"TXFF{DIGIT}", price="1"))
    assert (result.is_success, result.message, result.data) == (False, message, None)


@pytest.mark.parametrize(
    "order, message",
    [
        (lambda: futopt_order(FutOptMarketType.Future, "", price="1"),
         "Symbol should not be null and empty. Please recheck the symbol input."),
        (lambda: futopt_order(FutOptMarketType.Future, f"TXFF{DIGIT}"), "Must Provide Price"),
        (lambda: futopt_order(FutOptMarketType.Future, f"TXFF{DIGIT}", price="1", lot=0),
         "Quantity must >= 1, input is 0"),
        (lambda: futopt_order(FutOptMarketType.Future, f"MXFF{DIGIT}", price="1"), "Symbol Name error"),
        (lambda: futopt_order(FutOptMarketType.Option, f"TEO18000F{DIGIT}", price="1"), "Symbol Name error"),
        (lambda: futopt_order(FutOptMarketType.Future, f"TXFM{DIGIT}", price="1"), "Symbol month part error"),
    ],
)
def test_estimate_margin_refusals(mapped, order, message):
    result = mapped.sdk.futopt.query_estimate_margin(mapped.futopt, order())
    assert (result.is_success, result.message, result.data) == (False, message, None)
    assert mapped.sim.calls() == []


def test_estimate_margin_account_kind_and_arguments(trader):
    order = futopt_order(FutOptMarketType.Future, f"TXFF{DIGIT}", price="1")
    result = trader.sdk.futopt.query_estimate_margin(trader.stock, order)
    assert (result.is_success, result.message, result.data) == (False, "帳號類別錯誤", None)
    with pytest.raises(TypeError) as caught:
        trader.sdk.futopt.query_estimate_margin(trader.futopt, None)
    assert str(caught.value) == "argument 'order': 'NoneType' object cannot be converted to 'FutOptOrder'"
    assert trader.sim.calls() == []
    function = type(trader.sdk.futopt).query_estimate_margin
    assert function.__text_signature__ == "($self, account, order)"
    assert function.__doc__.startswith(
        "Query symbol require margin\n\nArgs:\n  account (Account): Query specify account\n"
        "  order_object (OrderObject): Query record market type\n\nReturns:\n"
        "  An object contains estimate margin data\n\nFor example:\n")


# -- log lines ---------------------------------------------------------------------------------------------

ACCOUNT_FORM = 'Account { branch_no: "9801", account: "1234567", account_type: "futopt", name: "測試期權" }'
STOCK_FORM = 'Account { branch_no: "6460", account: "26", account_type: "stock", name: "測試股票" }'
RESULT_TARGET = "sdk_core::vemar::vemar_sdk::futopt::futopt_result"
BATCH = {"_oxtp": 100, "date": "20250601", "comp": 9801, "sett": "1234567", "txse": "B0001"}


def futopt_records(records):
    return [r for r in records if r[1] == "client" or r[1].startswith("sdk_core::vemar::vemar_sdk::futopt")]


@pytest.mark.parametrize("code, reply, call, expected", [
    ("GetXBFTXOrd", orders_reply([]), lambda t: t.sdk.futopt.get_order_results(t.futopt),
     [("INFO", "client", f"[get_order_results] account={ACCOUNT_FORM}"), ("INFO", "client", "[order_result]: ")]),
    ("GetXBFTXOrd", orders_reply([]), lambda t: t.sdk.futopt.get_order_results_detail(t.futopt),
     [("INFO", "client", f"[get_order_results_detail] account={ACCOUNT_FORM}"),
      ("INFO", "client", "[order_result]: ")]),
    ("GetXBFTXOrd", orders_reply([]), lambda t: t.sdk.futopt.order_history(t.futopt, "20240101", "20240102"),
     [("INFO", "client", f"[order_history] account={ACCOUNT_FORM}"), ("INFO", "client", "[order_history]: ")]),
    # A refused account or date is logged by the first line alone.
    ("GetXBFTXOrd", orders_reply([]), lambda t: t.sdk.futopt.get_order_results(t.stock),
     [("INFO", "client", f"[get_order_results] account={STOCK_FORM}")]),
    ("GetXBFTXOrd", orders_reply([]), lambda t: t.sdk.futopt.order_history(t.futopt, "20240101", "20240301"),
     [("INFO", "client", f"[order_history] account={ACCOUNT_FORM}")]),
    ("GetXBFTXFIL", fills_reply([]), lambda t: t.sdk.futopt.filled_history(t.futopt, FutOptMarketType.Future,
                                                                            "20240101"),
     [("DEBUG", RESULT_TARGET, "[get_filled]"), ("INFO", "client", "[get filled]: ")]),
    # The round trip is logged whether the call succeeded or not.
    ("GetXBFTXFIL", wire.error_body("查詢失敗"),
     lambda t: t.sdk.futopt.filled_history(t.futopt, FutOptMarketType.Future, "20240101"),
     [("DEBUG", RESULT_TARGET, "[get_filled]"), ("INFO", "client", "[get filled]: ")]),
    ("BatXBFTXOrd", orders_reply([]), lambda t: t.sdk.futopt.batch_order_lists(t.futopt),
     [("INFO", "client", f"[batch order list] account={ACCOUNT_FORM}"), ("INFO", "client", "[batch_order_list]: ")]),
    ("BatXBFTXOrd", orders_reply([]), lambda t: t.sdk.futopt.batch_order_lists(t.stock),
     [("INFO", "client", f"[batch order list] account={STOCK_FORM}")]),
    ("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [BATCH]}),
     lambda t: t.sdk.futopt.batch_order_detail(t.futopt, t.sdk.futopt.batch_order_lists(t.futopt).data[0]),
     [("INFO", "client", f"[batch order list] account={ACCOUNT_FORM}"), ("INFO", "client", "[batch_order_list]: "),
      ("INFO", "client", f"[batch order detail] account={ACCOUNT_FORM}"),
      ("INFO", "client", "[batch_order_result]: ")]),
])
def test_query_log_lines(trader, code, reply, call, expected):
    trader.sim.script(code, reply)
    records = futopt_records(trading.logged_during(trader, lambda: call(trader)))
    assert trading.matches(records, expected), records


def test_estimate_margin_log_lines(mapped):
    mapped.sim.script("WktXBFTXAcc", margin_reply())
    order = futopt_order(FutOptMarketType.Future, f"TXFF{DIGIT}", lot=1, price="17500")

    def call():
        assert mapped.sdk.futopt.query_estimate_margin(mapped.futopt, order).is_success

    expected = [("DEBUG", RESULT_TARGET, "[query estimate margin]"),
                ("INFO", "client", "[[query estimate margin]]: ")]
    records = futopt_records(trading.logged_during(mapped, call))
    assert trading.matches(records, expected), records
