"""Futures and options order actions and batches through `Futopt`, against the simulator: the exact
request bodies (signed), the checks with their texts, the batch limit, the account kind, the replies
in their two forms and unreadable ones, and the change builders."""

from __future__ import annotations

import datetime
import re
import threading

import pytest

import trading
from collector import Collector
import vemar_lyx
from sim import wire
from vemar_lyx import (BSAction, FutOptMarketType, FutOptOrder, FutOptOrderType, FutOptPriceType,
                       TimeInForce)

pytestmark = pytest.mark.timeout(120)

# Product rows the login loads: the futures code TXF is the product FITX, MXF is FIMTX; the option
# TXO has the strike multiplier 1 and TXY (no "orsy") cannot be ordered.
FUTURES_ROWS = [{"txsy": "TXF", "symb": "FITX", "type": 1}, {"txsy": "MXF", "symb": "FIMTX", "type": 1}]
OPTION_ROWS = [{"txsy": "TXO", "symb": "TXO", "sptp": 1, "orsy": "", "type": 2},
               {"txsy": "TXY", "symb": "TXY", "sptp": 1, "type": 2}]

YEAR = datetime.date.today().year
DIGIT = str(YEAR % 10)
NEXT_DIGIT = str((YEAR + 1) % 10)
TODAY = datetime.date.today().strftime("%Y%m%d")

ACCOUNT_KEYS = {"comp": "9801", "sett": "1234567", "clerk": "32800", "domn": "2", "sbdm": "0", "_json": 1}

# One order as the server reports it, in its object form.
ORDER_ROW = {"_oxtp": 0, "domn": 2, "date": "20250601", "lino": 1, "txse": "00001", "comp": 9801,
             "sett": "1234567", "comm": "A0001", "asty": 1, "mark": "TAIMEX", "symb": "FITX", "exdt": 202506,
             "losh": 1, "txpt": 0, "txpr": 17500.0, "txsh": 2, "txcn": 0, "txtr": 0, "txst": 10,
             "tttm": "090000123"}
ORDER_KEYS = ["_oxtp", "domn", "date", "lino", "sess", "txse", "comp", "sett", "comm", "asty", "mark", "symb", "txun",
              "curr", "exdt", "stpr", "capu", "losh", "sesy", "seed", "sesp", "secp", "sels", "txpt", "txpr", "txvp",
              "txsh", "txvs", "txcn", "txtr", "txst", "ttst", "txex", "txem", "txtm", "ttov", "ttor", "ttpt", "clor",
              "tttm", "ttec", "txec", "ttck", "XBFTXSTTS"]
ORDER_ARRAY = [ORDER_ROW.get(key) for key in ORDER_KEYS]

ORDER_PRINTED = """FutOptOrderResult {
    function_type: 0,
    date: "20250601",
    seq_no: "00001",
    branch_no: "9801",
    account: "1234567",
    order_no: "A0001",
    asset_type: 1,
    market: "TAIMEX",
    market_type: Future,
    symbol: "FITX",
    unit: None,
    currency: None,
    expiry_date: "202506",
    strike_price: None,
    call_put: None,
    buy_sell: Buy,
    symbol_leg2: None,
    expiry_date_leg2: None,
    strike_price_leg2: None,
    call_put_leg2: None,
    buy_sell_leg2: None,
    price_type: Limit,
    price: 17500,
    after_price: None,
    lot: 2,
    after_lot: None,
    time_in_force: ROD,
    order_type: New,
    status: 10,
    is_pre_order: false,
    after_price_type: None,
    filled_lot: None,
    filled_money: None,
    before_lot: None,
    before_price: None,
    user_def: None,
    last_time: "090000123",
    details: None,
    error_message: None,
}"""

UNREADABLE = ("回傳格式解析失敗: 原因 invalid type: string \"oops\", expected struct FutOptOrderResultHidden "
              "請洽所屬營業員")
BATCH_LIMIT = ("Exceeded the maximum limit for batch orders per order. Please reduce the number of orders in the "
               "batch order. Max of 100 orders.")


@pytest.fixture
def ft(trader):
    """The trader, its session's symbol maps loaded once per login."""
    if not getattr(trader, "maps_loaded", False):
        trader.sim.script_login(trading.PID)
        for lino, rows in (("1", FUTURES_ROWS), ("2", OPTION_ROWS)):
            trader.sim.script("GetNFOMacomExt", wire.ok_body(NFOMACOMS={"NFOMACOMS": rows}), match={"lino": lino})
        assert trader.sdk.login(trading.PID, "pw", trader.cert.path, trader.cert.password).is_success
        trader.sim.clear()
        trader.maps_loaded = True
    return trader


def future_order(symbol=f"TXFF{DIGIT}", price="17500", lot=2, **extra):
    return FutOptOrder(FutOptMarketType.Future, FutOptPriceType.Limit, TimeInForce.ROD, FutOptOrderType.New,
                       BSAction.Buy, symbol, lot=lot, price=price, **extra)


def sent(ft, code, count=1):
    """The bodies of the calls of `code`, each checked for its signature and returned without it."""
    calls = ft.sim.calls(code)
    assert len(calls) == count
    for call in calls:
        trading.verify_signature(ft.cert, call.body)
    return [trading.unsigned(call.body) for call in calls]


def reported(ft, row=None):
    """A `FutOptOrderResult` as a placement reports it."""
    ft.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=row or ORDER_ROW))
    result = ft.sdk.futopt.place_order(ft.futopt, future_order())
    assert result.is_success, result.message
    ft.sim.clear()
    return result.data


# ---------------------------------------------------------------------------------------------- class

UNBLOCK = "unblock (bool, optional): Using unblock mode; default: False"
METHODS = [
    ("place_order", "($self, account, py_order, unblock=None)", "Send in a new order",
     ["account (Account): Ordering account", "order (OrderObject): The order content", UNBLOCK],
     "An object contains order information. (If using unblock mode, the order result may not contain whole "
     "information.)"),
    ("cancel_order", "($self, account, order_res, unblock=None)", "Cancel an active order",
     ["account (Account): Ordering account", "target_order (FutOptOrderResult): Order to be deleted", UNBLOCK],
     "An object contains modified order information"),
    ("make_modify_price_obj", "($self, order, price=None, price_type=None)", "Set price change for order",
     ["target_order (FutOptOrderResult): Order to be modified",
      "price (str, optional): Modify price (If the 'priceType' field is entered, this field should be None or empty)",
      "priceType (FutOptPriceType, optional): Modify price type (If the 'price' field is entered, this field should "
      "be None or empty)"],
     "An object contains the order are prepared modify price"),
    ("make_modify_lot_obj", "($self, order, lot)", "Set lot change for order",
     ["target_order (FutOptOrderResult): Order for lot adjustment", "lot (int): Modify lot"],
     "An object contains the order are prepared modify lot"),
    ("modify_price", "($self, account, order_res, unblock=None)", "Modify order price",
     ["account (Account): Ordering account", "FutOptModifyPrice (object): Object for price adjustment", UNBLOCK],
     "An object contains modified order information"),
    ("modify_lot", "($self, account, order_res, unblock=None)", "Modify order lot",
     ["account (Account): Ordering account", "FutOptModifyLot (object): Object for lot adjustment", UNBLOCK],
     "An object contains modified order information"),
    ("batch_place_order", "($self, account, orders)", "Send in a new batch order",
     ["account (Account): Ordering account", "order_object (list of OrderObject): The order list content"],
     "A list contains one or more order result objects"),
    ("batch_modify_lot", "($self, account, orders)", "Batch modify order lot",
     ["account (Account): Ordering account", "FutOptModifyLot (list of object): Object list for lot adjustment"],
     "A list contains one or more modified order information"),
    ("batch_modify_price", "($self, account, orders)", "Batch Modify order price",
     ["account (Account): Ordering account",
      "FutOptModifyPrice (list of object): Object list for price adjustment"],
     "A list contains one or more modified order information"),
    ("batch_cancel_order", "($self, account, orders)", "Batch cancel active order",
     ["account (Account): Ordering account", "target_order (list of FutOptOrderResult): Order list to be cancel"],
     "A list contains one or more modified order information"),
    ("batch_order_lists", "($self, account)", "Get batch order record list",
     ["account (Account): Ordering account"], "A list contains one or more BatchResult objects"),
    ("batch_order_detail", "($self, account, batch)", "Check execution status of batch list",
     ["account (Account): Ordering account", "Batch order list (BatchResult): Query batch result"],
     "A list contains one or more BatchResult objects"),
]


def test_methods_in_class_order_with_signatures_and_docstrings(trader):
    cls = type(trader.sdk.futopt)
    ours = {name for name, *_ in METHODS}
    assert [name for name in vars(cls) if name in ours] == [name for name, *_ in METHODS]
    for name, signature, summary, arguments, returns in METHODS:
        method = getattr(cls, name)
        assert method.__text_signature__ == signature
        head = summary + "\n\nArgs:\n" + "".join(f"  {line}\n" for line in arguments) + f"\nReturns:\n  {returns}\n\n"
        assert method.__doc__.startswith(head), name


# ---------------------------------------------------------------------------------------------- place

PLACE_CASES = [
    pytest.param(
        future_order(), None,
        {"_oxtp": "0", "lino": "1", "losh": "1", "symb": "FITX", "mark": "TAIMEX", "exdt": f"{YEAR}06",
         "txpt": "0", "txpr": "17500", "txsh": 2, "txcn": "0", "txtr": "0"},
        id="future-limit"),
    pytest.param(
        FutOptOrder(FutOptMarketType.FutureNight, FutOptPriceType.Market, TimeInForce.IOC, FutOptOrderType.Close,
                    BSAction.Sell, f"MXFL{NEXT_DIGIT}", buy_sell2=BSAction.Buy), True,
        {"_oxtp": "0", "_asyn": 2, "lino": "31", "losh": "2", "symb": "FIMTX", "mark": "TAIMEX",
         "exdt": f"{YEAR + 1}12", "txpt": "10", "txpr": None, "txsh": None, "txcn": "20", "txtr": "1", "sels": "1"},
        id="night-market-no-lot"),
    pytest.param(
        FutOptOrder(FutOptMarketType.Option, FutOptPriceType.Limit, TimeInForce.FOK, FutOptOrderType.Auto,
                    BSAction.Buy, f"TXO18000F{DIGIT}", buy_sell2=BSAction.Sell, symbol2=f"TXO17500R{DIGIT}", lot=1,
                    price="55.5", user_def="mine"), False,
        {"_oxtp": "0", "lino": "2", "losh": "1", "symb": "TXO", "mark": "TAIMEX", "exdt": f"{YEAR}06",
         "txpt": "0", "txpr": "55.5", "txsh": 1, "txcn": "10", "txtr": "2", "capu": "1", "stpr": "180000",
         "sesy": "TXO", "secp": "2", "sesp": "175000", "seed": f"{YEAR}06", "sels": "2", "clor": "mine"},
        id="option-spread"),
]


@pytest.mark.parametrize("order, unblock, data", PLACE_CASES)
def test_place_order_sends_the_resolved_order_signed(ft, order, unblock, data):
    ft.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    result = ft.sdk.futopt.place_order(ft.futopt, order, unblock)
    assert result.is_success, result.message
    assert str(result.data) == ORDER_PRINTED
    [body] = sent(ft, "SetXBFTXOrd")
    assert body == {**ACCOUNT_KEYS, **data}
    assert ft.sim.calls("SetXBFTXOrd")[0].header["_intf"] == "ICPXBF"


def test_unblock_absent_none_and_false_send_the_same_body(ft):
    for unblock in ((), (None,), (False,)):
        ft.sdk.futopt.place_order(ft.futopt, future_order(), *unblock)
    bodies = sent(ft, "SetXBFTXOrd", 3)
    assert all("_asyn" not in body for body in bodies)
    assert bodies[0] == bodies[1] == bodies[2]


PLACE_REFUSALS = [
    (future_order(symbol="", lot=0, price=None),
     "Symbol should not be null and empty. Please recheck the symbol input."),
    (future_order(lot=0, price=None), "Quantity must >= 1, input is 0"),
    (future_order(lot=-3), "Quantity must >= 1, input is -3"),
    (future_order(price=None), "Must Provide Price"),
    (future_order(price="1e3"), "Price should be numbers with up to 2 decimal places, input is 1e3"),
    (future_order(price="1,000"), "Price should be numbers with up to 2 decimal places, input is 1,000"),
    (future_order(price="-" + "9" * 400), "Price should be numbers with up to 2 decimal places, input is -" + "9" * 400),
    (FutOptOrder(FutOptMarketType.Future, FutOptPriceType.Market, TimeInForce.IOC, FutOptOrderType.New,
                 BSAction.Buy, f"TXFF{DIGIT}", price=""), "Price should be empty"),
    (future_order(symbol=f"TXFM{DIGIT}"), "Symbol month part error"),
    (future_order(symbol="TXFF" + str((YEAR + 2) % 10)), "Year value error, input is " + str((YEAR + 2) % 10)),
    (future_order(symbol=f"ZZFF{DIGIT}"), "Symbol Name error"),
    (FutOptOrder(FutOptMarketType.Option, FutOptPriceType.Limit, TimeInForce.ROD, FutOptOrderType.New,
                 BSAction.Buy, f"TXO1800F{DIGIT}", lot=1, price="1"), "Symbol length is not long enough"),
    (FutOptOrder(FutOptMarketType.Option, FutOptPriceType.Limit, TimeInForce.ROD, FutOptOrderType.New,
                 BSAction.Buy, f"TXO18A00F{DIGIT}", lot=1, price="1"), "invalid digit found in string"),
    (FutOptOrder(FutOptMarketType.Option, FutOptPriceType.Limit, TimeInForce.ROD, FutOptOrderType.New,
                 BSAction.Buy, f"TXY18000F{DIGIT}", lot=1, price="1"), "Symbol Name error"),
]


@pytest.mark.parametrize("order, message", PLACE_REFUSALS)
def test_refused_orders_send_nothing(ft, order, message):
    result = ft.sdk.futopt.place_order(ft.futopt, order)
    assert (result.is_success, result.message, result.data) == (False, message, None)
    assert ft.sim.calls("SetXBFTXOrd") == []


def test_long_user_text_is_cut_and_reported_and_the_order_object_kept(ft):
    events = Collector()
    ft.sdk.set_on_event(events)
    order = future_order(user_def="ABCDEFGHIJKL")
    ft.sdk.futopt.place_order(ft.futopt, order)
    [body] = sent(ft, "SetXBFTXOrd")
    assert body["clor"] == "ABCDEFGHIJ"
    assert order.user_def == "ABCDEFGHIJKL"
    assert events.wait(1) == [
        ("400", "[委託單資訊] 自訂欄位長度超過10位元，您的文字[ABCDEFGHIJKL]，系統將進行自動截取；請檢視自訂欄位的長度。")]


# ---------------------------------------------------------------------------------------------- replies

@pytest.mark.parametrize("member", [ORDER_ROW, ORDER_ARRAY], ids=["object", "array"])
def test_reply_in_either_form(ft, member):
    ft.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=member))
    result = ft.sdk.futopt.place_order(ft.futopt, future_order())
    assert str(result.data) == ORDER_PRINTED


def test_reply_with_steps_prints_them_nested(ft):
    steps = {"XBFTXSTTS": [{"tttp": 50, "tttm": "090001", "ttov": 4, "ttor": 1000.0, "ttra": 600.0}]}
    ft.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD={**ORDER_ROW, "ttck": "9090", "XBFTXSTTS": steps}))
    result = ft.sdk.futopt.place_order(ft.futopt, future_order())
    assert str(result.data) == ORDER_PRINTED.replace("""    details: None,
    error_message: None,
""", """    details: [
        FutOptOrderDetail {
            function_type: 50,
            modified_time: "090001",
            before_lot: 4,
            after_lot: None,
            before_price: 250,
            after_price: 600,
            filled_money: 600,
            error_message: None,
            status: None,
            err_msg: None,
        },
    ],
    error_message: "交易所穩定價格機制啟動，剩餘口數已取消",
""")
    assert [d.before_price for d in result.data.details] == [250.0]


REPLY_FAILURES = [
    (wire.ok_body(XBFTXORD="oops"), UNREADABLE),
    (wire.ok_body(), "查無資料"),
    (wire.error_body("委託失敗"), "委託失敗"),
]


@pytest.mark.parametrize("body, message", REPLY_FAILURES)
def test_reply_failures(ft, body, message):
    ft.sim.script("SetXBFTXOrd", body)
    result = ft.sdk.futopt.place_order(ft.futopt, future_order())
    assert (result.is_success, result.message, result.data) == (False, message, None)


# ---------------------------------------------------------------------------------------------- changes

def test_cancel_and_changes_send_their_bodies(ft):
    order = reported(ft)
    futopt = ft.sdk.futopt
    cases = [
        (lambda: futopt.cancel_order(ft.futopt, order, True),
         {"_oxtp": "30", "_asyn": 2, "txse": "00001", "comm": "A0001", "date": "20250601", "symb": "FITX"}),
        (lambda: futopt.modify_price(ft.futopt, futopt.make_modify_price_obj(order, "17550")),
         {"_oxtp": "15", "txse": "00001", "comm": "A0001", "date": "20250601", "asty": "1", "symb": "FITX",
          "ttra": "17550", "ttpt": "0"}),
        (lambda: futopt.modify_price(ft.futopt, futopt.make_modify_price_obj(order, None, FutOptPriceType.Reference)),
         {"_oxtp": "15", "txse": "00001", "comm": "A0001", "date": "20250601", "asty": "1", "symb": "FITX",
          "ttpt": "21"}),
        (lambda: futopt.modify_lot(ft.futopt, futopt.make_modify_lot_obj(order, 0)),
         {"_oxtp": "20", "txse": "00001", "comm": "A0001", "date": "20250601", "asty": "1", "symb": "FITX",
          "ttva": 0}),
    ]
    ft.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    for action, _ in cases:
        assert action().is_success
    bodies = sent(ft, "SetXBFTXOrd", len(cases))
    assert bodies == [{**ACCOUNT_KEYS, **data} for _, data in cases]


def test_cancel_without_order_number_sends_an_empty_one_and_without_symbol_is_refused(ft):
    order = reported(ft, {**ORDER_ROW, "comm": None})
    ft.sdk.futopt.cancel_order(ft.futopt, order)
    [body] = sent(ft, "SetXBFTXOrd")
    assert body["comm"] == ""
    ft.sim.clear()
    order.symbol = None
    result = ft.sdk.futopt.cancel_order(ft.futopt, order)
    assert (result.is_success, result.message) == (False, "此單無法進行刪改，請使用委託查詢此單狀態")
    assert ft.sim.calls("SetXBFTXOrd") == []


PRICE_CHANGE_REFUSALS = [
    ("17500", FutOptPriceType.Market, FutOptPriceType.Limit, "MarketPrice cannot change to others"),
    (None, FutOptPriceType.Limit, FutOptPriceType.Limit, "Must Provide Price"),
    (None, FutOptPriceType.Limit, FutOptPriceType.Market, "MarketPrice cannot change from others"),
    (None, FutOptPriceType.Limit, None, "Not enough parameter to modify price"),
    ("1", FutOptPriceType.Limit, FutOptPriceType.Reference, "Price should be empty"),
    ("12a", FutOptPriceType.Limit, FutOptPriceType.Limit,
     "Price should be numbers with up to 2 decimal places, input is 12a"),
    # Read as floats, but not finite: never sent as a price.
    *[(price, FutOptPriceType.Limit, new_type, "Price should be numbers with up to 2 decimal places, input is " + price)
      for price in ["nan", "inf", "-Infinity", "1e400", "9" * 400] for new_type in [FutOptPriceType.Limit, None]],
]


@pytest.mark.parametrize("price, order_type, new_type, message", PRICE_CHANGE_REFUSALS)
def test_refused_price_changes_send_nothing(ft, price, order_type, new_type, message):
    change = ft.sdk.futopt.make_modify_price_obj(reported(ft), "1")
    change.price_type, change.new_price, change.new_price_type = order_type, price, new_type
    for result in (ft.sdk.futopt.modify_price(ft.futopt, change),
                   ft.sdk.futopt.batch_modify_price(ft.futopt, [change])):
        assert (result.is_success, result.message, result.data) == (False, message, None)
    assert ft.sim.calls() == []


def test_a_price_that_is_not_finite_is_built_but_not_sent(ft):
    change = ft.sdk.futopt.make_modify_price_obj(reported(ft), "nan")
    assert (change.new_price, change.new_price_type) == ("nan", FutOptPriceType.Limit)
    result = ft.sdk.futopt.modify_price(ft.futopt, change)
    assert (result.is_success, result.message) == (
        False, "Price should be numbers with up to 2 decimal places, input is nan")
    assert ft.sim.calls("SetXBFTXOrd") == []


# Without a new price type the price is passed on unread: refused only where a lenient reader
# (blanks trimmed, hexadecimal, "nan(...)") would take it as a number that is not finite.
@pytest.mark.parametrize("price", [" inf", "inf ", "1e400 ", "nan(1)", "0x1p2000", "-NAN", "\t-Infinity\n",
                                   " " + "9" * 400, "inf\x00x"])
def test_unread_prices_that_read_as_not_finite_are_refused(ft, price):
    change = ft.sdk.futopt.make_modify_price_obj(reported(ft), "1")
    change.new_price, change.new_price_type = price, None
    for result in (ft.sdk.futopt.modify_price(ft.futopt, change),
                   ft.sdk.futopt.batch_modify_price(ft.futopt, [change])):
        assert (result.is_success, result.message, result.data) == (
            False, "Price should be numbers with up to 2 decimal places, input is " + price, None)
    assert ft.sim.calls() == []


@pytest.mark.parametrize("price", ["abc", "1e3", "-5", "1e-400"])
def test_unread_prices_that_are_no_number_or_finite_are_sent_as_written(ft, price):
    change = ft.sdk.futopt.make_modify_price_obj(reported(ft), "1")
    change.new_price, change.new_price_type = price, None
    ft.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    ft.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW]}))
    assert ft.sdk.futopt.modify_price(ft.futopt, change).is_success
    assert ft.sdk.futopt.batch_modify_price(ft.futopt, [change]).is_success
    [single] = sent(ft, "SetXBFTXOrd")
    [batch] = sent(ft, "BatXBFTXOrd")
    assert single == {**ACCOUNT_KEYS, "_oxtp": "15", "txse": "00001", "comm": "A0001", "date": "20250601",
                      "asty": "1", "symb": "FITX", "ttra": price}
    assert batch == {**ACCOUNT_KEYS, "_oxtp": "15", "date": TODAY, "lino1": "1", "txse1": "00001", "ttra1": price}


@pytest.mark.parametrize("price", ["1e3", "-5", "1e-400"])
def test_price_changes_take_exponent_and_sign(ft, price):
    change = ft.sdk.futopt.make_modify_price_obj(reported(ft), price)
    ft.sdk.futopt.modify_price(ft.futopt, change)
    [body] = sent(ft, "SetXBFTXOrd")
    assert body["ttra"] == price


def test_modify_builders(ft):
    futopt = ft.sdk.futopt
    order = reported(ft, {**ORDER_ROW, "comm": None})
    cases = [
        (futopt.make_modify_price_obj(order), None, None),
        (futopt.make_modify_price_obj(order, "17550"), "17550", FutOptPriceType.Limit),
        (futopt.make_modify_price_obj(order, price_type=FutOptPriceType.Market), None, FutOptPriceType.Market),
    ]
    for change, new_price, new_type in cases:
        assert type(change).__name__ == "FutOptModifyPrice"
        assert (change.txse, change.order_no, change.date, change.asty, change.market_type, change.price_type,
                change.stock_no, change.new_price, change.new_price_type) == (
            "00001", "", "20250601", "1", FutOptMarketType.Future, FutOptPriceType.Limit, "FITX", new_price,
            new_type)
    lot = futopt.make_modify_lot_obj(order, -1)
    assert type(lot).__name__ == "FutOptModifyLot"
    assert (lot.txse, lot.order_no, lot.date, lot.asty, lot.market_type, lot.symbol, lot.new_quantity) == (
        "00001", "", "20250601", "1", FutOptMarketType.Future, "FITX", -1)

    order.price_type = None
    with pytest.raises(ValueError, match="^此單無法進行刪改，請使用委託查詢此單狀態$"):
        futopt.make_modify_price_obj(order, "1")
    assert futopt.make_modify_lot_obj(order, 1).symbol == "FITX"
    order.symbol = None
    for build in (lambda: futopt.make_modify_price_obj(order, "1"), lambda: futopt.make_modify_lot_obj(order, 1)):
        with pytest.raises(ValueError, match="^此單無法進行刪改，請使用委託查詢此單狀態$"):
            build()
    with pytest.raises(OverflowError):
        futopt.make_modify_lot_obj(order, 2**63)


CHANGE_ATTRIBUTES = {
    "FutOptModifyPrice": [("txse", "委託單號"), ("order_no", "委託書號"), ("date", "日期"), ("asty", "資產類別"),
                          ("market_type", ""), ("price_type", ""), ("stock_no", "商品代碼"),
                          ("new_price", "異動後有效價格"), ("new_price_type", "價格別異動")],
    "FutOptModifyLot": [("txse", "委託單號"), ("order_no", "委託書號"), ("date", "日期"), ("asty", "資產類別"),
                        ("market_type", ""), ("symbol", "商品代碼"), ("new_quantity", "異動後有效總量")],
}


def test_change_classes_attributes_setters_and_no_constructor(ft):
    order = reported(ft)
    for change in (ft.sdk.futopt.make_modify_price_obj(order, "1"), ft.sdk.futopt.make_modify_lot_obj(order, 1)):
        cls = type(change)
        found = [(k, v.__doc__) for k, v in vars(cls).items() if hasattr(v, "__set__")]
        assert found == CHANGE_ATTRIBUTES[cls.__name__]
        with pytest.raises(TypeError, match="^No constructor defined$"):
            cls()
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            del change.txse
        with pytest.raises(TypeError, match="^argument 'date': "):
            change.date = 20250601
        change.market_type = FutOptMarketType.OptionNight
        assert change.market_type == FutOptMarketType.OptionNight
        assert repr(change).startswith(f"<builtins.{cls.__name__} object at 0x")


def test_a_session_not_logged_in_refuses_after_the_account_kind(ft):
    sdk = vemar_lyx.CoreSDK(url=ft.sim.url)
    try:
        futopt = sdk.futopt
        assert futopt.place_order(ft.stock, future_order()).message == "帳號類別錯誤"
        for result in (futopt.place_order(ft.futopt, future_order()),
                       futopt.batch_cancel_order(ft.futopt, []),
                       futopt.batch_order_lists(ft.futopt)):
            assert (result.is_success, result.message, result.data) == (False, "Not Login Error", None)
    finally:
        sdk.logout()
    assert ft.sim.calls("SetXBFTXOrd") == ft.sim.calls("BatXBFTXOrd") == []


# ---------------------------------------------------------------------------------------------- batches

def test_batch_bodies(ft):
    futopt = ft.sdk.futopt
    order = reported(ft, {**ORDER_ROW, "comm": None})
    night = reported(ft, {**ORDER_ROW, "lino": 32, "comm": "B0002", "txse": "00002"})
    unknown = reported(ft, {**ORDER_ROW, "lino": 7, "comm": "C0003", "txse": "00003"})
    price_change = futopt.make_modify_price_obj(night, "17600")
    type_change = futopt.make_modify_price_obj(unknown, price_type=FutOptPriceType.RangeMarket)
    market = FutOptOrder(FutOptMarketType.Future, FutOptPriceType.Market, TimeInForce.IOC, FutOptOrderType.New,
                         BSAction.Buy, f"TXFF{DIGIT}")
    spread = FutOptOrder(FutOptMarketType.Future, FutOptPriceType.Limit, TimeInForce.ROD, FutOptOrderType.New,
                         BSAction.Sell, f"TXFF{DIGIT}", BSAction.Buy, f"MXFA{NEXT_DIGIT}", 1, "10", "tag")
    cases = [
        (lambda: futopt.batch_place_order(ft.futopt, (market, spread)),
         {"_oxtp": "10", "lino1": "1", "losh1": "1", "symb1": "FITX", "mark1": "TAIMEX", "exdt1": f"{YEAR}06",
          "txpt1": "10", "txpr1": None, "txsh1": None, "txcn1": "20", "txtr1": "0",
          "lino2": "1", "losh2": "2", "symb2": "FITX", "mark2": "TAIMEX", "exdt2": f"{YEAR}06", "txpt2": "0",
          "txpr2": "10", "txsh2": 1, "txcn2": "0", "txtr2": "0", "sesy2": "FIMTX", "seed2": f"{YEAR + 1}01",
          "sels2": "1", "clor2": "tag"}),
        (lambda: futopt.batch_modify_lot(ft.futopt, [futopt.make_modify_lot_obj(order, 3),
                                                     futopt.make_modify_lot_obj(unknown, -2)]),
         {"_oxtp": "20", "date": TODAY, "lino1": "1", "txse1": "00001", "ttva1": 3, "lino2": "", "txse2": "00003",
          "ttva2": -2}),
        (lambda: futopt.batch_modify_price(ft.futopt, [price_change, type_change]),
         {"_oxtp": "15", "date": TODAY, "lino1": "32", "txse1": "00002", "ttra1": "17600", "ttpt1": "0",
          "lino2": "", "txse2": "00003", "ttpt2": "15"}),
        (lambda: futopt.batch_cancel_order(ft.futopt, [order, night]),
         {"_oxtp": "30", "date": TODAY, "lino1": "1", "comm1": None, "lino2": "32", "comm2": "B0002"}),
        (lambda: futopt.batch_cancel_order(ft.futopt, []), {"_oxtp": "30", "date": TODAY}),
    ]
    ft.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW, ORDER_ARRAY]}))
    for action, _ in cases:
        result = action()
        assert result.is_success, result.message
        assert [str(row) for row in result.data] == [ORDER_PRINTED, ORDER_PRINTED]
    bodies = sent(ft, "BatXBFTXOrd", len(cases))
    assert bodies == [{**ACCOUNT_KEYS, **data} for _, data in cases]


def batch_of(ft, action, count):
    order = reported(ft)
    futopt = ft.sdk.futopt
    items = {
        "batch_place_order": lambda: future_order(),
        "batch_modify_lot": lambda: futopt.make_modify_lot_obj(order, 1),
        "batch_modify_price": lambda: futopt.make_modify_price_obj(order, "1"),
        "batch_cancel_order": lambda: order,
    }[action]
    return [items() for _ in range(count)]


BATCH_ACTIONS = ["batch_place_order", "batch_modify_lot", "batch_modify_price", "batch_cancel_order"]


@pytest.mark.parametrize("action", BATCH_ACTIONS)
def test_batch_limit_of_100(ft, action):
    entries = batch_of(ft, action, 101)
    ft.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": []}))
    result = getattr(ft.sdk.futopt, action)(ft.futopt, entries[:100])
    assert (result.is_success, result.data) == (True, [])
    [body] = sent(ft, "BatXBFTXOrd")
    assert "lino100" in body and "lino101" not in body
    ft.sim.clear()
    result = getattr(ft.sdk.futopt, action)(ft.futopt, entries)
    assert (result.is_success, result.message, result.data) == (False, BATCH_LIMIT, None)
    assert ft.sim.calls() == []


def test_batch_limit_comes_after_every_order_and_its_event(ft):
    events = Collector()
    ft.sdk.set_on_event(events)
    orders = [future_order() for _ in range(100)] + [future_order(user_def="ABCDEFGHIJK")]
    result = ft.sdk.futopt.batch_place_order(ft.futopt, orders)
    assert result.message == BATCH_LIMIT
    assert events.wait(1)[0][0] == "400"
    assert ft.sim.calls() == []


def test_batch_of_price_changes_judges_the_count_first(ft):
    changes = batch_of(ft, "batch_modify_price", 101)
    changes[0].new_price = None
    assert ft.sdk.futopt.batch_modify_price(ft.futopt, changes).message == BATCH_LIMIT


def test_batch_place_order_stops_at_the_first_refused_order(ft):
    result = ft.sdk.futopt.batch_place_order(ft.futopt, [future_order(), future_order(lot=0)])
    assert result.message == "Quantity must >= 1, input is 0"
    assert ft.sim.calls() == []


@pytest.mark.parametrize("body, message", [
    (wire.ok_body(XBFTXORDS={"XBFTXORDS": ["oops"]}), UNREADABLE),
    (wire.ok_body(XBFTXORDS={"XBFTXORDS": {}}),
     "回傳格式解析失敗: 原因 invalid type: map, expected a sequence 請洽所屬營業員"),
    (wire.ok_body(), "查無資料"),
    # A batch reply is taken whatever its status; without rows, the status that reports an error is the reason.
    (wire.error_body("批次失敗", TASystem={"oprn": "BatXBFTXOrd"}), "批次失敗"),
    (wire.ok_body(TASystem={"oprn": "BatXBFTXOrd"}, TAStatus="x"),
     "回傳格式解析失敗: 原因 invalid type: string \"x\", expected struct TAStatus 請洽所屬營業員"),
])
def test_batch_reply_failures(ft, body, message):
    order = reported(ft)
    actions = [
        lambda futopt: futopt.batch_place_order(ft.futopt, [future_order()]),
        lambda futopt: futopt.batch_modify_lot(ft.futopt, [futopt.make_modify_lot_obj(order, 1)]),
        lambda futopt: futopt.batch_modify_price(ft.futopt, [futopt.make_modify_price_obj(order, "1")]),
        lambda futopt: futopt.batch_cancel_order(ft.futopt, [order]),
    ]
    ft.sim.script("BatXBFTXOrd", body)
    for action in actions:
        result = action(ft.sdk.futopt)
        assert (result.is_success, result.message, result.data) == (False, message, None)


BATCH_ROW = {"_oxtp": 10, "date": "20250601", "comp": 9801, "sett": "1234567", "txse": "B0001"}


def test_batch_queries_send_their_bodies_unsigned(ft):
    ft.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [BATCH_ROW, list(BATCH_ROW.values())]}))
    result = ft.sdk.futopt.batch_order_lists(ft.futopt)
    assert result.is_success, result.message
    assert [(b.function_type, b.date, b.branch_no, b.account, b.batch_seq_no) for b in result.data] == [
        (10, "20250601", "9801", "1234567", "B0001")] * 2
    batch = result.data[0]
    ft.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ARRAY]}))
    detail = ft.sdk.futopt.batch_order_detail(ft.futopt, batch)
    assert [str(row) for row in detail.data] == [ORDER_PRINTED]
    bodies = [call.body for call in ft.sim.calls("BatXBFTXOrd")]
    assert bodies == [{**ACCOUNT_KEYS, "_oxtp": "120", "date": TODAY},
                      {**ACCOUNT_KEYS, "_oxtp": "100", "date": "20250601", "txse": "B0001"}]


@pytest.mark.parametrize("body, data, message", [
    (wire.ok_body(), [], None),
    (wire.ok_body(XBFTXORDS={"XBFTXORDS": []}), [], None),
    (wire.error_body("查詢失敗"), None, "查詢失敗"),
    (wire.ok_body(XBFTXORDS={"XBFTXORDS": [1]}), None,
     "回傳格式解析失敗: 原因 invalid type: integer `1`, expected struct BatchResult 請洽所屬營業員"),
])
def test_batch_query_replies(ft, body, data, message):
    ft.sim.script("BatXBFTXOrd", body)
    result = ft.sdk.futopt.batch_order_lists(ft.futopt)
    assert (result.data, result.message) == (data, message)


# ---------------------------------------------------------------------------------------------- arguments

def test_stock_account_is_refused_by_every_action(ft):
    futopt = ft.sdk.futopt
    order = reported(ft)
    ft.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [BATCH_ROW]}))
    batch_row = futopt.batch_order_lists(ft.futopt).data[0]
    ft.sim.clear()
    calls = [
        lambda a: futopt.place_order(a, future_order()),
        lambda a: futopt.cancel_order(a, order),
        lambda a: futopt.modify_price(a, futopt.make_modify_price_obj(order, "1")),
        lambda a: futopt.modify_lot(a, futopt.make_modify_lot_obj(order, 1)),
        lambda a: futopt.batch_place_order(a, [future_order()]),
        lambda a: futopt.batch_modify_lot(a, [futopt.make_modify_lot_obj(order, 1)]),
        lambda a: futopt.batch_modify_price(a, [futopt.make_modify_price_obj(order, "1")]),
        lambda a: futopt.batch_cancel_order(a, [order]),
        lambda a: futopt.batch_order_lists(a),
        lambda a: futopt.batch_order_detail(a, batch_row),
    ]
    for call in calls:
        result = call(ft.stock)
        assert (result.is_success, result.message, result.data) == (False, "帳號類別錯誤", None)
    assert ft.sim.calls() == []


def test_wrong_arguments_raise_type_error_before_sending(ft):
    futopt = ft.sdk.futopt
    order = reported(ft)
    cases = [
        (lambda: futopt.place_order(None, future_order()),
         "argument 'account': 'NoneType' object cannot be converted to 'Account'"),
        (lambda: futopt.place_order(ft.futopt, order), "argument 'py_order': 'FutOptOrderResult' object cannot be "
                                                       "converted to 'FutOptOrder'"),
        (lambda: futopt.cancel_order(ft.futopt, future_order()),
         "argument 'order_res': 'FutOptOrder' object cannot be converted to 'FutOptOrderResult'"),
        (lambda: futopt.batch_place_order(ft.futopt, [future_order(), order]),
         "argument 'orders': 'FutOptOrderResult' object cannot be converted to 'FutOptOrder'"),
        (lambda: futopt.batch_order_detail(ft.futopt, order),
         "argument 'batch': 'FutOptOrderResult' object cannot be converted to 'BatchResult'"),
    ]
    for call, message in cases:
        with pytest.raises(TypeError) as raised:
            call()
        assert str(raised.value) == message
    with pytest.raises(TypeError, match="^argument 'orders': "):
        futopt.batch_place_order(ft.futopt, "orders")
    with pytest.raises(TypeError, match="^argument 'unblock': 'int' object cannot be converted to"):
        futopt.place_order(ft.futopt, future_order(), 1)
    assert ft.sim.calls() == []


def test_silent_server_leaves_other_threads_running(ft):
    ft.sim.script("SetXBFTXOrd", none=True)
    results = []
    waiting = threading.Thread(target=lambda: results.append(ft.sdk.futopt.place_order(ft.futopt, future_order())))
    waiting.start()
    ft.sim.wait_calls("SetXBFTXOrd")
    # The waiting call holds neither lock: another thread's query gets through meanwhile.
    ft.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": []}))
    assert ft.sdk.futopt.batch_order_lists(ft.futopt).data == []
    assert waiting.is_alive()
    ft.sim.drop()
    waiting.join(30)
    assert (results[0].is_success, results[0].message) == (
        False, "Unable to make method calls because underlying connection is closed")


# ---------------------------------------------------------------------------------------------- log lines

TIMING = r"\d+(\.\d+)?(s|ms|µs|ns)"
ACCOUNT_DEBUG = 'Account { branch_no: "9801", account: "1234567", account_type: "futopt", name: "測試期權" }'


def test_order_action_log_lines(ft):
    order = reported(ft)
    ft.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))

    def calls():
        ft.sdk.futopt.place_order(ft.futopt, future_order(), True)
        ft.sdk.futopt.modify_lot(ft.futopt, ft.sdk.futopt.make_modify_lot_obj(order, 3))
        ft.sdk.futopt.cancel_order(ft.stock, order)
        ft.sdk.futopt.batch_modify_lot(ft.stock, [ft.sdk.futopt.make_modify_lot_obj(order, 3)])

    messages = [m for _, _, m in trading.logged_during(ft, calls)]
    order_debug = (f'FutOptOrder {{ oxtp: NewOrder, market_type: Future, date: "{TODAY}", buy_sell: Buy, '
                   f'symbol: "TXFF{DIGIT}", market: "TAIMEX", price_type: Limit, price: "17500", lot: 2, '
                   'time_in_force: ROD, order_type: New, symbol2: None, buy_sell2: None, user_def: None }')
    lot_debug = ('FutOptModifyLot { txse: "00001", order_no: "A0001", date: "20250601", asty: "1", '
                 'market_type: Future, symbol: "FITX", new_quantity: 3 }')
    ours = [m for m in messages if m.startswith(("[place_futopt_order]", "[modify_futopt_lot]", "[modify_lot]",
                                                 "[cancel_order]", "[batch modify volume]", "[cancel_futopt_order]"))]
    assert len(ours) == 6, ours
    assert ours[0] == f"[place_futopt_order] account={ACCOUNT_DEBUG},order={order_debug}, is_async=true"
    assert re.fullmatch(r"\[place_futopt_order\]: " + TIMING, ours[1])
    assert ours[2] == f"[modify_lot] order={lot_debug}, is_async=false"
    assert re.fullmatch(r"\[modify_futopt_lot\]: " + TIMING, ours[3])
    # Refused for the account kind: their first line is written, no timing line.
    assert ours[4].startswith('[cancel_order] order=FutOptOrderResult { function_type: 0, date: "20250601"')
    assert ours[4].endswith("error_message: None }, is_async=false")
    stock_debug = 'Account { branch_no: "6460", account: "26", account_type: "stock", name: "測試股票" }'
    assert ours[5] == f"[batch modify volume] account={stock_debug}, order_array=[{lot_debug}]"


ORDER_ONELINE = "FutOptOrderResult { " + ", ".join(line.strip().rstrip(",") for line in
                                                     ORDER_PRINTED.splitlines()[1:-1]) + " }"
BATCH_TARGET = "sdk_core::vemar::vemar_sdk::futopt::futopt_batch"


def test_order_action_log_lines_with_their_targets(ft):
    order = reported(ft)
    order_form = (f'FutOptOrder {{ oxtp: NewOrder, market_type: Future, date: "{TODAY}", buy_sell: Buy, '
                  f'symbol: "TXFF{DIGIT}", market: "TAIMEX", price_type: Limit, price: "17500", lot: 2, '
                  'time_in_force: ROD, order_type: New, symbol2: None, buy_sell2: None, '
                  'user_def: "ABCDEFGHIJKL" }')
    price_form = ('FutOptModifyPrice { txse: "00001", order_no: "A0001", date: "20250601", asty: "1", '
                  'market_type: Future, price_type: Limit, stock_no: "FITX", new_price: Some("17550"), '
                  'new_price_type: Some(Limit) }')
    ft.sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD=ORDER_ROW))
    ft.sim.script("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER_ROW]}))
    futopt = ft.sdk.futopt

    def calls():
        assert futopt.cancel_order(ft.futopt, order, True).is_success
        assert futopt.modify_price(ft.futopt, futopt.make_modify_price_obj(order, "17550")).is_success
        # The batch lines show the orders as given, before their user texts are cut.
        assert futopt.batch_place_order(ft.futopt, [future_order(user_def="ABCDEFGHIJKL")]).is_success
        assert futopt.batch_modify_price(ft.futopt, [futopt.make_modify_price_obj(order, "17550")]).is_success
        assert futopt.batch_cancel_order(ft.futopt, [order]).is_success
        assert futopt.batch_place_order(ft.stock, [future_order(user_def="ABCDEFGHIJKL")]).is_success is False

    expected = [
        ("INFO", "client", f"[cancel_order] order={ORDER_ONELINE}, is_async=true"),
        ("INFO", "client", "[cancel_futopt_order]: "),
        ("INFO", "client", f"[modify_price] order={price_form},is_async=false"),
        ("INFO", "client", "[modify_futopt_price]: "),
        ("INFO", "client", f"[batch futopt_place order] account={ACCOUNT_DEBUG}, order_array=[{order_form}]"),
        ("INFO", BATCH_TARGET, f"[batch order] condition=[{order_form}]"),
        ("INFO", "client", "[batch_place_futopt_order]: "),
        ("INFO", "client", f"[batch modify price] account={ACCOUNT_DEBUG}, order_array=[{price_form}]"),
        ("INFO", "client", "[batch_modify_futopt_price]: "),
        ("INFO", "client", f"[batch cancel order] account={ACCOUNT_DEBUG}, order_array=[{ORDER_ONELINE}]"),
        ("INFO", "client", "[batch_cancel_order]: "),
    ]
    records = [r for r in trading.logged_during(ft, calls) if r[1] in ("client", BATCH_TARGET)]
    assert trading.matches(records, expected), records
