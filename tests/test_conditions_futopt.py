"""Futures and options conditional orders through the simulator: the exact request of each kind of
placement, the night markets' "lino", the market type's default, the checks with their texts, the
cancellation and the queries."""

from __future__ import annotations

import datetime as dt
import json

import pytest

import conditions_wire as w
import trading
import vemar_lyx as v
from sim import wire

pytestmark = pytest.mark.timeout(120)

BS, TIF, SS = v.BSAction, v.TimeInForce, v.StopSign
MT, PT, OT = v.FutOptConditionMarketType, v.FutOptConditionPriceType, v.FutOptConditionOrderType
TC, TT, OP = v.TriggerContent, v.TradingType, v.Operator

START_S, END_S = w.slashed(w.today_utc()), w.slashed(w.today_utc(90))


def expiry(digit: int, month: int) -> str:
    # The current or the next local year that ends in the symbol's year digit; a symbol naming
    # neither keeps its month letter and year digit.
    year = dt.date.today().year
    for candidate in (year, year + 1):
        if candidate % 10 == digit:
            return f"{candidate}{month:02d}"
    return f"{chr(ord('A') + month - 1)}{digit}"


TXF = "FITX" + expiry(4, 4)  # "TXFD4" in the service's form


def order(**changes):
    values = dict(buy_sell=BS.Buy, symbol="TXFD4", market_type=MT.Future, price_type=PT.Limit, time_in_force=TIF.ROD,
                  order_type=OT.New, lot=2, price="17000.5")
    values.update(changes)
    return v.FutOptConditionOrder(**values)


def cond(symbol="TXFD4", value="17000", trigger=TC.MatchedPrice, kind=TT.Reference):
    return v.Condition(kind, symbol, trigger, value, OP.GreaterThanOrEqual)


def item(**changes):
    result = {"ID": w.PID, "IPAddress": w.IP, "InputMark": "0", "acno": "1234567", "amount": 0, "buySell": "B",
              "convertKind": "0", "convertValue": 0, "dayTradeID": "", "diff": 0, "marketType": "F", "notify": "O",
              "offsetType": " ", "openOffsetKind": "0", "orderCond": " ", "orderKind": None, "price": 1700050,
              "priceMark": "0", "stockNos": 2, "stockNosLimit": 0, "telNo": 0, "ticketID": TXF, "unit": "9801"}
    result.update(changes)
    return result


def script_placed(trader):
    trader.sim.script("AtxXBFTXORD", wire.ok_body(**w.placed()), intf="DAZIVOZER")


def sent(trader, oprn="AtxXBFTXORD"):
    [call] = trader.sim.calls(oprn)
    if oprn == "AtxXBFTXORD":
        trading.verify_signature(trader.cert, call.body)
    return trading.unsigned(call.body)


def ok(result):
    assert (result.is_success, result.message, result.data.guid) == (True, None, "G-1")


@pytest.mark.parametrize("market, market_code, symbol, letter, ticket, kind_no, lino", [
    (MT.Future, "F", "TXFD4", "F", TXF, "2301", None),
    (MT.FutureNight, "G", "TXFD4", "G", TXF, "2301", "31"),
    (MT.Option, "O", "TXO18000C4", "O", "TXO18000C4", "3301", None),
    (MT.OptionNight, "P", "TXO18000C4", "P", "TXO18000C4", "3301", "32"),
    # The condition's letter follows its symbol's length, the item's symbol the order's market.
    (MT.Option, "O", "TXFD4", "F", "TXFD4", "3301", None),
])
def test_single_condition_by_market(trader, market, market_code, symbol, letter, ticket, kind_no, lino):
    script_placed(trader)
    ok(trader.sdk.futopt.single_condition(trader.futopt, w.compact(w.today_utc()), END_S, SS.Full,
                                          cond(symbol), order(symbol=symbol, market_type=market)))
    symbol_part = TXF if len(symbol) < 8 else symbol
    parent = w.contract(START_S, END_S, kind_no, "0", sc1=f"{letter},{symbol_part},MP,1700000,1",
                        si1=item(marketType=market_code, ticketID=ticket))
    assert sent(trader) == w.body("Subscribe", parent, domn="2", lino=lino)


def test_multi_condition_with_child(trader):
    script_placed(trader)
    tp = v.FutOptTPSLOrder("17100", TIF.ROD, PT.Limit, OT.Close, price="17100.5")
    sl = v.FutOptTPSLOrder("16900", TIF.IOC, PT.RangeMarket, OT.Close, trigger=TC.AskPrice)
    child = v.FutOptTPSLWrapper(SS.Partial, tp=tp, sl=sl)
    conditions = [cond(), cond(value="500", trigger=TC.TotalQuantity)]
    ok(trader.sdk.futopt.multi_condition(trader.futopt, START_S, END_S, SS.Full, conditions,
                                         order(buy_sell=BS.Sell), child))
    base = item(buySell="S")
    leg = dict(base, buySell="B", openOffsetKind="1", offsetType="2")
    request = {
        "sO_C": w.contract(START_S, END_S, "2304", "1", stopSign="P",
                           sc1=f"F,{TXF},MP,1710000,2", si1=dict(leg, price=1710050),
                           sc2=f"F,{TXF},SP,1690000,1", si2=dict(leg, price=0, priceMark="8", orderCond="2")),
        "sO_P": w.contract(START_S, END_S, "2304", "0", sc1=f"F,{TXF},MP,1700000,1;F,{TXF},TQ,500,1", si1=base),
    }
    assert sent(trader) == w.body("Subscribe2", request, domn="2")


def test_time_slice_and_trail(trader):
    script_placed(trader)
    split = v.SplitDescription(v.TimeSliceOrderType.Type3, 10, 3, "090000", total_quantity=9, end_time="120000")
    ok(trader.sdk.futopt.time_slice_order(trader.futopt, START_S, END_S, SS.Full, split,
                                          order(market_type=MT.OptionNight, symbol="TXO18000C4")))
    trail = v.FutOptTrailOrder("TXFD4", "17000", v.Direction.Up, 3, BS.Buy, 2, PT.Limit, 5, TIF.ROD, OT.Close)
    ok(trader.sdk.futopt.trail_profit(trader.futopt, START_S, END_S, SS.Full, trail))
    first, second = (trading.unsigned(c.body) for c in trader.sim.calls("AtxXBFTXORD"))
    description = {"endTime": "120000", "interval": 10, "method": "47", "singleQuantity": 3, "startTime": "090000",
                   "totalQuantity": 9}
    parent = w.contract(START_S, END_S, "3303", "0", sc1="N,TIME,TT,090000,1",
                        si1=item(marketType="P", ticketID="TXO18000C4"))
    assert first == w.body("SplitSmartOrder", {"pso": {"Description": description, "po": parent}}, domn="2",
                           lino="32")
    trail_item = {"ID": w.PID, "IPAddress": w.IP, "InputMark": "0", "acno": "1234567", "amount": 0, "buySell": "B",
                  "convertKind": "0", "convertValue": 0, "dayTradeID": None, "diff": 5, "leadingCode": "01",
                  "marketType": "F", "notify": "O", "offsetType": "2", "openOffsetKind": "1", "orderCond": " ",
                  "orderKind": "", "price": 0, "priceMark": "0", "stockNos": 2, "stockNosLimit": 0, "telNo": 0,
                  "ticketID": TXF, "unit": "9801"}
    record = w.contract(START_S, END_S, "2305", "0", sc1=f"B,{TXF},MP,1700000?3,UT", si1=trail_item)
    assert second == w.body("Subscribe", record, domn="2")


def test_trigger_on_total_value_has_no_kind_number(trader):
    script_placed(trader)
    ok(trader.sdk.futopt.single_condition(trader.futopt, START_S, END_S, SS.Full,
                                          cond(value="5", trigger=TC.TotalValue), order()))
    assert json.loads(sent(trader)["request"])["orderKindNo"] == ""


def place(trader, **changes):
    args = dict(account=trader.futopt, start_date=START_S, end_date=END_S, stop_sign=SS.Full, condition=cond(),
                order=order())
    args.update(changes)
    return trader.sdk.futopt.single_condition(**args)


@pytest.mark.parametrize("changes, message", [
    # An order without a lot has no quantity to send.
    ({"order": order(lot=None)}, "Parameter lot error, please check document"),
    ({"order": order(lot=0)}, "Quantity must >= 1, input is 0"),
    ({"order": order(symbol="")}, "Symbol should not be null and empty. Please recheck the symbol input."),
    ({"order": order(price="1,5")}, "Price should be numbers with up to 2 decimal places, input is 1,5"),
    ({"order": order(price="99999999")}, "Price should be numbers with up to 2 decimal places, input is 99999999"),
    ({"order": order(price_type=PT.Market)}, "Price should be empty"),
    ({"order": order(market_type=MT.OptionNight), "condition": cond(kind=TT.Scheduled, trigger=TC.Time)},
     "Time Condition Not Support FutureNight or OptionNight"),
    ({"order": order(market_type=MT.OptionNight), "condition": cond(trigger=TC.Time), "end_date": "x"},
     "日期格式錯誤"),
    ({"account": "stock"}, "帳號類別錯誤"),
    ({"child_info": v.FutOptTPSLWrapper(SS.Full, sl=v.FutOptTPSLOrder("1", TIF.ROD, PT.Limit, OT.Close,
                                                                      price="abc"))},
     "Price should be numbers with up to 2 decimal places, input is abc"),
    ({"child_info": v.FutOptTPSLWrapper(SS.Full, tp=v.FutOptTPSLOrder("1", TIF.ROD, PT.Limit, OT.Close))},
     "PriceType 是 Limit 的時候, price 要有值"),
])
def test_refusals(trader, changes, message):
    if changes.get("account") == "stock":
        changes["account"] = trader.stock
    result = place(trader, **changes)
    assert (result.is_success, result.message, result.data) == (False, message, None)
    assert trader.sim.calls("AtxXBFTXORD") == []


def trail(trader, symbol="TXFD4", price="17000"):
    return trader.sdk.futopt.trail_profit(trader.futopt, START_S, END_S, SS.Full, v.FutOptTrailOrder(
        symbol, price, v.Direction.Up, 3, BS.Buy, 2, PT.Limit, 5, TIF.ROD, OT.Close))


def legs(tp_target=None, sl_target=None):
    return v.FutOptTPSLWrapper(SS.Full, tp=tp_target and v.FutOptTPSLOrder(tp_target, TIF.ROD, PT.Market, OT.Close),
                               sl=sl_target and v.FutOptTPSLOrder(sl_target, TIF.ROD, PT.Market, OT.Close))


@pytest.mark.parametrize("call, parameter", [
    (lambda t: place(t, condition=cond("TXFD4,MP,1")), "symbol"),
    (lambda t: place(t, condition=cond(value="17000,2")), "trigger_value"),
    (lambda t: place(t, child_info=v.FutOptTPSLWrapper(SS.Full, tp=v.FutOptTPSLOrder("17100;1", TIF.ROD, PT.Market,
                                                                                     OT.Close))),
     "target_price"),
    (lambda t: t.sdk.futopt.time_slice_order(t.futopt, START_S, END_S, SS.Full,
                                             v.SplitDescription(v.TimeSliceOrderType.Type1, 10, 3, "090000,1"),
                                             order()),
     "start_time"),
    (lambda t: trail(t, symbol="TXFD4,UT"), "symbol"),
    (lambda t: trail(t, symbol="TXFD4;X"), "symbol"),
])
def test_separators_in_spliced_texts_are_refused(trader, call, parameter):
    result = call(trader)
    assert (result.is_success, result.message, result.data) == (
        False, f"Parameter {parameter} error, please check document", None)
    assert trader.sim.calls() == []


def refused(parameter):
    return f"Parameter {parameter} error, please check document"


# Numbers the service reads from a text are never infinite, as written.
@pytest.mark.parametrize("call, message", [
    (lambda t: place(t, condition=cond(value="inf")), refused("trigger_value")),
    (lambda t: place(t, condition=cond(value="5e400", trigger=TC.TotalQuantity)), refused("trigger_value")),
    # Finite as given, beyond a double once written in hundredths.
    (lambda t: place(t, condition=cond(value="9" * 308)), refused("trigger_value")),
    (lambda t: t.sdk.futopt.multi_condition(t.futopt, START_S, END_S, SS.Full, [cond(), cond(value=" -Infinity")],
                                            order()),
     refused("trigger_value")),
    (lambda t: place(t, child_info=legs(tp_target="NaN")), refused("target_price")),
    (lambda t: place(t, child_info=legs(tp_target="17100", sl_target="INF")), refused("target_price")),
    (lambda t: place(t, child_info=legs(sl_target="9" * 308)), refused("target_price")),
    (lambda t: t.sdk.futopt.time_slice_order(t.futopt, START_S, END_S, SS.Full,
                                             v.SplitDescription(v.TimeSliceOrderType.Type1, 10, 3, "1e400"), order()),
     refused("start_time")),
    (lambda t: trail(t, price="9" * 308), "Price should be numbers with up to 2 decimal places, input is " + "9" * 308),
])
def test_numbers_that_are_not_finite_are_refused(trader, call, message):
    result = call(trader)
    assert (result.is_success, result.message, result.data) == (False, message, None)
    assert trader.sim.calls() == []


def test_a_value_that_is_no_number_is_sent_as_given(trader):
    script_placed(trader)
    ok(place(trader, condition=cond(value="abc"), child_info=legs(tp_target="abc")))
    request = json.loads(sent(trader)["request"])
    assert (request["sO_P"]["sc1"], request["sO_C"]["sc1"]) == (f"F,{TXF},MP,abc,1", f"F,{TXF},MP,abc,1")


def test_a_price_with_more_decimals_is_cut(trader):
    script_placed(trader)
    ok(place(trader, order=order(price="12.345")))
    assert json.loads(sent(trader)["request"])["si1"]["price"] == 1234


def test_trail_refusals(trader):
    trail = v.FutOptTrailOrder("TXFD4", "17000", v.Direction.Up, 3, BS.Buy, 2, PT.LimitUp, 5, TIF.ROD, OT.Close)
    result = trader.sdk.futopt.trail_profit(trader.futopt, START_S, END_S, SS.Full, trail)
    assert result.message == "ConditionPriceType 錯誤"


QUERIES = [
    (lambda f, a: f.get_condition_order(a), "QCT01", "2", None,
     {"acno": "1234567", "marketType": "F", "orderBy": "", "orderKindNo": "0", "telno": "0", "unit": "9801"}),
    (lambda f, a: f.get_condition_order(a, MT.FutureNight, v.ConditionStatus.Type2), "QCT02", "2", "31",
     {"acno": "1234567", "marketType": "G", "orderBy": "", "orderKindNo": "0", "telno": "0", "unit": "9801"}),
    (lambda f, a: f.get_condition_history(a, "20240101", "2024/1/2", MT.Option), "QCH01", "2", None,
     {"acno": "1234567", "endDate": "2024/01/02", "marketType": "O", "orderBy": "", "stDate": "2024/01/01",
      "telno": "0", "unit": "9801"}),
    (lambda f, a: f.get_trail_order(a, MT.OptionNight), "QMT01", "2", "32",
     {"acno": "1234567", "marketType": "P", "orderKindNo": "2305", "telno": "0", "unit": "9801"}),
    (lambda f, a: f.get_trail_history(a, "20240102", "20240101"), "QMH01", "2", None,
     {"acno": "1234567", "endDate": "2024/01/01", "marketType": "F", "stDate": "2024/01/02", "telno": "0",
      "unit": "9801"}),
    (lambda f, a: f.get_condition_order_by_id(a, "G"), "QByGuid", "2", None,
     {"dtfguid": "null", "dtguid": "null", "guid": "G"}),
    (lambda f, a: f.get_time_slice_order(a, "B", MT.FutureNight), "QByBatchNo", "2", "31", {"batchNo": "B"}),
]


@pytest.mark.parametrize("call, webapi, domn, lino, request_object", QUERIES)
def test_query_requests(trader, call, webapi, domn, lino, request_object):
    trader.sim.script("GetXBFTXOrd", wire.ok_body(RESPONSE=[[w.detail(acno="1234567")], ["0", ""]]),
                      intf="DAZIVOZER")
    result = call(trader.sdk.futopt, trader.futopt)
    assert (result.is_success, result.message, [d.guid for d in result.data]) == (True, None, ["G-1"])
    assert sent(trader, "GetXBFTXOrd") == w.body(webapi, request_object, domn=domn, lino=lino)


@pytest.mark.parametrize("call, oprn", [
    (lambda f, a, *m: f.get_condition_order(a, *m), "GetXBFTXOrd"),
    (lambda f, a, *m: f.get_condition_history(a, "20240101", "20240102", *m), "GetXBFTXOrd"),
    (lambda f, a, *m: f.get_condition_order_by_id(a, "G", *m), "GetXBFTXOrd"),
    (lambda f, a, *m: f.get_time_slice_order(a, "B", *m), "GetXBFTXOrd"),
    (lambda f, a, *m: f.get_trail_order(a, *m), "GetXBFTXOrd"),
    (lambda f, a, *m: f.get_trail_history(a, "20240101", "20240102", *m), "GetXBFTXOrd"),
    (lambda f, a, *m: f.cancel_condition_orders(a, "G", *m), "AtxXBFTXORD"),
])
def test_a_missing_market_type_is_the_day_futures_market(trader, call, oprn):
    trader.sim.script(oprn, wire.ok_body(RESPONSE=[[], ["0", ""]] if oprn == "GetXBFTXOrd" else [["0", ""]]),
                      intf="DAZIVOZER")
    for market in ((), (None,), (MT.Future,)):
        assert call(trader.sdk.futopt, trader.futopt, *market).is_success
    bodies = [trading.unsigned(c.body) for c in trader.sim.calls(oprn)]
    assert len(bodies) == 3 and bodies[0] == bodies[1] == bodies[2]
    assert (bodies[0]["domn"], "lino" in bodies[0]) == ("2", False)
    assert json.loads(bodies[0]["request"]).get("marketType", "F") == "F"


@pytest.mark.parametrize("market, lino", [(None, None), (MT.Option, None), (MT.OptionNight, "32")])
def test_cancel(trader, market, lino):
    trader.sim.script("AtxXBFTXORD", wire.ok_body(RESPONSE={"reply": {"replyCode": "0", "advisory": ""}}),
                      intf="DAZIVOZER")
    result = trader.sdk.futopt.cancel_condition_orders(trader.futopt, "G-1", market)
    assert (result.is_success, result.data) == (True, "")
    assert sent(trader) == w.body("CancelSubScribe", {"cancelCH": "32802", "cancelUser": w.PID, "guid": "G-1"},
                                  domn="2", lino=lino)


def test_stock_account_is_refused_where_the_account_is_checked(trader):
    futopt = trader.sdk.futopt
    results = [futopt.get_condition_order(trader.stock), futopt.get_trail_history(trader.stock, "20240101", "20240101"),
               futopt.cancel_condition_orders(trader.stock, "G")]
    assert [r.message for r in results] == ["帳號類別錯誤"] * 3
    assert trader.sim.calls() == []


def test_conditions_as_a_string_are_refused(trader):
    with pytest.raises(TypeError, match=r"^argument 'conditions': "):
        trader.sdk.futopt.multi_condition(trader.futopt, START_S, END_S, SS.Full, "ab", order())
    with pytest.raises(TypeError, match=r"^argument 'market_type': 'StopSign' object cannot be converted to "
                                        r"'FutOptConditionMarketType'$"):
        trader.sdk.futopt.get_trail_order(trader.futopt, SS.Full)
