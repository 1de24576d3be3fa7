"""Stock conditional orders through the simulator: the exact request of every kind of placement,
the input checks with their texts, the cancellation and the queries with their replies."""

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
CMT, CPT, COT = v.ConditionMarketType, v.ConditionPriceType, v.ConditionOrderType
TC, TT, OP = v.TriggerContent, v.TradingType, v.Operator

START, END = w.today_utc(-3), w.today_utc(30)
START_S, END_S = w.slashed(START), w.slashed(END)


def order(**changes):
    values = dict(buy_sell=BS.Buy, symbol="2330", market_type=CMT.Common, price_type=CPT.Limit,
                  time_in_force=TIF.ROD, order_type=COT.Stock, quantity=2000, price="580.5")
    values.update(changes)
    return v.ConditionOrder(**values)


def cond(symbol="2330", value="580", trigger=TC.MatchedPrice, kind=TT.Reference, comparison=OP.GreaterThanOrEqual):
    return v.Condition(kind, symbol, trigger, value, comparison)


def script_placed(trader, **reply):
    trader.sim.script("AtxXBFTXORD", wire.ok_body(**w.placed(**reply)), intf="DAZIVOZER")


def sent(trader, oprn="AtxXBFTXORD"):
    calls = trader.sim.calls(oprn)
    assert len(calls) == 1, calls
    call = calls[0]
    assert call.intf == "DAZIVOZER"
    if oprn == "AtxXBFTXORD":
        trading.verify_signature(trader.cert, call.body)
    else:
        assert not set(trading.SIGNATURE_KEYS) & set(call.body)
    return trading.unsigned(call.body)


def ok_guid(result, guid="G-1"):
    assert (result.is_success, result.message) == (True, None)
    assert type(result.data).__name__ == "ConditionOrderResult"
    assert result.data.guid == guid


# ---------------------------------------------------------------------------------------------
# Placements: the whole body of each kind

def test_single_condition_sends_the_condition_order(trader):
    script_placed(trader)
    result = trader.sdk.stock.single_condition(trader.stock, w.compact(START), END_S,
                                               SS.Full, cond(), order())
    ok_guid(result)
    parent = w.contract(START_S, END_S, "1301", "0", sc1="T,2330,MP,58000,1", si1=w.stock_item())
    assert sent(trader) == w.body("Subscribe", parent)


def test_multi_condition_of_one_sends_what_single_condition_sends(trader):
    script_placed(trader)
    trader.sdk.stock.single_condition(trader.stock, START_S, END_S, SS.Partial, cond(), order())
    trader.sdk.stock.multi_condition(trader.stock, START_S, END_S, SS.Partial, (cond(),), order())
    first, second = trader.sim.calls("AtxXBFTXORD")
    assert trading.unsigned(first.body) == trading.unsigned(second.body)


def test_multi_condition_with_take_profit_and_stop_loss(trader):
    script_placed(trader, key="SmartOrder2Response")
    tp = v.TPSLOrder("600", TIF.ROD, CPT.Limit, COT.Stock, price="601.25")
    sl = v.TPSLOrder("550.005", TIF.IOC, CPT.Market, COT.Margin, trigger=TC.BidPrice)
    child = v.TPSLWrapper(SS.UntilEnd, end_date=w.compact(END), tp=tp, sl=sl, intraday=True)
    conditions = [cond(value="1.235"), cond(value="1000", trigger=TC.TotalQuantity, comparison=OP.LessThan)]
    ok_guid(trader.sdk.stock.multi_condition(trader.stock, START_S, END_S, SS.Full, conditions,
                                             order(market_type=CMT.Odd, quantity=500), child))
    item = w.stock_item(leadingCode="02", stockNos=500)
    parent = w.contract(START_S, END_S, "1304", "0", sc1="S,2330,MP,124,1;S,2330,TQ,1000,6", si1=item)
    child_record = w.contract(
        START_S, END_S, "1304", "1", stopSign="N",
        sc1="S,2330,MP,60000,1", si1=dict(item, buySell="S", price=60125, offsetType="2"),
        sc2="S,2330,BP,55000,2",
        si2=dict(item, buySell="S", price=0, priceMark="1", orderCond="2", orderKind="1", offsetType="2"))
    assert sent(trader) == w.body("Subscribe2", {"sO_C": child_record, "sO_P": parent})


@pytest.mark.parametrize("second, extra", [
    (None, {}),
    ([], {"sc2": "", "si2": w.stock_item(notify="C")}),
    ([cond("2317", "12.5", comparison=OP.GreaterThan)],
     {"sc2": "T,2317,MP,1250,5", "si2": w.stock_item(notify="C")}),
])
def test_stop_orders(trader, second, extra):
    script_placed(trader, key="SmartOrderAPIResponse")
    ok_guid(trader.sdk.stock.single_condition_stop(trader.stock, START_S, END_S, SS.Full, cond(), order(),
                                                   [cond(value="560", comparison=OP.LessThanOrEqual)], second))
    parent = w.contract(START_S, END_S, "1310", "0", sc1="T,2330,MP,58000,1", si1=w.stock_item())
    stop = w.contract(START_S, END_S, "1301", "2", sc1="T,2330,MP,56000,2", si1=w.stock_item(notify="C"), **extra)
    assert sent(trader) == w.body("SubscribeAPI", {"sO_P": parent, "sO_PEO": stop})


def test_stop_order_child_takes_the_entry_conditions_code(trader):
    script_placed(trader)
    child = v.TPSLWrapper(SS.Full, sl=v.TPSLOrder("500", TIF.ROD, CPT.Market, COT.Stock))
    trader.sdk.stock.multi_condition_stop(trader.stock, START_S, END_S, SS.Full, [cond(), cond(value="590")],
                                          order(), [], None, child)
    request = json.loads(sent(trader)["request"])
    assert list(request) == ["sO_C", "sO_P", "sO_PEO"]
    assert (request["sO_C"]["orderKindNo"], request["sO_P"]["orderKindNo"]) == ("1304", "1310")
    assert request["sO_C"]["si2"]["offsetType"] == "0"
    assert "si1" not in request["sO_C"] and "sc1" not in request["sO_C"]


@pytest.mark.parametrize("method, quantities, end_time, sc1_value, wire_totals", [
    (v.TimeSliceOrderType.Type1, (5000, 20000), None, "090500", (5, 20)),
    (v.TimeSliceOrderType.Type2, (5000, None), "133000", "090500", (5, None)),
    (v.TimeSliceOrderType.Type4, (5000, None), "133000", "091000", (5, 0)),
    (v.TimeSliceOrderType.Type5, (5000, 20000), "133000", "091000", (5000, 20000)),
])
def test_time_slice_orders(trader, method, quantities, end_time, sc1_value, wire_totals):
    script_placed(trader)
    split = v.SplitDescription(method, 30, quantities[0], "090500", total_quantity=quantities[1], end_time=end_time)
    end = w.slashed(w.today_utc(180))
    ok_guid(trader.sdk.stock.time_slice_order(trader.stock, START_S, end, SS.Full, split, order()))
    description = {"endTime": end_time, "interval": 30, "method": {"Type1": "41", "Type2": "46", "Type4": "16",
                                                                  "Type5": "17"}[repr(method).split(".")[1]],
                   "singleQuantity": wire_totals[0], "startTime": "090500", "totalQuantity": wire_totals[1]}
    parent = w.contract(START_S, end, "1303", "0", sc1=f"N,TIME,TT,{sc1_value},1", si1=w.stock_item())
    assert sent(trader) == w.body("SplitSmartOrder", {"pso": {"Description": description, "po": parent}})


@pytest.mark.parametrize("price_type, diff_member", [(CPT.Limit, {"diff": 3}), (CPT.Market, {})])
def test_trail_profit(trader, price_type, diff_member):
    script_placed(trader)
    trail = v.TrailOrder("2330", "580.12", v.Direction.Down, 5, BS.Sell, 2999, price_type, 3, TIF.FOK, COT.Short)
    ok_guid(trader.sdk.stock.trail_profit(trader.stock, START_S, END_S, SS.Full, trail))
    item = {"ID": w.PID, "IPAddress": w.IP, "InputMark": "0", "acno": "26", "amount": 0, "buySell": "S",
            "convertKind": "0", "convertValue": 0, "dayTradeID": None, "leadingCode": "01", "marketType": "T",
            "notify": "O", "offsetType": "2", "orderCond": "1", "orderKind": "2", "price": 0,
            "priceMark": "1" if price_type == CPT.Market else "0", "stockNos": 2, "stockNosLimit": 0, "telNo": 0,
            "ticketID": "2330", "unit": "6460", **diff_member}
    record = w.contract(START_S, END_S, "1308", "0", sc1="A,2330,MP,58012?500,D", si1=item)
    assert sent(trader) == w.body("Subscribe", record)


def test_trail_profit_takes_any_account(trader):
    script_placed(trader)
    trail = v.TrailOrder("2330", "1", v.Direction.Up, 5, BS.Buy, 1000, CPT.Limit, 0, TIF.ROD, COT.Stock)
    ok_guid(trader.sdk.stock.trail_profit(trader.futopt, START_S, END_S, SS.Full, trail))
    request = json.loads(sent(trader)["request"])
    assert (request["sc1"], request["si1"]["acno"]) == ("A,2330,MP,100?500,U", "1234567")


def day_trade_date():
    return w.slashed((dt.datetime.now(dt.timezone.utc) + dt.timedelta(hours=8)).date())


@pytest.mark.parametrize("fix_session", ["absent", False, True])
def test_day_trade_orders(trader, fix_session):
    script_placed(trader, key="SmartOrderDTResponse")
    kwargs = {} if fix_session == "absent" else {"fix_session": fix_session}
    day_trade = v.ConditionDayTrade("132000", True, CPT.Limit, price="590")
    result = trader.sdk.stock.single_condition_day_trade(
        trader.stock, SS.Partial, "130000", cond("2317"), order(order_type=COT.Margin), day_trade, **kwargs)
    ok_guid(result)
    today = day_trade_date()
    item = w.stock_item(orderKind="1")
    closing = dict(item, buySell="S", price=59000, offsetType="0", orderKind="2")
    request = {
        "sO_DT": w.contract(today, today, "1309", "2", sc1="N,TIME,TT,132000,1", si1=closing),
        "sO_P": w.contract(today, today, "1309", "0", endTime="130000", autoCancelMark="Y", stopSign="P",
                           sc1="T,2317,MP,58000,1", si1=item),
    }
    if fix_session is True:
        request["sO_DTF"] = w.contract(today, today, "1309", "3", sc1="N,TIME,TT,134000,1",
                                       si1=dict(closing, priceMark="A", price=0))
    assert sent(trader) == w.body("SubscribeDT", request)


def test_day_trade_child_is_dated_today_under_1309(trader):
    script_placed(trader)
    child = v.TPSLWrapper(SS.Full, tp=v.TPSLOrder("600", TIF.ROD, CPT.Market, COT.Stock))
    trader.sdk.stock.multi_condition_day_trade(trader.stock, SS.Full, "", [cond()], order(order_type=COT.Short,
                                               buy_sell=BS.Sell),
                                               v.ConditionDayTrade("132000", False, CPT.Market), child, False)
    request = json.loads(sent(trader)["request"])
    today = day_trade_date()
    assert list(request) == ["sO_C", "sO_DT", "sO_P"]
    assert (request["sO_C"]["orderKindNo"], request["sO_C"]["stDate"], request["sO_C"]["endDate"]) == (
        "1309", today, today)
    assert (request["sO_DT"]["si1"]["buySell"], request["sO_DT"]["si1"]["orderKind"]) == ("B", "1")
    assert request["sO_P"]["autoCancelMark"] == "N"


def test_placement_reply_without_guid(trader):
    script_placed(trader, guid=None)
    result = trader.sdk.stock.single_condition(trader.stock, START_S, END_S, SS.Full, cond(), order())
    ok_guid(result, None)
    assert str(result.data) == "ConditionOrderResult {\n    guid: None,\n}"


# ---------------------------------------------------------------------------------------------
# Refusals before anything is sent

def place(trader, **changes):
    args = dict(account=trader.stock, start_date=START_S, end_date=END_S, stop_sign=SS.Full, condition=cond(),
                order=order())
    args.update(changes)
    return trader.sdk.stock.single_condition(**args)


@pytest.mark.parametrize("changes, message", [
    ({"order": order(symbol="", quantity=0)}, "Symbol should not be null and empty. Please recheck the symbol input."),
    ({"order": order(quantity=0)}, "Quantity must >= 1, input is 0"),
    ({"order": order(quantity=1500)}, "Quantity must be multiply of 1000, input is 1500"),
    ({"order": order(quantity=500000)}, "Quantity must small or equal to 499000, input is 500000"),
    ({"order": order(market_type=CMT.Odd, quantity=1000)}, "Quantity must < 1000, input is 1000"),
    ({"order": order(price="12.345")}, "Price should be numbers with up to 2 decimal places, input is 12.345"),
    ({"order": order(price=None)}, "Must Provide Price"),
    ({"order": order(price_type=CPT.Market, price="")}, "Price should be empty"),
    ({"order": order(buy_sell=BS.UnDefined)}, "No UnSupported or UnDefined type"),
    ({"order": order(time_in_force=TIF.UnSupported)}, "No UnSupported or UnDefined type"),
    ({"child_info": v.TPSLWrapper(SS.Full, tp=v.TPSLOrder("1", TIF.ROD, CPT.Limit, COT.Stock, trigger=TC.Time))},
     "PriceType 是 Limit 的時候, price 要有值"),
    ({"child_info": v.TPSLWrapper(SS.Full, sl=v.TPSLOrder("1", TIF.ROD, CPT.Market, COT.Stock,
                                                          trigger=TC.TotalValue))},
     "TPSLOrder TriggerContent Only Support  BidPirce , AskPrice, MatchPrice"),
    ({"child_info": v.TPSLWrapper(SS.Full, tp=v.TPSLOrder("1", TIF.ROD, CPT.Limit, COT.Stock, price="1.001"),
                                  sl=v.TPSLOrder("1", TIF.ROD, CPT.Limit, COT.Stock))},
     "Price should be numbers with up to 2 decimal places, input is 1.001"),
    ({"start_date": "2024-03-07"}, "日期格式錯誤"),
    ({"end_date": w.slashed(w.today_utc(91))}, "Conditional orders only support 90-day validity period."),
    ({"end_date": w.slashed(w.today_utc(-1))}, "Conditional orders only support 90-day validity period."),
    ({"order": order(quantity=0), "end_date": "x"}, "Quantity must >= 1, input is 0"),
    ({"condition": cond("2317"), "child_info": v.TPSLWrapper(SS.Full, end_date="2024-01-01")},
     "日期格式錯誤"),
])
def test_placement_refusals(trader, changes, message):
    result = place(trader, **changes)
    assert (result.is_success, result.message, result.data) == (False, message, None)
    assert trader.sim.calls("AtxXBFTXORD") == []


def test_refusals_of_the_other_placements(trader):
    stock = trader.sdk.stock
    two = [cond("2330"), cond("2317")]
    bad_child = v.TPSLWrapper(SS.Full, tp=v.TPSLOrder("1", TIF.ROD, CPT.Limit, COT.Stock))
    results = [
        stock.multi_condition(trader.stock, START_S, END_S, SS.Full, two, order()),
        stock.multi_condition_stop(trader.stock, START_S, END_S, SS.Full, two, order(), []),
        stock.single_condition_stop(trader.stock, START_S, END_S, SS.Full, cond(), order(), two),
        stock.single_condition(trader.futopt, START_S, END_S, SS.Full, cond(), order()),
        stock.time_slice_order(trader.stock, START_S, w.slashed(w.today_utc(181)), SS.Full,
                               v.SplitDescription(v.TimeSliceOrderType.Type1, 1, 1000, "090000"), order()),
        stock.time_slice_order(trader.stock, START_S, END_S, SS.Full,
                               v.SplitDescription(v.TimeSliceOrderType.Type4, 1, 1000, "090000", 1, "1300"), order()),
        stock.trail_profit(trader.stock, START_S, END_S, SS.Full,
                           v.TrailOrder("2330", "-1", v.Direction.Up, 5, BS.Buy, 1000, CPT.Limit, 0, TIF.ROD,
                                        COT.Stock)),
        stock.single_condition_day_trade(trader.futopt, SS.Full, "", cond(), order(),
                                         v.ConditionDayTrade("1", False, CPT.Market)),
        stock.cancel_condition_orders(trader.futopt, "G"),
        stock.get_condition_order(trader.futopt),
        stock.get_condition_history(trader.stock, "2024-01-01", "2024/01/02"),
        # A stop order examines its entry conditions before its child, its child before its stop conditions.
        stock.multi_condition_stop(trader.stock, START_S, END_S, SS.Full, two, order(), [], None, bad_child),
        stock.single_condition_stop(trader.stock, START_S, END_S, SS.Full, cond(), order(), two, None, bad_child),
        # A time slice examines its description, then the start date, then the end date.
        stock.time_slice_order(trader.stock, "x", "y", SS.Full,
                               v.SplitDescription(v.TimeSliceOrderType.Type2, 1, 1000, "090000"), order()),
        stock.time_slice_order(trader.stock, "x", w.slashed(w.today_utc(181)), SS.Full,
                               v.SplitDescription(v.TimeSliceOrderType.Type1, 1, 1000, "090000"), order()),
        # A trailing order is examined before its dates.
        stock.trail_profit(trader.stock, START_S, "x", SS.Full,
                           v.TrailOrder("2330", "1.001", v.Direction.Up, 5, BS.Buy, 1000, CPT.Limit, 0, TIF.ROD,
                                        COT.Stock)),
    ]
    assert [r.message for r in results] == [
        "多條件的 symbol 要相同", "多條件的 symbol 要相同", "多條件的 symbol 要相同", "帳號類別錯誤",
        "Time Slice Order condition orders only support 180-day validity period.",
        "Parameter total_quantity error, please check document",
        "Price should be numbers with up to 2 decimal places, input is -1",
        "帳號類別錯誤", "帳號類別錯誤", "帳號類別錯誤", "日期格式錯誤",
        "多條件的 symbol 要相同", "PriceType 是 Limit 的時候, price 要有值",
        "Parameter end_time error, please check document", "日期格式錯誤",
        "Price should be numbers with up to 2 decimal places, input is 1.001"]
    assert trader.sim.calls("AtxXBFTXORD") == [] and trader.sim.calls("GetXBFTXOrd") == []


# ---------------------------------------------------------------------------------------------
# Prices are never sent corrupted, and day-trade legs are checked

@pytest.mark.parametrize("call, message", [
    # 21474836.47 is the largest price whose hundredths fit the wire.
    (lambda t: place(t, order=order(price="21474836.48")),
     "Price should be numbers with up to 2 decimal places, input is 21474836.48"),
    (lambda t: place(t, child_info=v.TPSLWrapper(SS.Full, tp=v.TPSLOrder("1", TIF.ROD, CPT.Limit, COT.Stock,
                                                                          price="99999999"))),
     "Price should be numbers with up to 2 decimal places, input is 99999999"),
    (lambda t: t.sdk.stock.single_condition_day_trade(t.stock, SS.Full, "", cond(), order(),
                                                      v.ConditionDayTrade("1", False, CPT.Limit, price="abc")),
     "Price should be numbers with up to 2 decimal places, input is abc"),
    (lambda t: t.sdk.stock.single_condition_day_trade(t.stock, SS.Full, "", cond(), order(),
                                                      v.ConditionDayTrade("1", False, CPT.Limit)),
     "PriceType 是 Limit 的時候, price 要有值"),
    (lambda t: t.sdk.stock.single_condition_day_trade(
        t.stock, SS.Full, "", cond(), order(), v.ConditionDayTrade("1", False, CPT.Market),
        v.TPSLWrapper(SS.Full, sl=v.TPSLOrder("1", TIF.ROD, CPT.Limit, COT.Stock))),
     "PriceType 是 Limit 的時候, price 要有值"),
])
def test_prices_that_would_be_sent_corrupted_are_refused(trader, call, message):
    result = call(trader)
    assert (result.is_success, result.message) == (False, message)
    assert trader.sim.calls("AtxXBFTXORD") == []


def day_trade(trader, day_trade_record, child=None, condition=None):
    return trader.sdk.stock.single_condition_day_trade(trader.stock, SS.Full, "130000", condition or cond(), order(),
                                                       day_trade_record, child)


def leg(price_type=CPT.Limit, **fields):
    return v.TPSLOrder("600", TIF.ROD, price_type, COT.Stock, **fields)


@pytest.mark.parametrize("day_trade_record, child, message", [
    # Only a Limit price is sent, so only a Limit price is examined.
    (v.ConditionDayTrade("132000", False, CPT.Market, "abc"), None, None),
    # The child's legs may watch any trigger.
    (v.ConditionDayTrade("132000", False, CPT.Market),
     v.TPSLWrapper(SS.Full, tp=leg(CPT.Market, trigger=TC.TotalQuantity), sl=leg(CPT.Market, trigger=TC.Time)), None),
    # The child is converted before its legs are examined.
    (v.ConditionDayTrade("132000", False, CPT.Market),
     v.TPSLWrapper(SS.Full, end_date="2024-01-01", tp=leg(price="1.001")), "日期格式錯誤"),
    # Limit prices as they would be sent: missing, not a number, more than two decimals, too large.
    (v.ConditionDayTrade("132000", False, CPT.Limit, "1.001"), None,
     "Price should be numbers with up to 2 decimal places, input is 1.001"),
    (v.ConditionDayTrade("132000", False, CPT.Limit, "21474836.48"), None,
     "Price should be numbers with up to 2 decimal places, input is 21474836.48"),
    (v.ConditionDayTrade("132000", False, CPT.Market), v.TPSLWrapper(SS.Full, tp=leg(price="abc")),
     "Price should be numbers with up to 2 decimal places, input is abc"),
    (v.ConditionDayTrade("132000", False, CPT.Market), v.TPSLWrapper(SS.Full, sl=leg(price="600.125")),
     "Price should be numbers with up to 2 decimal places, input is 600.125"),
    # The child's record comes before the closing record.
    (v.ConditionDayTrade("132000", False, CPT.Limit), v.TPSLWrapper(SS.Full, tp=leg(price="99999999")),
     "Price should be numbers with up to 2 decimal places, input is 99999999"),
])
def test_day_trade_orders_examine_only_the_prices_they_send(trader, day_trade_record, child, message):
    script_placed(trader)
    result = day_trade(trader, day_trade_record, child)
    assert (result.is_success, result.message) == (message is None, message)
    if message is not None:
        assert trader.sim.calls("AtxXBFTXORD") == []
        return
    today = day_trade_date()
    item = w.stock_item()
    closing = dict(item, buySell="S", price=0, offsetType="0", priceMark="1")
    request = {
        "sO_DT": w.contract(today, today, "1309", "2", sc1="N,TIME,TT,132000,1", si1=closing),
        "sO_P": w.contract(today, today, "1309", "0", endTime="130000", autoCancelMark="N",
                           sc1="T,2330,MP,58000,1", si1=item),
    }
    if child is not None:
        leg_item = dict(item, buySell="S", price=0, priceMark="1", offsetType="0")
        request["sO_C"] = w.contract(today, today, "1309", "1", sc1="T,2330,TQ,600,1", si1=leg_item,
                                     sc2="T,2330,TT,600,2", si2=leg_item)
    assert sent(trader) == w.body("SubscribeDT", request)


# ---------------------------------------------------------------------------------------------
# Texts spliced into the joined condition texts cannot carry their separators

def refused(name):
    return f"Parameter {name} error, please check document"


def time_slice(trader, start_time):
    split = v.SplitDescription(v.TimeSliceOrderType.Type1, 30, 1000, start_time)
    return trader.sdk.stock.time_slice_order(trader.stock, START_S, END_S, SS.Full, split, order())


def trail(trader, symbol="AB12", price="1"):
    return trader.sdk.stock.trail_profit(trader.stock, START_S, END_S, SS.Full, v.TrailOrder(
        symbol, price, v.Direction.Up, 5, BS.Buy, 1000, CPT.Limit, 0, TIF.ROD, COT.Stock))


def stop(trader, stop_conditions, second=None):
    return trader.sdk.stock.single_condition_stop(trader.stock, START_S, END_S, SS.Full, cond(), order(),
                                                  stop_conditions, second)


@pytest.mark.parametrize("call, parameter", [
    # "99999,2" would have put "2" (less than or equal) in the comparison's place.
    (lambda t: place(t, condition=cond(value="99999,2")), "trigger_value"),
    (lambda t: place(t, condition=cond(value="1,000", trigger=TC.TotalQuantity)), "trigger_value"),
    (lambda t: place(t, condition=cond(value="090000,1", kind=TT.Scheduled, trigger=TC.Time)), "trigger_value"),
    (lambda t: place(t, condition=cond("2330,MP,1")), "symbol"),
    # ";" joins conditions: one condition may not add another.
    (lambda t: place(t, condition=cond("2330;T,2330,MP,1,1")), "symbol"),
    (lambda t: t.sdk.stock.multi_condition(t.stock, START_S, END_S, SS.Full, [cond(), cond(value="1;2")], order()),
     "trigger_value"),
    (lambda t: place(t, child_info=v.TPSLWrapper(SS.Full, tp=v.TPSLOrder("600,1", TIF.ROD, CPT.Market, COT.Stock))),
     "target_price"),
    # The order's symbol is written into its child's leg texts.
    (lambda t: place(t, condition=cond("x", "090000", TC.Time, TT.Scheduled), order=order(symbol="2330,1"),
                     child_info=v.TPSLWrapper(SS.Full, sl=v.TPSLOrder("500", TIF.ROD, CPT.Market, COT.Stock))),
     "symbol"),
    (lambda t: stop(t, [cond(value="560,2")]), "trigger_value"),
    (lambda t: stop(t, [cond()], [cond("2317,MP")]), "symbol"),
    (lambda t: time_slice(t, "090000,1"), "start_time"),
    (lambda t: trail(t, "AB12,U"), "symbol"),
    (lambda t: trail(t, "AB12?1"), "symbol"),
    # The trailing text sits where ";" starts another condition.
    (lambda t: trail(t, "AB12;X"), "symbol"),
    (lambda t: day_trade(t, v.ConditionDayTrade("130000,1", False, CPT.Market)), "day_trade_end_time"),
    (lambda t: day_trade(t, v.ConditionDayTrade("130000", False, CPT.Market), condition=cond(value="1,2")),
     "trigger_value"),
])
def test_separators_in_spliced_texts_are_refused(trader, call, parameter):
    result = call(trader)
    assert (result.is_success, result.message, result.data) == (False, refused(parameter), None)
    assert trader.sim.calls() == []


@pytest.mark.parametrize("condition, sc1", [
    (cond(value="5.25", trigger=TC.BidPrice), "T,2330,BP,525,1"),
    (cond(value="abc"), "T,2330,MP,abc,1"),
    (cond(value="1000", trigger=TC.TotalQuantity), "T,2330,TQ,1000,1"),
    # A condition on the time of day does not write its symbol.
    (cond("2330,MP,1", "090000", TC.Time, TT.Scheduled), "N,TIME,TT,090000,1"),
    # Finite numbers in any form, as the largest price whose hundredths a double still holds.
    (cond(value="1e3"), "T,2330,MP,1e3,1"),
    (cond(value="9" * 306), "T,2330,MP," + "9" * 306 + "00,1"),
])
def test_values_without_separators_are_sent_as_before(trader, condition, sc1):
    script_placed(trader)
    ok_guid(place(trader, condition=condition))
    assert sent(trader) == w.body("Subscribe", w.contract(START_S, END_S, "1301", "0", sc1=sc1, si1=w.stock_item()))


# Numbers the service reads from a text are never infinite, as written

def legs(tp_target=None, sl_target=None):
    return v.TPSLWrapper(SS.Full, tp=tp_target and v.TPSLOrder(tp_target, TIF.ROD, CPT.Market, COT.Stock),
                         sl=sl_target and v.TPSLOrder(sl_target, TIF.ROD, CPT.Market, COT.Stock))


@pytest.mark.parametrize("call, message", [
    (lambda t: place(t, condition=cond(value="inf")), refused("trigger_value")),
    (lambda t: place(t, condition=cond(value="nan")), refused("trigger_value")),
    (lambda t: place(t, condition=cond(value="1e400", trigger=TC.TotalQuantity)), refused("trigger_value")),
    (lambda t: place(t, condition=cond(value=" -Infinity", kind=TT.Scheduled, trigger=TC.Time)),
     refused("trigger_value")),
    # Finite as given, beyond a double once written in hundredths.
    (lambda t: place(t, condition=cond(value="9" * 308)), refused("trigger_value")),
    (lambda t: t.sdk.stock.multi_condition(t.stock, START_S, END_S, SS.Full, [cond(), cond(value="nan(1)")],
                                           order()),
     refused("trigger_value")),
    (lambda t: place(t, child_info=legs(tp_target="NaN")), refused("target_price")),
    (lambda t: place(t, child_info=legs(sl_target="INF")), refused("target_price")),
    (lambda t: place(t, child_info=legs(tp_target="600", sl_target="9" * 308)), refused("target_price")),
    (lambda t: stop(t, [cond(value="0x1p2000")]), refused("trigger_value")),
    (lambda t: stop(t, [cond()], [cond(value="-inf")]), refused("trigger_value")),
    (lambda t: day_trade(t, v.ConditionDayTrade("130000", False, CPT.Market), condition=cond(value="inf ")),
     refused("trigger_value")),
    (lambda t: day_trade(t, v.ConditionDayTrade("130000", False, CPT.Market), legs(sl_target="1e999")),
     refused("target_price")),
    # Times are read as numbers too.
    (lambda t: day_trade(t, v.ConditionDayTrade("inf", False, CPT.Market)), refused("day_trade_end_time")),
    (lambda t: time_slice(t, "nan"), refused("start_time")),
    (lambda t: trail(t, price="9" * 400),
     "Price should be numbers with up to 2 decimal places, input is " + "9" * 400),
])
def test_numbers_that_are_not_finite_are_refused(trader, call, message):
    result = call(trader)
    assert (result.is_success, result.message, result.data) == (False, message, None)
    assert trader.sim.calls() == []


def test_a_target_that_is_no_number_is_sent_as_given(trader):
    script_placed(trader)
    ok_guid(place(trader, child_info=legs(tp_target="abc", sl_target="9" * 306)))
    child = json.loads(sent(trader)["request"])["sO_C"]
    assert (child["sc1"], child["sc2"]) == ("T,2330,MP,abc,1", "T,2330,MP," + "9" * 306 + "00,2")


# A take-profit/stop-loss child reports the fault its steps reach first: both leg items (in a day
# trade, each leg's price, then its time in force), then both leg texts.
@pytest.mark.parametrize("call, message", [
    (lambda t: place(t, child_info=v.TPSLWrapper(
        SS.Full, tp=v.TPSLOrder("600,1", TIF.ROD, CPT.Market, COT.Stock),
        sl=v.TPSLOrder("500", TIF.UnSupported, CPT.Market, COT.Stock))),
     "No UnSupported or UnDefined type"),
    (lambda t: day_trade(t, v.ConditionDayTrade("132000", False, CPT.Market), v.TPSLWrapper(
        SS.Full, tp=v.TPSLOrder("600", TIF.UnSupported, CPT.Market, COT.Stock),
        sl=v.TPSLOrder("500", TIF.ROD, CPT.Limit, COT.Stock, price="abc"))),
     "No UnSupported or UnDefined type"),
    (lambda t: day_trade(t, v.ConditionDayTrade("132000", False, CPT.Market), v.TPSLWrapper(
        SS.Full, tp=v.TPSLOrder("600", TIF.UnSupported, CPT.Limit, COT.Stock, price="abc"))),
     "Price should be numbers with up to 2 decimal places, input is abc"),
    (lambda t: day_trade(t, v.ConditionDayTrade("132000", False, CPT.Market), v.TPSLWrapper(
        SS.Full, tp=v.TPSLOrder("inf", TIF.ROD, CPT.Market, COT.Stock),
        sl=v.TPSLOrder("500", TIF.ROD, CPT.Limit, COT.Stock))),
     "PriceType 是 Limit 的時候, price 要有值"),
])
def test_a_child_reports_the_fault_its_steps_reach_first(trader, call, message):
    result = call(trader)
    assert (result.is_success, result.message, result.data) == (False, message, None)
    assert trader.sim.calls() == []


def test_largest_price_that_fits_is_sent(trader):
    script_placed(trader)
    ok_guid(place(trader, order=order(price="21474836.47")))
    assert json.loads(sent(trader)["request"])["si1"]["price"] == 2147483647


# ---------------------------------------------------------------------------------------------
# Replies of placements

@pytest.mark.parametrize("response, message", [
    ({"RESPONSE": [["G-9"], ["0", "ok"]]}, None),
    ({"RESPONSE": {"SmartOrderResponse": {}, "SmartOrder2Response": {}, "reply": {"replyCode": "0", "advisory": ""}}},
     "duplicate field `SmartOrderResponse`"),
    ({"RESPONSE": {"SmartOrderResponse": {"GUID": "G"}, "reply": {"replyCode": "00", "advisory": "拒絕"}}}, "拒絕"),
    ({"RESPONSE": {"SmartOrderResponse": {"GUID": "G"}, "reply": {"replyCode": "9", "advisory": ""}}}, ""),
    ({}, "invalid type: null, expected struct ConditionResult"),
    ({"RESPONSE": "x"}, 'invalid type: string "x", expected struct ConditionResult'),
])
def test_placement_replies(trader, response, message):
    trader.sim.script("AtxXBFTXORD", wire.ok_body(**response), intf="DAZIVOZER")
    result = place(trader)
    assert (result.is_success, result.message) == (message is None, message)
    if message is None:
        assert result.data.guid == "G-9"


def test_error_status_fails_with_its_cause(trader):
    trader.sim.script("AtxXBFTXORD", wire.error_body("系統忙碌"), intf="DAZIVOZER")
    assert place(trader).message == "系統忙碌"


# ---------------------------------------------------------------------------------------------
# Cancellation and queries

def test_cancel_sends_the_cancel_object_and_returns_the_advisory(trader):
    trader.sim.script("AtxXBFTXORD", wire.ok_body(RESPONSE=[["0", "刪單成功"]]), intf="DAZIVOZER")
    result = trader.sdk.stock.cancel_condition_orders(trader.stock, "G-1")
    assert (result.is_success, result.message, result.data) == (True, None, "刪單成功")
    assert sent(trader) == w.body("CancelSubScribe", {"cancelCH": "32802", "cancelUser": w.PID, "guid": "G-1"})


@pytest.mark.parametrize("response, message", [
    ({"RESPONSE": {"reply": {"replyCode": "1", "advisory": "查無此單"}}}, "查無此單"),
    ({"RESPONSE": {"reply": None}}, "invalid type: null, expected struct Reply"),
    ({"RESPONSE": []}, "invalid length 0, expected struct CancelResult with 1 element"),
])
def test_cancel_failures(trader, response, message):
    trader.sim.script("AtxXBFTXORD", wire.ok_body(**response), intf="DAZIVOZER")
    result = trader.sdk.stock.cancel_condition_orders(trader.stock, "G-1")
    assert (result.is_success, result.message, result.data) == (False, message, None)


QUERY_REQUESTS = [
    (lambda s, a: s.get_condition_order(a), "QCT01",
     {"acno": "26", "marketType": "T", "orderBy": "", "orderKindNo": "0", "telno": "0", "unit": "6460"}),
    (lambda s, a: s.get_condition_order(a, v.ConditionStatus.Type10), "QCT10",
     {"acno": "26", "marketType": "T", "orderBy": "", "orderKindNo": "0", "telno": "0", "unit": "6460"}),
    (lambda s, a: s.get_condition_history(a, "2024/3/7", "20240301", v.HistoryStatus.Type6), "QCH06",
     {"acno": "26", "endDate": "2024/03/01", "marketType": "T", "orderBy": "", "stDate": "2024/03/07",
      "telno": "0", "unit": "6460"}),
    (lambda s, a: s.get_trail_order(a), "QMT01",
     {"acno": "26", "marketType": "T", "orderKindNo": "1308", "telno": "0", "unit": "6460"}),
    (lambda s, a: s.get_trail_history(a, "20240301", "2024/03/07"), "QMH01",
     {"acno": "26", "endDate": "2024/03/07", "marketType": "T", "stDate": "2024/03/01", "telno": "0",
      "unit": "6460"}),
    (lambda s, a: s.get_condition_order_by_id(a, "G-1"), "QByGuid",
     {"dtfguid": "null", "dtguid": "null", "guid": "G-1"}),
    (lambda s, a: s.get_condition_daytrade_by_id(a, "G-1"), "QByGuidDT", {"guid": "G-1"}),
    (lambda s, a: s.get_time_slice_order(a, "B1"), "QByBatchNo", {"batchNo": "B1"}),
]


@pytest.mark.parametrize("call, webapi, request_object", QUERY_REQUESTS)
def test_query_requests(trader, call, webapi, request_object):
    trader.sim.script("GetXBFTXOrd", wire.ok_body(RESPONSE={"responses": [], "reply": ["0", ""]}), intf="DAZIVOZER")
    result = call(trader.sdk.stock, trader.stock)
    assert (result.is_success, result.message, result.data) == (True, None, [])
    assert sent(trader, "GetXBFTXOrd") == w.body(webapi, request_object)


def detail_array(guid="G-2"):
    return [guid, "B2", "1", "t", None, "", "2317", "1", "", "26", "c", "a", "b", "s", "p", "v", "f", "ct", "sd",
            "st", None, "1", [[None, "26", "c", "a", "b", "s", "p", "v", "f", "sd", "st", ""]], "0", []]


def test_query_reply_in_both_forms_and_the_account_filter(trader):
    reply = {"RESPONSE": {"responses": [w.detail("G-1"), detail_array(), w.detail("G-3", acno="27")],
                          "reply": {"replyCode": "0", "advisory": ""}}}
    trader.sim.script("GetXBFTXOrd", wire.ok_body(**reply), intf="DAZIVOZER")
    everything = trader.sdk.stock.get_condition_order(trader.stock).data
    by_id = trader.sdk.stock.get_condition_order_by_id(trader.stock, "G-1").data
    assert [d.guid for d in everything] == ["G-1", "G-2", "G-3"]
    assert [d.guid for d in by_id] == ["G-1", "G-2"]
    second = everything[1]
    assert (second.condition_type, second.parent_guid, second.error_message, second.TPSLRecord) == (None, "", None, [])
    [record] = second.detail_records
    assert (record.guid, record.account, record.error_message) == (None, "26", "")
    assert type(record).__name__ == "ParentChildRecord"


@pytest.mark.parametrize("response, message", [
    ({"RESPONSE": {"responses": [w.detail()], "reply": {"replyCode": " 0", "advisory": "錯誤"}}}, "錯誤"),
    ({"RESPONSE": {"reply": {"replyCode": "0", "advisory": ""}}},
     "回傳格式解析失敗: 原因 missing field `responses` 請洽所屬營業員"),
    ({"RESPONSE": {"responses": [w.detail(amount=100)], "reply": ["0", ""]}},
     "invalid type: integer `100`, expected a string"),
    ({"RESPONSE": {"responses": "x", "reply": 5}}, "invalid type: integer `5`, expected struct Reply"),
    ({"RESPONSE": [[]]}, "invalid length 1, expected struct ConditionDetailResult with 2 elements"),
    ({}, "invalid type: null, expected struct ConditionDetailResult"),
])
def test_query_failures(trader, response, message):
    trader.sim.script("GetXBFTXOrd", wire.ok_body(**response), intf="DAZIVOZER")
    result = trader.sdk.stock.get_trail_order(trader.stock)
    assert (result.is_success, result.message, result.data) == (False, message, None)


def test_detail_printed_form(trader):
    reply = {"RESPONSE": {"responses": [detail_array()], "reply": ["0", ""]}}
    trader.sim.script("GetXBFTXOrd", wire.ok_body(**reply), intf="DAZIVOZER")
    [record] = trader.sdk.stock.get_time_slice_order(trader.stock, "B2").data
    assert repr(record) == str(record) == (
        'ConditionDetail {\n    guid: "G-2",\n    batch_no: "B2",\n    order_level: "1",\n    last_time: "t",\n'
        '    condition_type: None,\n    parent_guid: "",\n    symbol: "2317",\n    order_amount: "1",\n'
        '    child_batch_no: "",\n    account: "26",\n    condition_content: "c",\n    action: "a",\n'
        '    condition_buy_sell: "b",\n    condition_symbol: "s",\n    condition_price: "p",\n'
        '    condition_volume: "v",\n    condition_filled_volume: "f",\n    create_time: "ct",\n'
        '    start_date: "sd",\n    status: "st",\n    error_message: None,\n    detail_records_count: "1",\n'
        '    detail_records: [\n        ParentChildRecord {\n            guid: None,\n            account: "26",\n'
        '            condition_content: "c",\n            action: "a",\n            condition_buy_sell: "b",\n'
        '            condition_symbol: "s",\n            condition_price: "p",\n            condition_volume: "v",\n'
        '            condition_filled_volume: "f",\n            start_date: "sd",\n            status: "st",\n'
        '            error_message: "",\n        },\n    ],\n    TPSLCount: "0",\n    TPSLRecord: [],\n}')


# ---------------------------------------------------------------------------------------------
# Arguments

def test_argument_errors(trader):
    stock = trader.sdk.stock
    with pytest.raises(TypeError, match=r"^argument 'conditions': "):
        stock.multi_condition(trader.stock, START_S, END_S, SS.Full, "abc", order())
    with pytest.raises(TypeError, match=r"^argument 'stop_conditions': 'NoneType' object cannot be converted"):
        stock.single_condition_stop(trader.stock, START_S, END_S, SS.Full, cond(), order(), None)
    with pytest.raises(TypeError, match=r"^argument 'fix_session': 'int' object cannot be converted to 'bool'$"):
        stock.single_condition_day_trade(trader.stock, SS.Full, "", cond(), order(),
                                         v.ConditionDayTrade("1", False, CPT.Market), None, 1)
    with pytest.raises(TypeError, match=r"^argument 'order': 'FutOptConditionOrder' object cannot be converted to "
                                        r"'ConditionOrder'$"):
        stock.single_condition(trader.stock, START_S, END_S, SS.Full, cond(),
                               v.FutOptConditionOrder(BS.Buy, "TXFD4", v.FutOptConditionMarketType.Future,
                                                      v.FutOptConditionPriceType.Market, TIF.ROD,
                                                      v.FutOptConditionOrderType.New, lot=1))
    with pytest.raises(TypeError, match=r"^Stock.get_condition_order\(\) missing 1 required positional argument: "
                                        r"'account'$"):
        stock.get_condition_order()
    assert trader.sim.calls() == []


@pytest.mark.parametrize("name, signature", [
    ("single_condition_stop", "($self, account, start_date, end_date, stop_sign, condition, order, stop_conditions, "
                              "second_stop_conditions=None, child_info=None)"),
    ("multi_condition_day_trade", "($self, account, stop_sign, end_time, conditions, order, day_trade, "
                                  "child_info=None, fix_session=None)"),
    ("get_trail_order", "($self, account)"),
])
def test_method_documentation_is_the_signature_alone(trader, name, signature):
    method = getattr(trader.sdk.stock, name)
    assert (method.__text_signature__, method.__doc__) == (signature, None)


def test_after_logout_placements_and_listings_refuse(sim, make_cert):
    sdk = v.CoreSDK(url=sim.url)
    sim.script_login(trading.PID)
    cert = make_cert(trading.PID)
    accounts = {a.account_type: a for a in sdk.login(trading.PID, "pw", cert.path, cert.password).data}
    sdk.logout()
    stock, account = sdk.stock, accounts["stock"]
    trail = v.TrailOrder("2330", "1", v.Direction.Up, 5, BS.Buy, 1000, CPT.Limit, 0, TIF.ROD, COT.Stock)
    day_trade = v.ConditionDayTrade("132000", False, CPT.Market)
    results = [
        stock.single_condition(account, START_S, END_S, SS.Full, cond(), order()),
        stock.trail_profit(accounts["futopt"], START_S, END_S, SS.Full, trail),
        stock.get_condition_order(account),
        stock.cancel_condition_orders(accounts["futopt"], "G"),
        # The account is refused before the login is looked at, the login before the order.
        stock.single_condition_day_trade(accounts["futopt"], SS.Full, "", cond(), order(), day_trade),
        stock.single_condition_day_trade(account, SS.Full, "", cond(), order(quantity=0), day_trade),
        stock.single_condition_stop(account, START_S, END_S, SS.Full, cond(), order(), []),
        # The queries by identifier check no login: they go to the connection, which is closed.
        stock.get_condition_order_by_id(account, "G"),
        stock.get_time_slice_order(account, "B"),
    ]
    closed = "Unable to make method calls because underlying connection is closed"
    assert [r.message for r in results] == ["Not Login Error", "Not Login Error", "Not Login Error", "帳號類別錯誤",
                                            "帳號類別錯誤", "Not Login Error", "Not Login Error", closed, closed]
    # The module's logged-in session was cut by the reset: the next test must see it gone.
    sim.wait_connections(0)


# ---------------------------------------------------------------------------------------------
# The result classes, the interpreter lock and the timing line

def test_result_classes_are_read_only_copies(trader):
    reply = {"RESPONSE": {"responses": [detail_array()], "reply": ["0", ""]}}
    trader.sim.script("GetXBFTXOrd", wire.ok_body(**reply), intf="DAZIVOZER")
    [record] = trader.sdk.stock.get_condition_order(trader.stock).data
    first = record.detail_records
    first.clear()
    assert len(record.detail_records) == 1 and record.detail_records is not record.detail_records
    with pytest.raises(AttributeError):
        record.guid = "x"
    for cls in (type(record), type(record.detail_records[0])):
        with pytest.raises(TypeError, match="^No constructor defined$"):
            cls()
        assert cls.__module__ == "builtins"
    assert type(record).TPSLRecord.__doc__ == "" and type(record).guid.__doc__ == ""
    assert [name for name in type(record.detail_records[0]).__dict__ if not name.startswith("__")] == [
        "guid", "account", "condition_content", "action", "condition_buy_sell", "condition_symbol",
        "condition_price", "condition_volume", "condition_filled_volume", "start_date", "status", "error_message"]


def test_other_threads_run_while_a_conditional_call_waits(trader):
    import threading

    trader.sim.script("GetXBFTXOrd", none=True, intf="DAZIVOZER")
    outcome = {}
    waiting = threading.Thread(target=lambda: outcome.update(r=trader.sdk.stock.get_condition_order(trader.stock)))
    waiting.start()
    trader.sim.wait_calls("GetXBFTXOrd")
    # This thread ran Python code while the call waited for its reply.
    assert waiting.is_alive()
    trader.sim.drop()
    waiting.join(30)
    assert (outcome["r"].is_success, outcome["r"].message) == (
        False, "Unable to make method calls because underlying connection is closed")


def test_timing_line_is_written_also_for_a_failed_call(trader):
    import re

    trader.sim.script("AtxXBFTXORD", wire.error_body("拒絕"), intf="DAZIVOZER")
    outcome = {}
    records = trading.logged_during(trader, lambda: outcome.setdefault("r", place(trader)))
    assert outcome["r"].message == "拒絕"
    timing = re.compile(r"\[place_contract_order\]: \d+(\.\d+)?(s|ms|µs|ns)")
    assert [level for level, _, m in records if timing.fullmatch(m)] == ["INFO"], records


def test_a_dma_session_sends_placements_unsigned(sim, dma_setting):
    dma_setting()
    sdk = v.CoreSDK(url=sim.url)
    sim.script_login(trading.PID)
    accounts = {a.account_type: a for a in sdk.dma_login(trading.PID, "pw").data}
    sim.script("AtxXBFTXORD", wire.ok_body(**w.placed()), intf="DAZIVOZER")
    ok_guid(sdk.stock.single_condition(accounts["stock"], START_S, END_S, SS.Full, cond(), order()))
    [call] = sim.calls("AtxXBFTXORD")
    assert call.body == w.body("Subscribe", w.contract(START_S, END_S, "1301", "0", sc1="T,2330,MP,58000,1",
                                                       si1=w.stock_item()))
    sdk.logout()
    sim.wait_connections(0)
