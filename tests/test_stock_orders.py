"""Stock orders from Python through the simulator: the exact request of every order action and
query, the checks that refuse an order before anything is sent, the replies read into records, the
change-record builders and the order report that arrives while an order waits for its reply."""

from __future__ import annotations

import json
import threading

import pytest

from collector import Collector
from sim import wire
import trading
from trading import unsigned, verify_signature
import vemar_lyx
from vemar_lyx import BSAction, MarketType, Order, OrderType, PriceType, TimeInForce

pytestmark = pytest.mark.timeout(120)

ACCOUNT_KEYS = {"comp": "6460", "sett": "26"}
TEMPLATE_KEYS = {"clerk": "32800", "domn": "1", "sbdm": "0"}

# One order result as the server sends it, by key.
ORDER_ROW = {"_oxtp": 0, "domn": 1, "date": "20240105", "lino": 0, "sess": 0, "txse": "00000001", "comp": 6460,
             "sett": "26", "comm": "x0001", "asty": 1, "mark": "TAI", "symb": "2330", "losh": 1, "txpt": 0,
             "txpr": 580.5, "txsh": 2000, "txcn": 0, "txst": 10, "txtr": 0, "txvs": 2000, "txex": 0,
             "txem": 0, "clor": "mine", "txtm": "093015123"}

# The same order result in array form: every member by position.
ORDER_ARRAY = [0, 1, "20240105", 0, 0, "00000001", 6460, "26", "x0001", 1, "TAI", "2330", 1, 0, 580.5, 2000, 0,
               10, None, 0, None, None, None, 2000, 0, 0, None, None, "mine", None, "093015123", None, None, None]

ORDER_ATTRIBUTES = {"function_type": 0, "date": "20240105", "seq_no": "00000001", "branch_no": "6460",
                    "account": "26", "order_no": "x0001", "asset_type": 1, "market": "TAI", "stock_no": "2330",
                    "price": 580.5, "quantity": 2000, "is_pre_order": False, "status": 10, "after_qty": 2000,
                    "filled_qty": 0, "filled_money": 0, "user_def": "mine", "last_time": "093015123",
                    "details": None, "error_message": None}

BATCH_TOO_LONG = ("Exceeded the maximum limit for batch orders per order. Please reduce the number of orders in "
                  "the batch order. Max of 100 orders.")
CAN_NOT_MODIFY = "此單無法進行刪改，請使用委託查詢此單狀態"


def order(symbol="2330", quantity=1000, market=MarketType.Common, price_type=PriceType.Limit, price="580",
          side=BSAction.Buy, tif=TimeInForce.ROD, kind=OrderType.Stock, user_def=None):
    return Order(side, symbol, quantity, market, price_type, tif, kind, price, user_def)


def body_text(call):
    """The body exactly as it was sent: what follows the header in the frame."""
    _, end = json.JSONDecoder().raw_decode(call.text)
    return call.text[end:]


def assert_sent(trader, call, oprn, expected, signed=True):
    """`call` went out as `oprn` of "ICPXBF" with exactly `expected` as its body, compact with keys in
    byte order, and (when signed) with a valid signature."""
    assert (call.oprn, call.intf) == (oprn, "ICPXBF")
    assert body_text(call) == json.dumps(call.body, ensure_ascii=False, separators=(",", ":"), sort_keys=True)
    if signed:
        verify_signature(trader.cert, call.body)
        assert unsigned(call.body) == expected
    else:
        assert call.body == expected


def order_body(**data):
    return {**ACCOUNT_KEYS, **TEMPLATE_KEYS, **data, "_json": 1}


def read_order(trader, row=None):
    """An order result object as a query returns it."""
    trader.sim.script("GetXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [row or ORDER_ROW]}))
    result = trader.sdk.stock.get_order_results(trader.stock)
    assert result.is_success, result.message
    trader.sim.clear()
    return result.data[0]


# --- single order actions ----------------------------------------------------------------------------------

PLACE_CASES = [
    ("limit", dict(), {}, dict(lino="0", losh="1", symb="2330", txpt="0", txpr="580", txsh=1000, txcn="0",
                               txtr="0")),
    ("odd lot", dict(market=MarketType.Odd, quantity=999, price="12.5", side=BSAction.Sell, tif=TimeInForce.IOC,
                     kind=OrderType.DayTrade),
     {}, dict(lino="20", sess="1", losh="2", symb="2330", txpt="0", txpr="12.5", txsh=999, txcn="20", txtr="10")),
    ("intraday odd", dict(market=MarketType.IntradayOdd, quantity=5),
     {}, dict(lino="20", sess="0", losh="1", symb="2330", txpt="0", txpr="580", txsh=5, txcn="0", txtr="0")),
    ("emerging odd", dict(market=MarketType.EmgOdd, quantity=5, price_type=PriceType.Market, price=None,
                          tif=TimeInForce.FOK, kind=OrderType.Margin),
     {}, dict(lino="20", losh="1", symb="2330", txpt="10", txpr=None, txsh=5, txcn="10", txtr="3")),
    ("fixing, limit up", dict(market=MarketType.Fixing, price_type=PriceType.LimitUp, price=None,
                              kind=OrderType.Short),
     {}, dict(lino="30", losh="1", symb="2330", txpt="1", txpr=None, txsh=1000, txcn="0", txtr="4")),
    ("emerging, reference, user text", dict(market=MarketType.Emg, quantity=500, price_type=PriceType.Reference,
                                            price=None, kind=OrderType.SBL, user_def="mine"),
     {}, dict(lino="0", losh="1", symb="2330", txpt="21", txpr=None, txsh=500, txcn="0", txtr="6", clor="mine")),
    ("unblocked", dict(price_type=PriceType.LimitDown, price=None), dict(unblock=True),
     dict(lino="0", losh="1", symb="2330", txpt="2", txpr=None, txsh=1000, txcn="0", txtr="0", _asyn=2)),
    ("unblock false", dict(), dict(unblock=False),
     dict(lino="0", losh="1", symb="2330", txpt="0", txpr="580", txsh=1000, txcn="0", txtr="0")),
    ("unblock none", dict(), dict(unblock=None),
     dict(lino="0", losh="1", symb="2330", txpt="0", txpr="580", txsh=1000, txcn="0", txtr="0")),
]


@pytest.mark.parametrize("name,fields,options,data", PLACE_CASES, ids=[c[0] for c in PLACE_CASES])
def test_place_order_sends_the_order_signed(trader, name, fields, options, data):
    trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    result = trader.sdk.stock.place_order(trader.stock, order(**fields), **options)
    assert result.is_success, result.message
    assert {k: getattr(result.data, k) for k in ORDER_ATTRIBUTES} == ORDER_ATTRIBUTES
    [call] = trader.sim.calls("SetXBFTXOrd")
    assert_sent(trader, call, "SetXBFTXOrd", order_body(_oxtp="0", **data))


def test_changes_and_cancel_send_their_keys(trader):
    trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    placed = read_order(trader)
    stock = trader.sdk.stock
    common = dict(txse="00000001", comm="x0001", date="20240105", asty="1", symb="2330")
    cases = [
        (lambda: stock.cancel_order(trader.stock, placed), order_body(_oxtp="30", **common)),
        (lambda: stock.cancel_order(trader.stock, placed, True), order_body(_oxtp="30", _asyn=2, **common)),
        (lambda: stock.modify_price(trader.stock, stock.make_modify_price_obj(placed, "581.5")),
         order_body(_oxtp="15", ttra="581.5", ttpt="0", **common)),
        (lambda: stock.modify_price(trader.stock, stock.make_modify_price_obj(placed, None, PriceType.LimitUp), True),
         order_body(_oxtp="15", ttpt="1", _asyn=2, **common)),
        (lambda: stock.modify_quantity(trader.stock, stock.make_modify_quantity_obj(placed, 1000)),
         order_body(_oxtp="20", ttva=1000, **common)),
    ]
    for action, expected in cases:
        trader.sim.clear()
        trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
        result = action()
        assert result.is_success, result.message
        [call] = trader.sim.calls("SetXBFTXOrd")
        assert_sent(trader, call, "SetXBFTXOrd", expected)


def test_cancel_without_order_number_sends_it_empty(trader):
    row = dict(ORDER_ROW)
    del row["comm"]
    placed = read_order(trader, row)
    trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    assert trader.sdk.stock.cancel_order(trader.stock, placed).is_success
    [call] = trader.sim.calls("SetXBFTXOrd")
    assert unsigned(call.body)["comm"] == ""


ORDER_CHECKS = [
    (dict(symbol="", quantity=0), "Symbol should not be null and empty. Please recheck the symbol input."),
    (dict(quantity=0), "Quantity must >= 1, input is 0"),
    (dict(quantity=-1000), "Quantity must >= 1, input is -1000"),
    (dict(quantity=1500), "Quantity must be multiply of 1000, input is 1500"),
    (dict(quantity=500), "Quantity must be multiply of 1000, input is 500"),
    (dict(quantity=500000), "Quantity must small or equal to 499000, input is 500000"),
    (dict(market=MarketType.Fixing, quantity=999), "Quantity must be multiply of 1000, input is 999"),
    (dict(market=MarketType.Odd, quantity=1000), "Quantity must < 1000, input is 1000"),
    (dict(market=MarketType.IntradayOdd, quantity=2000), "Quantity must < 1000, input is 2000"),
    (dict(market=MarketType.EmgOdd, quantity=1000), "Quantity must < 1000, input is 1000"),
    (dict(market=MarketType.Emg, quantity=1500), "Quantity must be multiply of 1000, input is 1500"),
    (dict(market=MarketType.Emg, quantity=500000), "Quantity must small or equal to 499000, input is 500000"),
    (dict(market=MarketType.UnSupported, quantity=0), "Quantity must >= 1, input is 0"),
    (dict(market=MarketType.UnDefined), "No UnSupported or UnDefined type"),
    (dict(price=None), "Must Provide Price"),
    (dict(price="1,000"), "Price should be numbers with up to 2 decimal places, input is 1,000"),
    (dict(price="-5"), "Price should be numbers with up to 2 decimal places, input is -5"),
    (dict(price="1e3"), "Price should be numbers with up to 2 decimal places, input is 1e3"),
    (dict(price="."), "Price should be numbers with up to 2 decimal places, input is ."),
    (dict(price=""), "Price should be numbers with up to 2 decimal places, input is "),
    (dict(price="1.2.3"), "Price should be numbers with up to 2 decimal places, input is 1.2.3"),
    # Digits beyond the largest double: not a finite price.
    (dict(price="9" * 400), "Price should be numbers with up to 2 decimal places, input is " + "9" * 400),
    (dict(price_type=PriceType.Market), "Price should be empty"),
    (dict(price_type=PriceType.Reference, price="1"), "Price should be empty"),
    (dict(price_type=PriceType.UnSupported), "No UnSupported or UnDefined type"),
    (dict(side=BSAction.UnDefined), "No UnSupported or UnDefined type"),
    (dict(tif=TimeInForce.UnSupported), "No UnSupported or UnDefined type"),
    (dict(kind=OrderType.UnDefined), "No UnSupported or UnDefined type"),
]


@pytest.mark.parametrize("fields,message", ORDER_CHECKS)
def test_order_checks_refuse_before_sending(trader, fields, message):
    result = trader.sdk.stock.place_order(trader.stock, order(**fields))
    assert (result.is_success, result.message, result.data) == (False, message, None)
    assert trader.sim.calls("SetXBFTXOrd") == []


@pytest.mark.parametrize("fields", [dict(quantity=499000), dict(market=MarketType.Odd, quantity=999),
                                    dict(market=MarketType.Emg, quantity=500), dict(price="12.345"),
                                    dict(price="12."), dict(price=".5")])
def test_order_checks_pass_the_limits(trader, fields):
    trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    result = trader.sdk.stock.place_order(trader.stock, order(**fields))
    assert result.is_success, result.message
    assert len(trader.sim.calls("SetXBFTXOrd")) == 1


@pytest.mark.parametrize("user_def,sent", [("ABCDEFGHIJ", "ABCDEFGHIJ"), ("ABCDEFGHIJKL", "ABCDEFGHIJ"),
                                           ("測試測試", "測試測")])
def test_long_user_text_is_cut_and_reported(trader, user_def, sent):
    events = Collector()
    trader.sdk.set_on_event(events)
    trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    assert trader.sdk.stock.place_order(trader.stock, order(user_def=user_def)).is_success
    [call] = trader.sim.calls("SetXBFTXOrd")
    assert unsigned(call.body)["clor"] == sent
    if sent == user_def:
        assert [e for e in events.calls if e[0] == "400"] == []
    else:
        events.wait_until(lambda calls: any(e[0] == "400" for e in calls))
        assert [e for e in events.calls if e[0] == "400"] == [
            ("400", f"[委託單資訊] 自訂欄位長度超過10位元，您的文字[{user_def}]，系統將進行自動截取；請檢視自訂欄位的長度。")]


MODIFY_QUANTITY_RULE = [
    (MarketType.Odd, 999, None),
    (MarketType.Odd, 1000, "Quantity must < 1000, input is 1000"),
    (MarketType.Common, 2500, "Quantity must be multiply of 1000, input is 2500"),
    (MarketType.Common, 0, None),
    (MarketType.UnDefined, -2000, None),
    (MarketType.UnSupported, 1, "Quantity must be multiply of 1000, input is 1"),
    (MarketType.Emg, 1500, "Quantity must be multiply of 1000, input is 1500"),
    (MarketType.Emg, 2000, None),
    (MarketType.Emg, 600, None),
]


@pytest.mark.parametrize("market,quantity,message", MODIFY_QUANTITY_RULE)
def test_quantity_change_keeps_the_lot_rule(trader, market, quantity, message):
    placed = read_order(trader)
    change = trader.sdk.stock.make_modify_quantity_obj(placed, quantity)
    change.market_type = market
    trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    result = trader.sdk.stock.modify_quantity(trader.stock, change)
    assert (result.is_success, result.message) == (message is None, message)
    assert len(trader.sim.calls("SetXBFTXOrd")) == (message is None)


PRICE_CHANGE_CHECKS = [
    (dict(new_price=None, new_price_type=None), "Not enough parameter to modify price"),
    (dict(new_price=None, new_price_type=PriceType.Limit), "Must Provide Price"),
    (dict(new_price="5", new_price_type=PriceType.Market), "Price should be empty"),
    (dict(new_price=None, new_price_type=PriceType.Market), "MarketPrice cannot change from others"),
    (dict(price_type=PriceType.Market), "MarketPrice cannot change to others"),
    (dict(new_price="5a"), "Price should be numbers with up to 2 decimal places, input is 5a"),
    (dict(new_price="9" * 400), "Price should be numbers with up to 2 decimal places, input is " + "9" * 400),
    # Without a new price type the price is passed on unread, but never as a number that is not finite.
    (dict(new_price="nan", new_price_type=None), "Price should be numbers with up to 2 decimal places, input is nan"),
]


@pytest.mark.parametrize("fields,message", PRICE_CHANGE_CHECKS)
def test_price_change_checks_refuse_before_sending(trader, fields, message):
    change = trader.sdk.stock.make_modify_price_obj(read_order(trader), "66")
    for name, value in fields.items():
        setattr(change, name, value)
    result = trader.sdk.stock.modify_price(trader.stock, change)
    assert (result.is_success, result.message) == (False, message)
    assert trader.sim.calls("SetXBFTXOrd") == []


# A price change without a new price type passes its price on unread: refused only where a lenient
# reader (blanks trimmed, hexadecimal, "nan(...)") would take it as a number that is not finite.
UNREAD_NOT_FINITE = [" inf", "inf ", "1e400 ", "nan(1)", "0x1p2000", "-NAN", "\t-Infinity\n", " " + "9" * 400,
                     "inf\x00x"]


def unread_change(trader, price):
    change = trader.sdk.stock.make_modify_price_obj(read_order(trader), "1")
    change.new_price, change.new_price_type = price, None
    return change


@pytest.mark.parametrize("price", UNREAD_NOT_FINITE)
def test_unread_prices_that_read_as_not_finite_are_refused(trader, price):
    change = unread_change(trader, price)
    for result in (trader.sdk.stock.modify_price(trader.stock, change),
                   trader.sdk.stock.batch_modify_price(trader.stock, [change])):
        assert (result.is_success, result.message, result.data) == (
            False, "Price should be numbers with up to 2 decimal places, input is " + price, None)
    assert trader.sim.calls() == []


@pytest.mark.parametrize("price", ["abc", "1e3", "-5", "1e-400"])
def test_unread_prices_that_are_no_number_or_finite_are_sent_as_written(trader, price):
    change = unread_change(trader, price)
    common = dict(txse="00000001", comm="x0001", date="20240105", asty="1", symb="2330")
    for action, code, expected in [
        (lambda: trader.sdk.stock.modify_price(trader.stock, change), "SetXBFTXOrd",
         order_body(_oxtp="15", ttra=price, **common)),
        (lambda: trader.sdk.stock.batch_modify_price(trader.stock, [change]), "BatXBFTXOrd",
         order_body(**BATCH_FIXED, _oxtp="15", txse1="00000001", ttra1=price)),
    ]:
        trader.sim.clear()
        trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
        trader.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW]}))
        result = action()
        assert result.is_success, result.message
        [call] = trader.sim.calls(code)
        assert_sent(trader, call, code, expected)


def test_futopt_account_is_refused_everywhere(trader):
    placed = read_order(trader)
    stock, account = trader.sdk.stock, trader.futopt
    price_change = stock.make_modify_price_obj(placed, "1")
    quantity_change = stock.make_modify_quantity_obj(placed, 1000)
    batch = trader.sdk.stock.batch_order_lists
    calls = [
        lambda: stock.place_order(account, order(symbol="", quantity=0)),
        lambda: stock.cancel_order(account, placed),
        lambda: stock.modify_price(account, price_change),
        lambda: stock.modify_quantity(account, quantity_change),
        lambda: stock.get_order_results(account),
        lambda: stock.get_order_results_detail(account),
        lambda: stock.order_history(account, "20240101"),
        lambda: stock.batch_place_order(account, [order()] * 101),
        lambda: stock.batch_modify_quantity(account, [quantity_change]),
        lambda: stock.batch_modify_price(account, [price_change]),
        lambda: stock.batch_cancel_order(account, [placed]),
        lambda: batch(account),
    ]
    for call in calls:
        result = call()
        assert (result.is_success, result.message, result.data) == (False, "帳號類別錯誤", None)
    assert trader.sim.calls() == []


# --- replies -----------------------------------------------------------------------------------------------

def test_order_reply_forms(trader):
    stock = trader.sdk.stock
    cases = [
        (wire.ok_body(XBFTXORD=ORDER_ARRAY), None),
        (wire.ok_body(XBFTXORD={**ORDER_ROW, "extra": [1]}), None),
        (wire.ok_body(), "查無資料"),
        (wire.ok_body(XBFTXORD={"domn": 1}), "回傳格式解析失敗: 原因 missing field `date` 請洽所屬營業員"),
        (wire.ok_body(XBFTXORD={**ORDER_ROW, "txsh": "2000"}),
         "回傳格式解析失敗: 原因 invalid type: string \"2000\", expected i64 請洽所屬營業員"),
        (wire.error_body("委託失敗", XBFTXORD=ORDER_ROW), "委託失敗"),
    ]
    for body, message in cases:
        trader.sim.script("SetXBFTXOrd", body)
        result = stock.place_order(trader.stock, order())
        assert (result.is_success, result.message) == (message is None, message)
        if message is None:
            assert {k: getattr(result.data, k) for k in ORDER_ATTRIBUTES} == ORDER_ATTRIBUTES
            assert (result.data.market_type, result.data.buy_sell) == (MarketType.Common, BSAction.Buy)


def test_order_results_query(trader):
    stock = trader.sdk.stock
    trader.sim.script("GetXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW, ORDER_ARRAY]}))
    result = stock.get_order_results(trader.stock)
    assert result.is_success, result.message
    assert [{k: getattr(r, k) for k in ORDER_ATTRIBUTES} for r in result.data] == [ORDER_ATTRIBUTES] * 2
    detail = stock.get_order_results_detail(trader.stock)
    assert detail.is_success and len(detail.data) == 2
    first, second = trader.sim.calls("GetXBFTXOrd")
    today = first.body["date"]
    assert len(today) == 8 and today.isdigit()
    assert_sent(trader, first, "GetXBFTXOrd", order_body(date=today, _zero=0), signed=False)
    assert_sent(trader, second, "GetXBFTXOrd", order_body(date=today, _verb="1", _zero=0), signed=False)


@pytest.mark.parametrize("body,message", [
    (wire.ok_body(XBFTXORDS={"XBFTXORDS": []}), None),
    (wire.ok_body(), "查無資料"),
    (wire.ok_body(XBFTXORDS={}), "查無資料"),
    (wire.ok_body(XBFTXORDS={"XBFTXORDS": {"a": 1}}),
     "回傳格式解析失敗: 原因 invalid type: map, expected a sequence 請洽所屬營業員"),
    (wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW, [1]]}),
     "回傳格式解析失敗: 原因 invalid length 1, expected struct OrderResultHidden with 34 elements 請洽所屬營業員"),
    (wire.error_body("查詢失敗"), "查詢失敗"),
])
def test_order_results_reply_failures(trader, body, message):
    trader.sim.script("GetXBFTXOrd", body)
    result = trader.sdk.stock.get_order_results(trader.stock)
    assert (result.is_success, result.message) == (message is None, message)
    if message is None:
        assert result.data == []


ORDER_HISTORY = [
    (("2024/01/01", "2024/01/31"), dict(date="20240101", date1="20240131"), None),
    (("20240101", "20240131"), dict(date="20240101", date1="20240131"), None),
    (("2024/1/5",), dict(date="20240105"), None),
    (("20240101", "20240201"), None, "Maximum query period is 30 days. Please adjust the parameters."),
    (("2024-01-01",), None, "日期格式錯誤"),
    (("20240101", "2024-01-05"), None, "日期格式錯誤"),
]


@pytest.mark.parametrize("dates,sent,message", ORDER_HISTORY)
def test_order_history_dates(trader, dates, sent, message):
    trader.sim.script("GetXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW]}))
    result = trader.sdk.stock.order_history(trader.stock, *dates)
    assert (result.is_success, result.message) == (message is None, message)
    calls = trader.sim.calls("GetXBFTXOrd")
    if message is None:
        [call] = calls
        assert_sent(trader, call, "GetXBFTXOrd", order_body(**sent, _verb=1, _zero=0), signed=False)
        assert len(result.data) == 1
    else:
        assert calls == []


def test_order_report_arrives_while_the_order_waits(trader):
    reports = Collector()
    trader.sdk.set_on_order(reports)
    trader.sim.script("SetXBFTXOrd", none=True)
    results = []
    placing = threading.Thread(target=lambda: results.append(trader.sdk.stock.place_order(trader.stock, order())))
    placing.start()
    [call] = trader.sim.wait_calls("SetXBFTXOrd")
    trader.sim.push_notification("XBFTXORD", {**ORDER_ROW, "txen": "委託成功"})
    [(message, report)] = reports.wait(1)
    assert (message, report.seq_no, report.stock_no) == ("[委託成功]", "00000001", "2330")
    assert placing.is_alive() and results == []
    trader.sim.push(wire.reply_text(call.call_id, wire.ok_body(XBFTXORD=ORDER_ROW), oprn="SetXBFTXOrd"))
    placing.join(30)
    [result] = results
    assert result.is_success and result.data.seq_no == "00000001"


# --- change records ----------------------------------------------------------------------------------------

def test_modify_price_builder(trader):
    placed = read_order(trader)
    build = trader.sdk.stock.make_modify_price_obj
    fields = ("txse", "order_no", "date", "asty", "price_type", "stock_no", "new_price", "new_price_type")
    base = ("00000001", "x0001", "20240105", "1", PriceType.Limit, "2330")
    assert tuple(getattr(build(placed, "65"), f) for f in fields) == base + ("65", PriceType.Limit)
    assert tuple(getattr(build(placed, price_type=PriceType.LimitDown), f) for f in fields) == \
        base + (None, PriceType.LimitDown)
    assert tuple(getattr(build(placed), f) for f in fields) == base + (None, None)
    assert type(build(placed)).__name__ == "ModifyPrice"


def test_modify_quantity_builder(trader):
    placed = read_order(trader)
    change = trader.sdk.stock.make_modify_quantity_obj(placed, 3000)
    fields = ("txse", "order_no", "date", "asty", "market_type", "stock_no", "new_quantity")
    assert tuple(getattr(change, f) for f in fields) == (
        "00000001", "x0001", "20240105", "1", MarketType.Common, "2330", 3000)
    assert type(change).__doc__ in (None, "")
    assert repr(change).startswith("<builtins.ModifyQuantity object at ")


def test_builders_refuse_what_cannot_be_changed(trader):
    stock = trader.sdk.stock
    without_symbol = {k: v for k, v in ORDER_ROW.items() if k != "symb"}
    without_price_type = {k: v for k, v in ORDER_ROW.items() if k != "txpt"}
    for row, build in [(without_symbol, lambda o: stock.make_modify_price_obj(o, "1")),
                       (without_price_type, lambda o: stock.make_modify_price_obj(o, "1")),
                       (without_symbol, lambda o: stock.make_modify_quantity_obj(o, 1000))]:
        with pytest.raises(ValueError) as raised:
            build(read_order(trader, row))
        assert str(raised.value) == CAN_NOT_MODIFY
    trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    result = stock.cancel_order(trader.stock, read_order(trader, without_symbol))
    assert (result.is_success, result.message) == (False, CAN_NOT_MODIFY)
    assert trader.sim.calls("SetXBFTXOrd") == []


def test_argument_errors(trader):
    stock = trader.sdk.stock
    placed = read_order(trader)
    cases = [
        (lambda: stock.make_modify_quantity_obj(placed, 1000.0),
         "argument 'quantity': 'float' object cannot be interpreted as an integer"),
        (lambda: stock.make_modify_price_obj(placed, 65), "argument 'price': 'int' object cannot be converted to 'str'"),
        (lambda: stock.place_order(trader.stock, order(), 1),
         "argument 'unblock': 'int' object cannot be converted to 'bool'"),
        (lambda: stock.place_order(None, order()),
         "argument 'account': 'NoneType' object cannot be converted to 'Account'"),
        (lambda: stock.place_order(), "Stock.place_order() missing 2 required positional arguments: 'account' and "
                                      "'py_order'"),
        (lambda: stock.cancel_order(trader.stock, order()),
         "argument 'order_res': 'Order' object cannot be converted to 'OrderResult'"),
        (lambda: stock.batch_place_order(trader.stock, [order(), 5]),
         "argument 'orders': 'int' object cannot be converted to 'Order'"),
        (lambda: stock.batch_cancel_order(trader.stock, "abc"),
         "argument 'orders': a str cannot be taken as a list"),
        (lambda: stock.batch_order_detail(trader.stock, placed),
         "argument 'batch': 'OrderResult' object cannot be converted to 'BatchResult'"),
    ]
    for call, message in cases:
        with pytest.raises(TypeError) as raised:
            call()
        assert str(raised.value) == message
    assert trader.sim.calls() == []


# --- batches -----------------------------------------------------------------------------------------------

BATCH_FIXED = {"domn": "1", "sbdm": "0", "lino": "0", "sess": "0"}


def test_batch_placement_body(trader):
    trader.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW, ORDER_ARRAY]}))
    orders = (order(), order(market=MarketType.Odd, quantity=5, price_type=PriceType.Market, price=None,
                             side=BSAction.Sell, user_def="mine"))
    result = trader.sdk.stock.batch_place_order(trader.stock, orders)
    assert result.is_success, result.message
    assert [r.seq_no for r in result.data] == ["00000001", "00000001"]
    [call] = trader.sim.calls("BatXBFTXOrd")
    assert_sent(trader, call, "BatXBFTXOrd", order_body(
        _oxtp="10",
        lino1="0", sess1="0", losh1="1", symb1="2330", txpt1="0", txpr1="580", txsh1=1000, txcn1="0", txtr1="0",
        lino2="20", sess2="1", losh2="2", symb2="2330", txpt2="10", txpr2=None, txsh2=5, txcn2="0", txtr2="0",
        clor2="mine"))


def test_batch_change_bodies(trader):
    placed = read_order(trader)
    stock = trader.sdk.stock
    other = read_order(trader, {**ORDER_ROW, "txse": "00000002"})
    cases = [
        (lambda: stock.batch_modify_quantity(trader.stock, [stock.make_modify_quantity_obj(placed, 0),
                                                            stock.make_modify_quantity_obj(other, 3000)]),
         dict(_oxtp="20", txse1="00000001", ttva1=0, txse2="00000002", ttva2=3000)),
        (lambda: stock.batch_modify_price(trader.stock, [stock.make_modify_price_obj(placed, "1.5"),
                                                         stock.make_modify_price_obj(other, None, PriceType.LimitUp)]),
         dict(_oxtp="15", txse1="00000001", ttra1="1.5", ttpt1="0", txse2="00000002", ttpt2="1")),
        (lambda: stock.batch_cancel_order(trader.stock, [placed, other]),
         dict(_oxtp="30", txse1="00000001", txse2="00000002")),
        (lambda: stock.batch_cancel_order(trader.stock, []), dict(_oxtp="30")),
    ]
    for action, data in cases:
        trader.sim.clear()
        trader.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW]}))
        result = action()
        assert result.is_success, result.message
        [call] = trader.sim.calls("BatXBFTXOrd")
        assert_sent(trader, call, "BatXBFTXOrd", order_body(**{**BATCH_FIXED, **data}))


def test_batch_price_change_without_new_price_is_refused(trader):
    change = trader.sdk.stock.make_modify_price_obj(read_order(trader), "1")
    change.new_price = None
    change.new_price_type = None
    result = trader.sdk.stock.batch_modify_price(trader.stock, [change])
    assert (result.is_success, result.message) == (False, "Not enough parameter to modify price")
    assert trader.sim.calls("BatXBFTXOrd") == []


def test_batch_limit(trader):
    events = Collector()
    trader.sdk.set_on_event(events)
    stock = trader.sdk.stock
    long_text = [order(user_def=f"user-text-{i:03}") for i in range(101)]
    result = stock.batch_place_order(trader.stock, long_text)
    assert (result.is_success, result.message, result.data) == (False, BATCH_TOO_LONG, None)
    events.wait(101)
    assert [e for e in events.calls if e[0] == "400"] == [
        ("400", f"[委託單資訊] 自訂欄位長度超過10位元，您的文字[user-text-{i:03}]，系統將進行自動截取；請檢視自訂欄位的長度。")
        for i in range(101)]
    placed = read_order(trader)
    for action in [lambda n: stock.batch_modify_quantity(trader.stock, [stock.make_modify_quantity_obj(placed, 0)] * n),
                   lambda n: stock.batch_modify_price(trader.stock, [stock.make_modify_price_obj(placed, "1")] * n),
                   lambda n: stock.batch_cancel_order(trader.stock, [placed] * n)]:
        result = action(101)
        assert (result.is_success, result.message) == (False, BATCH_TOO_LONG)
    assert trader.sim.calls() == []

    trader.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW] * 100}))
    result = stock.batch_place_order(trader.stock, [order(symbol=str(1000 + i)) for i in range(100)])
    assert result.is_success, result.message
    assert len(result.data) == 100
    [call] = trader.sim.calls("BatXBFTXOrd")
    body = unsigned(call.body)
    assert (body["symb1"], body["symb10"], body["symb100"]) == ("1000", "1009", "1099")
    assert len(body) == len(order_body(_oxtp="10")) + 9 * 100


def test_batch_item_check_refuses_the_whole_batch(trader):
    stock = trader.sdk.stock
    result = stock.batch_place_order(trader.stock, [order(), order(quantity=1500), order(price=None)])
    assert (result.is_success, result.message) == (False, "Quantity must be multiply of 1000, input is 1500")
    placed = read_order(trader)
    odd = stock.make_modify_quantity_obj(placed, 1500)
    odd.market_type = MarketType.Odd
    result = stock.batch_modify_quantity(trader.stock, [stock.make_modify_quantity_obj(placed, 1000), odd])
    assert (result.is_success, result.message) == (False, "Quantity must < 1000, input is 1500")
    assert trader.sim.calls() == []


@pytest.mark.parametrize("body,message", [
    (wire.ok_body(), "查無資料"),
    (wire.error_body("批次失敗", TASystem={"oprn": "BatXBFTXOrd"}), "批次失敗"),
    (wire.ok_body(TASystem={"oprn": "BatXBFTXOrd"}, XBFTXORDS={"XBFTXORDS": [{"domn": 1}]}),
     "回傳格式解析失敗: 原因 missing field `date` 請洽所屬營業員"),
])
def test_batch_action_reply_failures(trader, body, message):
    trader.sim.script("BatXBFTXOrd", body)
    result = trader.sdk.stock.batch_place_order(trader.stock, [order()])
    assert (result.is_success, result.message, result.data) == (False, message, None)


BATCH_ROW = {"_oxtp": 10, "date": "20240105", "comp": 6460, "sett": "26", "txse": "B0001"}


def test_batch_queries(trader):
    stock = trader.sdk.stock
    trader.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [BATCH_ROW, [15, "20240105", 6460, "26",
                                                                                        "B0002"]]}))
    listed = stock.batch_order_lists(trader.stock)
    assert listed.is_success, listed.message
    assert [(b.function_type, b.date, b.branch_no, b.account, b.batch_seq_no) for b in listed.data] == [
        (10, "20240105", "6460", "26", "B0001"), (15, "20240105", "6460", "26", "B0002")]
    assert repr(listed.data[0]) == str(listed.data[0]) == (
        'BatchResult {\n    function_type: 10,\n    date: "20240105",\n    branch_no: "6460",\n'
        '    account: "26",\n    batch_seq_no: "B0001",\n}')
    trader.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW]}))
    detail = stock.batch_order_detail(trader.stock, listed.data[1])
    assert detail.is_success and [r.seq_no for r in detail.data] == ["00000001"]
    first, second = trader.sim.calls("BatXBFTXOrd")
    today = first.body["date"]
    assert_sent(trader, first, "BatXBFTXOrd", order_body(_oxtp="120", date=today), signed=False)
    assert_sent(trader, second, "BatXBFTXOrd", order_body(_oxtp="100", date="20240105", txse="B0002"),
                signed=False)


@pytest.mark.parametrize("body,message", [
    (wire.ok_body(), None),
    (wire.error_body("查無批次", TASystem={"oprn": "BatXBFTXOrd"}), "查無批次"),
    (wire.ok_body(XBFTXORDS={"XBFTXORDS": [{"date": "20240105"}]}),
     "回傳格式解析失敗: 原因 missing field `_oxtp` 請洽所屬營業員"),
])
def test_batch_list_replies(trader, body, message):
    trader.sim.script("BatXBFTXOrd", body)
    result = trader.sdk.stock.batch_order_lists(trader.stock)
    assert (result.is_success, result.message) == (message is None, message)
    if message is None:
        assert result.data == []


# --- printed forms -----------------------------------------------------------------------------------------

def test_order_result_printed_form(trader):
    detail = {"tttp": 50, "tttm": "093100000", "ttov": 1000, "ttor": 25000, "ttva": 500, "ttra": 12750}
    row = {**ORDER_ROW, "XBFTXSTTS": {"XBFTXSTTS": [detail]}, "txec": "錯誤\u3000碼"}
    result = read_order(trader, row)
    assert repr(result) == str(result) == (
        'OrderResult {\n    function_type: 0,\n    date: "20240105",\n    seq_no: "00000001",\n'
        '    branch_no: "6460",\n    account: "26",\n    order_no: "x0001",\n    asset_type: 1,\n'
        '    market: "TAI",\n    market_type: Common,\n    stock_no: "2330",\n    buy_sell: Buy,\n'
        '    price_type: Limit,\n    price: 580.5,\n    quantity: 2000,\n    time_in_force: ROD,\n'
        '    order_type: Stock,\n    is_pre_order: false,\n    status: 10,\n    after_price_type: None,\n'
        '    after_price: None,\n    unit: None,\n    after_qty: 2000,\n    filled_qty: 0,\n    filled_money: 0,\n'
        '    before_qty: None,\n    before_price: None,\n    user_def: "mine",\n    last_time: "093015123",\n'
        '    details: [\n        OrderDetail {\n            function_type: 50,\n'
        '            modified_time: "093100000",\n            before_qty: 1000,\n            after_qty: 500,\n'
        '            before_price: 25,\n            after_price: 25.5,\n            filled_money: 12750,\n'
        '            status: None,\n            err_msg: None,\n        },\n    ],\n'
        '    error_message: "錯誤\\u{3000}碼",\n}')
    assert repr(result.details[0]).startswith("<builtins.OrderDetail object at ")


# --- the class -----------------------------------------------------------------------------------------

UNBLOCK = "unblock ( bool ) ( optional ) : Using unblock mode ; default : False"
QUERY_ARGS = ["Args:", "account ( Account ) : The account want to query"]
RESULTS = ["Return:", "A list contains one or more result objects"]
CHANGED = ["Return:", "An object contains modified order information"]
BATCH_CHANGED = ["Return:", "A list contains one or more modified order information"]
DATES = ["start_date ( string ) :  Query record start date",
         "end_date ( string )  ( optional ) : Query record end date ( if empty will fill in today automatically)"]

# (method, text signature, summary, argument lines, return lines), in the class's order.
METHODS = [
    ("place_order", "($self, account, py_order, unblock=None)", "Send in a new order",
     ["Args:", "account ( Account ) : Ordering account", "order ( OrderObject ) : The order content",
      "unblock  ( bool ) ( optional ) : Using unblock mode ;   default : False"],
     ["Return:", "An object contains order information. ( if using unblock mode, the order result may not contain "
                 "whole information.)"]),
    ("get_order_results", "($self, account)", "Get today\u2019s all orders; active, canceled, or filled.",
     QUERY_ARGS, RESULTS),
    ("get_order_results_detail", "($self, account)",
     "Get today\u2019s all orders; active, canceled, or filled (include order process).", QUERY_ARGS, RESULTS),
    ("cancel_order", "($self, account, order_res, unblock=None)", "Cancel an active order",
     ["Args:", "account ( Account ) : Ordering account", "target_order ( OrderResult ) : Order to be deleted",
      UNBLOCK], CHANGED),
    ("modify_price", "($self, account, order_res, unblock=None)", "Modify order price",
     ["Args:", "account ( Account ) : Ordering account",
      "ModifyPriceObj  ( object ) : Object for price adjustment", UNBLOCK], CHANGED),
    ("modify_quantity", "($self, account, order_res, unblock=None)", "Modify order quantity",
     ["\tArgs:", "\taccount ( Account ) : Ordering account",
      "ModifyQuantityObj  ( object ) : Object for quantity adjustment", UNBLOCK], CHANGED),
    ("order_history", "($self, account, start_date, end_date=None)", "Retrieve order in the record",
     ["Args:", "account ( Account ) : Ordering account", *DATES], RESULTS),
    ("make_modify_price_obj", "($self, order, price=None, price_type=None)", "Set price change for order",
     ["Args:", "target_order ( OrderResult ) : Order to be modified",
      "price ( string ) ( optional ) : Modify price ( If the 'priceType' field is entered, this field should be "
      "None or empty)",
      "priceType ( priceType ) ( optional ) : Modify price type  ( If the 'price' field is entered, this field "
      "should be None or empty )"],
     ["Return:", "An object contains the order are prepared modify price"]),
    ("make_modify_quantity_obj", "($self, order, quantity)", "Set quantity change for order",
     ["\tArgs:", "\ttarget_order ( OrderResult ) : Order for quantity adjustment", "quantity ( int )  : Modify quantity"],
     ["Return:", "An object contains the order are prepared modify quantity"]),
    ("batch_place_order", "($self, account, orders)", "Send in a new batch order",
     ["Args:", "account ( Account ) : Ordering account", "order_object ( OrderObject list ) :  The order list content"],
     ["Return:", "\tA list contains one or more order result objects"]),
    ("batch_modify_quantity", "($self, account, orders)", "Batch modify order quantity",
     ["\tArgs:", "\taccount ( Account ) : Ordering account",
      "ModifyQuantityObj  ( list of object ) : Object list for quantity adjustment"], BATCH_CHANGED),
    ("batch_modify_price", "($self, account, orders)", "Batch Modify order price",
     ["Args:", "account ( Account ) : Ordering account",
      "ModifyPriceObj  ( list of object ) : Object list for price adjustment"], BATCH_CHANGED),
    ("batch_cancel_order", "($self, account, orders)", "Batch cancel  active order",
     ["Args:", "account ( Account ) : Ordering account", "target_order ( OrderResult list ) : Order list to be cancel"],
     BATCH_CHANGED),
    ("batch_order_lists", "($self, account)", "Get batch order record list",
     ["Args:", "account ( Account ) :   Ordering account"],
     ["Return:", "A list contains one or more BatchResult objects"]),
    ("batch_order_detail", "($self, account, batch)", "Check execution status of  batch list",
     ["Args", "account ( Account ) : Ordering account", "Batch order list ( BatchResult ) : Query batch result"],
     ["Return", "A list contains one or more BatchResult objects"]),
]


@pytest.mark.parametrize("name,signature,summary,arguments,returns", METHODS, ids=[m[0] for m in METHODS])
def test_method_signatures_and_docstrings(trader, name, signature, summary, arguments, returns):
    method = getattr(type(trader.sdk.stock), name)
    assert method.__text_signature__ == signature
    lines = method.__doc__.split("\n")
    head = [summary, "", *arguments, "", *returns]
    assert lines[:len(head)] == head
    assert lines[len(head)] == "" and lines[len(head) + 1] == "For example :" and len(lines) > len(head) + 2


def test_method_order(trader):
    order_methods = [m[0] for m in METHODS]
    names = [name for name in vars(type(trader.sdk.stock)) if name in order_methods]
    assert names == order_methods



def test_not_logged_in_comes_before_the_order_checks(sim, make_cert):
    cert = make_cert()
    sdk = vemar_lyx.CoreSDK(url=sim.url)
    sim.script_login("A123456789")
    login = sdk.login("A123456789", "pw", cert.path, cert.password)
    account = next(a for a in login.data if a.account_type == "stock")
    assert sdk.logout()
    sim.clear()
    stock = sdk.stock
    for result in [stock.place_order(account, order(symbol="", quantity=0)),
                   stock.batch_place_order(account, [order()] * 101),
                   stock.get_order_results(account),
                   stock.order_history(account, "2024-01-01")]:
        assert (result.is_success, result.message) == (False, "Not Login Error")
    assert sim.calls() == []


# --- log lines ---------------------------------------------------------------------------------------------

ACCOUNT_FORM = 'Account { branch_no: "6460", account: "26", account_type: "stock", name: "測試股票" }'
ORDER_FORM = ('Order { oxtp: NewOrder, market_type: Odd, sess: Some("1"), date: None, buy_sell: Buy, stock_no: "2330", '
              'price_type: Limit, price: Some("12.5"), quantity: 5, time_in_force: ROD, order_type: Stock, '
              'user_def: Some("ABCDEFGHIJKL") }')


def test_order_calls_log_their_inputs(trader):
    stock = trader.sdk.stock
    placed = read_order(trader)
    trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    trader.sim.script("GetXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": []}))
    trader.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": []}))
    odd = order(market=MarketType.Odd, quantity=5, price="12.5", user_def="ABCDEFGHIJKL")

    def calls():
        assert stock.place_order(trader.stock, odd, True).is_success
        assert stock.modify_price(trader.stock, stock.make_modify_price_obj(placed, "12")).is_success
        assert stock.modify_quantity(trader.stock, stock.make_modify_quantity_obj(placed, 0)).is_success
        assert stock.order_history(trader.stock, "2024/01/02").is_success
        assert stock.batch_place_order(trader.stock, [odd]).is_success
        assert not stock.batch_cancel_order(trader.futopt, []).is_success

    wanted = ("[place_order] ", "[place_order]: ", "[modify_price] ", "[modify_quantity] ", "[order_history] ",
              "[batch place order] ", "[batch order] ", "[batch_place_order]: ", "[batch cancel order] ")
    messages = [m for _, _, m in trading.logged_during(trader, calls) if m.startswith(wanted)]
    timing = [m for m in messages if m.startswith(("[place_order]: ", "[batch_place_order]: "))]
    assert [m.split(": ")[0] for m in timing] == ["[place_order]", "[batch_place_order]"]
    assert [m for m in messages if m not in timing] == [
        f"[place_order] account={ACCOUNT_FORM},order={ORDER_FORM}, is_async=true",
        '[modify_price] order=ModifyPrice { txse: "00000001", order_no: "x0001", date: "20240105", asty: "1", '
        'price_type: Limit, stock_no: "2330", new_price: Some("12"), new_price_type: Some(Limit) },is_async=false',
        '[modify_quantity] order=ModifyQuantity { txse: "00000001", order_no: "x0001", date: "20240105", asty: "1", '
        'market_type: Common, stock_no: "2330", new_quantity: 0 }, is_async=false',
        f"[order_history] account={ACCOUNT_FORM}, date=2024/01/02, date1=None",
        f"[batch place order] account={ACCOUNT_FORM}, order_array=[{ORDER_FORM}]",
        f"[batch order] condition=[{ORDER_FORM}]",
        '[batch cancel order] account=Account { branch_no: "9801", account: "1234567", account_type: "futopt", '
        'name: "測試期權" }, order_array=[]',
    ]


def test_cancellations_log_the_order_steps_multiline(trader):
    detail = {"tttp": 50, "tttm": "093100000", "ttov": 1000, "ttor": 25000, "ttva": 500, "ttra": 12750}
    placed = read_order(trader, {**ORDER_ROW, "XBFTXSTTS": {"XBFTXSTTS": [detail]}})
    stock = trader.sdk.stock
    trader.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    trader.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW]}))

    def calls():
        assert stock.cancel_order(trader.stock, placed).is_success
        assert stock.batch_cancel_order(trader.stock, [placed]).is_success

    order_form = (
        'OrderResult { function_type: 0, date: "20240105", seq_no: "00000001", branch_no: "6460", account: "26", '
        'order_no: "x0001", asset_type: 1, market: "TAI", market_type: Common, stock_no: "2330", buy_sell: Buy, '
        'price_type: Limit, price: 580.5, quantity: 2000, time_in_force: ROD, order_type: Stock, '
        'is_pre_order: false, status: 10, after_price_type: None, after_price: None, unit: None, after_qty: 2000, '
        'filled_qty: 0, filled_money: 0, before_qty: None, before_price: None, user_def: "mine", '
        'last_time: "093015123", details: [\n'
        '    OrderDetail {\n'
        '        function_type: 50,\n'
        '        modified_time: "093100000",\n'
        '        before_qty: 1000,\n'
        '        after_qty: 500,\n'
        '        before_price: 25,\n'
        '        after_price: 25.5,\n'
        '        filled_money: 12750,\n'
        '        status: None,\n'
        '        err_msg: None,\n'
        '    },\n'
        '], error_message: None }')
    records = trading.logged_during(trader, calls)
    assert [r for r in records if r[2].startswith(("[cancel_order] ", "[batch cancel order] "))] == [
        ("INFO", "client", f"[cancel_order] order={order_form}, is_async=false"),
        ("INFO", "client", f"[batch cancel order] account={ACCOUNT_FORM}, order_array=[{order_form}]"),
    ]


def test_order_queries_log_their_lines(trader):
    from test_stock_accounting import account_form, log_lines_of

    stock, account, futopt = trader.sdk.stock, trader.stock, trader.futopt
    form, futopt_form = account_form(account), account_form(futopt)
    trader.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [BATCH_ROW]}))
    [batch] = stock.batch_order_lists(account).data
    cases = [
        (wire.ok_body(XBFTXORDS={"XBFTXORDS": []}), lambda: stock.get_order_results(account),
         [f"[get_order_results] account={form}", "[order_result]: <elapsed>"]),
        # The timing line is written also when the call fails.
        (wire.error_body("查詢失敗"), lambda: stock.get_order_results_detail(account),
         [f"[get_order_results] account={form}", "[order_result]: <elapsed>"]),
        (None, lambda: stock.get_order_results(futopt), [f"[get_order_results] account={futopt_form}"]),
        (wire.ok_body(XBFTXORDS={"XBFTXORDS": []}), lambda: stock.order_history(account, "20240101", "2024/01/05"),
         [f'[order_history] account={form}, date=20240101, date1=Some("2024/01/05")']),
        (wire.ok_body(), lambda: stock.batch_order_lists(account),
         [f"[batch order list] account={form}", "[batch_order_list]: <elapsed>"]),
        (None, lambda: stock.batch_order_lists(futopt), [f"[batch order list] account={futopt_form}"]),
        (wire.error_body("查無批次", TASystem={"oprn": "BatXBFTXOrd"}), lambda: stock.batch_order_detail(account, batch),
         [f"[batch order detail] account={form}", "[batch_order_result]: <elapsed>"]),
        (wire.ok_body(XBFTXORDS={"XBFTXORDS": []}), lambda: stock.batch_modify_quantity(account, []),
         [f"[batch modify volume] account={form}, order_array=[]", "[batch order] condition=[]",
          "[batch_modify_quantity]: <elapsed>"]),
        (None, lambda: stock.batch_modify_quantity(futopt, []),
         [f"[batch modify volume] account={futopt_form}, order_array=[]"]),
        (None, lambda: stock.batch_modify_price(futopt, []),
         [f"[batch modify price] account={futopt_form}, order_array=[]"]),
        (None, lambda: stock.batch_place_order(futopt, [order()]), []),
    ]
    for reply, call, expected in cases:
        if reply is not None:
            trader.sim.script("GetXBFTXOrd", reply)
            trader.sim.script("BatXBFTXOrd", reply)
        assert log_lines_of(trader, call) == expected
