"""The input classes that Python code builds and passes into calls (conditional orders, their
take-profit/stop-loss legs, time-slice descriptions, trailing orders and the futures and options
order): class documentation, constructors with their exact errors, read-only attributes with their
documentation, and printed forms byte for byte."""

import gc
import sys
import time
import weakref

import pytest

import vemar_lyx as v

BS = v.BSAction
TIF = v.TimeInForce
CMT = v.ConditionMarketType
CPT = v.ConditionPriceType
COT = v.ConditionOrderType
FCMT = v.FutOptConditionMarketType
FCPT = v.FutOptConditionPriceType
FCOT = v.FutOptConditionOrderType
TC = v.TriggerContent

# Class name -> (text signature, [(attribute, documentation), ...] in class order).
CLASSES = {
    "Condition": (
        "(market_type, symbol, trigger, trigger_value, comparison)",
        [("market_type", ""), ("symbol", ""), ("trigger", ""), ("trigger_value", ""), ("comparison", "")],
    ),
    "TPSLOrder": (
        "(target_price, time_in_force, price_type, order_type, price=None, trigger=None)",
        [("time_in_force", "ROD/FOK/IOC"), ("price_type", "價格別"), ("order_type", "交易別"),
         ("target_price", "價格"), ("price", "價格"), ("trigger", "trigger")],
    ),
    "FutOptTPSLOrder": (
        "(target_price, time_in_force, price_type, order_type, price=None, trigger=None)",
        [("time_in_force", "ROD/FOK/IOC"), ("price_type", "價格別"), ("order_type", "交易別"),
         ("target_price", "價格"), ("price", "價格"), ("trigger", "trigger")],
    ),
    "TPSLWrapper": (
        "(stop_sign, end_date=None, tp=None, sl=None, intraday=None)",
        [("stop_sign", ""), ("tp", ""), ("sl", ""), ("end_date", ""), ("intraday", "")],
    ),
    "FutOptTPSLWrapper": (
        "(stop_sign, end_date=None, tp=None, sl=None, intraday=None)",
        [("stop_sign", ""), ("tp", ""), ("sl", ""), ("end_date", ""), ("intraday", "")],
    ),
    "ConditionOrder": (
        "(buy_sell, symbol, market_type, price_type, time_in_force, order_type, quantity, price=None)",
        [("buy_sell", ""), ("symbol", ""), ("price", ""), ("quantity", ""), ("market_type", ""),
         ("price_type", ""), ("time_in_force", ""), ("order_type", "")],
    ),
    "FutOptConditionOrder": (
        "(buy_sell, symbol, market_type, price_type, time_in_force, order_type, lot=None, price=None)",
        [("market_type", "盤別"), ("buy_sell", "買賣別"), ("symbol", "商品代碼"), ("price_type", "價格別"),
         ("price", "價格"), ("lot", "股/口數"), ("time_in_force", "ROD/FOK/IOC"), ("order_type", "交易別")],
    ),
    "ConditionDayTrade": (
        "(day_trade_end_time, auto_cancel, price_type, price=None)",
        [("day_trade_end_time", ""), ("auto_cancel", ""), ("price", ""), ("price_type", "")],
    ),
    "SplitDescription": (
        "(method, interval, single_quantity, start_time, total_quantity=None, end_time=None)",
        [("method", ""), ("interval", ""), ("single_quantity", ""), ("total_quantity", ""), ("start_time", ""),
         ("end_time", "")],
    ),
    "TrailOrder": (
        "(symbol, price, direction, percentage, buy_sell, quantity, price_type, diff, time_in_force, order_type)",
        [("symbol", "交易類別"), ("price", ""), ("direction", ""), ("percentage", ""), ("buy_sell", ""),
         ("quantity", ""), ("price_type", ""), ("diff", ""), ("time_in_force", ""), ("order_type", "")],
    ),
    "FutOptTrailOrder": (
        "(symbol, price, direction, tick_num, buy_sell, lot, price_type, diff, time_in_force, order_type)",
        [("symbol", "交易類別"), ("price", ""), ("direction", ""), ("tick_num", ""), ("buy_sell", ""), ("lot", ""),
         ("price_type", ""), ("diff", ""), ("time_in_force", ""), ("order_type", "")],
    ),
    "FutOptOrder": (
        "(market_type, price_type, time_in_force, order_type, buy_sell, symbol, buy_sell2=None, symbol2=None, "
        "lot=None, price=None, user_def=None)",
        [("oxtp", "交易類別"), ("market_type", "盤別"), ("date", "日期"), ("buy_sell", "買賣別"),
         ("symbol", "商品代碼"), ("market", ""), ("price_type", "價格別"), ("price", "價格"), ("lot", "股/口數"),
         ("time_in_force", "ROD/FOK/IOC"), ("order_type", "交易別"), ("symbol2", "second callput"),
         ("buy_sell2", "second buy_sell"), ("user_def", "用戶端編號")],
    ),
}

# The required arguments of each class, positionally.
REQUIRED = {
    "Condition": (v.TradingType.Reference, "2881", TC.MatchedPrice, "66", v.Operator.GreaterThanOrEqual),
    "TPSLOrder": ("85", TIF.ROD, CPT.Limit, COT.Stock),
    "FutOptTPSLOrder": ("17000", TIF.IOC, FCPT.Market, FCOT.Close),
    "TPSLWrapper": (v.StopSign.Full,),
    "FutOptTPSLWrapper": (v.StopSign.UntilEnd,),
    "ConditionOrder": (BS.Buy, "2881", CMT.Common, CPT.Limit, TIF.ROD, COT.Stock, 1000),
    "FutOptConditionOrder": (BS.Sell, "TXFA4", FCMT.Future, FCPT.Limit, TIF.ROD, FCOT.New),
    "ConditionDayTrade": ("131500", True, CPT.Market),
    "SplitDescription": (v.TimeSliceOrderType.Type1, 60, 1000, "090000"),
    "TrailOrder": ("2330", "580", v.Direction.Up, 5, BS.Buy, 2000, CPT.MatchedPrice, 0, TIF.ROD, COT.Stock),
    "FutOptTrailOrder": ("TXFA4", "17000", v.Direction.Down, 3, BS.Sell, 2, FCPT.Market, 1, TIF.IOC, FCOT.Close),
    "FutOptOrder": (v.FutOptMarketType.Future, v.FutOptPriceType.Limit, TIF.ROD, v.FutOptOrderType.New, BS.Buy,
                    "TXFA4"),
}


def make(name, *args, **kwargs):
    return getattr(v, name)(*args, **kwargs)


def block(name, *lines):
    """The indented printed form: one field line per item, each ended by a comma."""
    return name + " {\n" + "".join(f"    {line},\n" for line in lines) + "}"


def some(value):
    return f"Some(\n        {value},\n    )"


def descriptors(cls):
    return [(key, value) for key, value in vars(cls).items() if type(value).__name__ == "getset_descriptor"]


@pytest.mark.parametrize("name", sorted(CLASSES))
def test_class_documentation_and_shape(name):
    cls = getattr(v, name)
    signature, _ = CLASSES[name]
    assert (cls.__module__, cls.__name__, cls.__qualname__) == ("builtins", name, name)
    assert cls.__text_signature__ == signature
    assert cls.__doc__ == ""
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
    instance = cls(*REQUIRED[name])
    assert not hasattr(instance, "__dict__")
    with pytest.raises(TypeError):
        weakref.ref(instance)


@pytest.mark.parametrize("name", sorted(CLASSES))
def test_attributes_names_order_docs_and_read_only(name):
    cls = getattr(v, name)
    _, attributes = CLASSES[name]
    found = descriptors(cls)
    assert [(key, descriptor.__doc__) for key, descriptor in found] == attributes
    instance = cls(*REQUIRED[name])
    for attribute, _ in attributes:
        with pytest.raises(AttributeError):
            setattr(instance, attribute, getattr(instance, attribute))
        with pytest.raises(AttributeError):
            delattr(instance, attribute)


TP = v.TPSLOrder("85", TIF.ROD, CPT.Limit, COT.Stock, "85", TC.MatchedPrice)
SL = v.TPSLOrder("60", TIF.IOC, CPT.Market, COT.DayTrade)
FTP = v.FutOptTPSLOrder("17100", TIF.ROD, FCPT.Limit, FCOT.Close, "17100", TC.BidPrice)
FSL = v.FutOptTPSLOrder("16900", TIF.FOK, FCPT.RangeMarket, FCOT.New)

PRINTED = [
    (
        "Condition", REQUIRED["Condition"], {},
        block("Condition", "market_type: Reference", 'symbol: "2881"', "trigger: MatchedPrice",
              'trigger_value: "66"', "comparison: GreaterThanOrEqual"),
    ),
    (
        "Condition", (v.TradingType.Scheduled, "TIME", TC.Time, "091000", v.Operator.LessThan), {},
        block("Condition", "market_type: Scheduled", 'symbol: "TIME"', "trigger: Time", 'trigger_value: "091000"',
              "comparison: LessThan"),
    ),
    (
        "TPSLOrder", REQUIRED["TPSLOrder"], {},
        block("TPSLOrder", "time_in_force: ROD", "price_type: Limit", "order_type: Stock", 'target_price: "85"',
              "price: None", "trigger: None"),
    ),
    (
        "TPSLOrder", REQUIRED["TPSLOrder"], {"price": "85.5", "trigger": TC.AskPrice},
        block("TPSLOrder", "time_in_force: ROD", "price_type: Limit", "order_type: Stock", 'target_price: "85"',
              'price: "85.5"', "trigger: AskPrice"),
    ),
    (
        "FutOptTPSLOrder", REQUIRED["FutOptTPSLOrder"], {"trigger": TC.MatchedPrice},
        block("FutOptTPSLOrder", "time_in_force: IOC", "price_type: Market", "order_type: Close",
              'target_price: "17000"', "price: None", "trigger: MatchedPrice"),
    ),
    (
        "TPSLWrapper", REQUIRED["TPSLWrapper"], {},
        block("TPSLWrapper", "stop_sign: Full", "tp: None", "sl: None", "end_date: None", "intraday: None"),
    ),
    (
        "TPSLWrapper", (v.StopSign.Partial, "2024/12/31", TP, SL, False), {},
        block("TPSLWrapper", "stop_sign: Partial",
              'tp: TPSLOrder { time_in_force: ROD, price_type: Limit, order_type: Stock, target_price: "85", '
              'price: "85", trigger: MatchedPrice }',
              'sl: TPSLOrder { time_in_force: IOC, price_type: Market, order_type: DayTrade, target_price: "60", '
              "price: None, trigger: None }",
              'end_date: "2024/12/31"', "intraday: False"),
    ),
    (
        "TPSLWrapper", (v.StopSign.UntilEnd,), {"sl": SL, "intraday": True},
        block("TPSLWrapper", "stop_sign: UntilEnd", "tp: None",
              'sl: TPSLOrder { time_in_force: IOC, price_type: Market, order_type: DayTrade, target_price: "60", '
              "price: None, trigger: None }",
              "end_date: None", "intraday: True"),
    ),
    (
        "FutOptTPSLWrapper", (v.StopSign.Full,), {"tp": FTP, "sl": FSL, "end_date": "20241231"},
        block("FutOptTPSLWrapper", "stop_sign: Full",
              'tp: FutOptTPSLOrder { time_in_force: ROD, price_type: Limit, order_type: Close, '
              'target_price: "17100", price: "17100", trigger: BidPrice }',
              'sl: FutOptTPSLOrder { time_in_force: FOK, price_type: RangeMarket, order_type: New, '
              'target_price: "16900", price: None, trigger: None }',
              'end_date: "20241231"', "intraday: None"),
    ),
    (
        "ConditionOrder", REQUIRED["ConditionOrder"], {},
        block("ConditionOrder", "buy_sell: Buy", 'symbol: "2881"', "price: None", "quantity: 1000",
              "market_type: Common", "price_type: Limit", "time_in_force: ROD", "order_type: Stock"),
    ),
    (
        "ConditionOrder", (BS.Sell, "2330", CMT.IntradayOdd, CPT.Reference, TIF.FOK, COT.Short, -5, "66"), {},
        block("ConditionOrder", "buy_sell: Sell", 'symbol: "2330"', "price: " + some('"66"'), "quantity: -5",
              "market_type: IntradayOdd", "price_type: Reference", "time_in_force: FOK", "order_type: Short"),
    ),
    (
        "FutOptConditionOrder", REQUIRED["FutOptConditionOrder"], {},
        block("FutOptConditionOrder", "market_type: Future", "buy_sell: Sell", 'symbol: "TXFA4"', "price_type: Limit",
              "price: None", "lot: None", "time_in_force: ROD", "order_type: New"),
    ),
    (
        "FutOptConditionOrder", REQUIRED["FutOptConditionOrder"], {"lot": 2, "price": "17000"},
        block("FutOptConditionOrder", "market_type: Future", "buy_sell: Sell", 'symbol: "TXFA4"',
              "price_type: Limit", "price: " + some('"17000"'), "lot: " + some("2"), "time_in_force: ROD",
              "order_type: New"),
    ),
    (
        "ConditionDayTrade", REQUIRED["ConditionDayTrade"], {},
        block("ConditionDayTrade", 'day_trade_end_time: "131500"', "auto_cancel: true", "price: None",
              "price_type: Market"),
    ),
    (
        "ConditionDayTrade", ("1315", False, CPT.Limit, "66.5"), {},
        block("ConditionDayTrade", 'day_trade_end_time: "1315"', "auto_cancel: false", "price: " + some('"66.5"'),
              "price_type: Limit"),
    ),
    (
        "SplitDescription", REQUIRED["SplitDescription"], {},
        block("SplitDescription", "method: Type1", "interval: 60", "single_quantity: 1000", "total_quantity: None",
              'start_time: "090000"', "end_time: None"),
    ),
    (
        "SplitDescription", (v.TimeSliceOrderType.Type7, -1, 2**63 - 1, "", 20000, "133000"), {},
        block("SplitDescription", "method: Type7", "interval: -1", f"single_quantity: {2**63 - 1}",
              "total_quantity: " + some("20000"), 'start_time: ""', "end_time: " + some('"133000"')),
    ),
    (
        "TrailOrder", REQUIRED["TrailOrder"], {},
        block("TrailOrder", 'symbol: "2330"', 'price: "580"', "direction: Up", "percentage: 5", "buy_sell: Buy",
              "quantity: 2000", "price_type: MatchedPrice", "diff: 0", "time_in_force: ROD", "order_type: Stock"),
    ),
    (
        "FutOptTrailOrder", REQUIRED["FutOptTrailOrder"], {},
        block("FutOptTrailOrder", 'symbol: "TXFA4"', 'price: "17000"', "direction: Down", "tick_num: 3",
              "buy_sell: Sell", "lot: 2", "price_type: Market", "diff: 1", "time_in_force: IOC",
              "order_type: Close"),
    ),
    # Texts are escaped: quotes, backslashes, control characters and the ideographic space; Chinese stays.
    (
        "Condition", (v.TradingType.Index, 'a"b\\c\t\n\x00\u3000台積電\'', TC.TotalValue, "", v.Operator.GreaterThan),
        {},
        block("Condition", "market_type: Index", 'symbol: "a\\"b\\\\c\\t\\n\\0\\u{3000}台積電\'"',
              "trigger: TotalValue", 'trigger_value: ""', "comparison: GreaterThan"),
    ),
]


@pytest.mark.parametrize("name, args, kwargs, text", PRINTED)
def test_printed_form(name, args, kwargs, text):
    instance = make(name, *args, **kwargs)
    assert repr(instance) == text
    assert str(instance) == text


def futopt_order_text(date, **values):
    fields = {
        "oxtp": "NewOrder", "market_type": "Future", "date": f'"{date}"', "buy_sell": "Buy", "symbol": '"TXFA4"',
        "market": '"TAIMEX"', "price_type": "Limit", "price": "None", "lot": "None", "time_in_force": "ROD",
        "order_type": "New", "symbol2": "None", "buy_sell2": "None", "user_def": "None",
    }
    fields.update(values)
    return block("FutOptOrder", *(f"{key}: {value}" for key, value in fields.items()))


def made_today(build):
    """Builds an order and the local dates around it, so that a midnight in between cannot fail the test."""
    before = time.strftime("%Y%m%d")
    order = build()
    after = time.strftime("%Y%m%d")
    assert order.date in (before, after)
    return order


def test_futopt_order_fills_its_own_fields():
    order = made_today(lambda: v.FutOptOrder(*REQUIRED["FutOptOrder"]))
    assert len(order.date) == 8 and order.date.isdigit()
    assert repr(order.oxtp) == "Oxtp.NewOrder" and type(order.oxtp).__name__ == "Oxtp"
    assert order.market == "TAIMEX"
    for absent in ("price", "lot", "symbol2", "buy_sell2", "user_def"):
        assert getattr(order, absent) is None
    assert repr(order) == futopt_order_text(order.date)
    assert str(order) == repr(order)


def test_futopt_order_by_keyword_in_any_order_is_the_positional_order():
    positional = made_today(lambda: v.FutOptOrder(
        v.FutOptMarketType.Option, v.FutOptPriceType.Limit, TIF.IOC, v.FutOptOrderType.Close, BS.Sell,
        "TXO17000L4", BS.Buy, "TXO17100L4", 3, "12.5", "備註"))
    by_keyword = made_today(lambda: v.FutOptOrder(
        buy_sell=BS.Sell, symbol="TXO17000L4", price="12.5", lot=3, market_type=v.FutOptMarketType.Option,
        price_type=v.FutOptPriceType.Limit, time_in_force=TIF.IOC, order_type=v.FutOptOrderType.Close,
        user_def="備註", symbol2="TXO17100L4", buy_sell2=BS.Buy))
    if positional.date == by_keyword.date:
        assert repr(by_keyword) == repr(positional)
    assert repr(positional) == futopt_order_text(
        positional.date, market_type="Option", buy_sell="Sell", symbol='"TXO17000L4"', price='"12.5"', lot="3",
        time_in_force="IOC", order_type="Close", symbol2='"TXO17100L4"', buy_sell2="Buy", user_def='"備註"')
    assert (positional.lot, positional.price, positional.symbol2, positional.user_def) == (
        3, "12.5", "TXO17100L4", "備註")
    assert positional.buy_sell2 == BS.Buy and type(positional.buy_sell2) is BS


# (class, positional, keyword, {attribute: expected value}) read back after construction.
READS = [
    ("Condition", REQUIRED["Condition"], {},
     {"market_type": v.TradingType.Reference, "symbol": "2881", "trigger": TC.MatchedPrice, "trigger_value": "66",
      "comparison": v.Operator.GreaterThanOrEqual}),
    ("TPSLOrder", REQUIRED["TPSLOrder"], {}, {"price": None, "trigger": None, "target_price": "85"}),
    ("TPSLOrder", REQUIRED["TPSLOrder"], {"price": None, "trigger": None}, {"price": None, "trigger": None}),
    ("TPSLWrapper", REQUIRED["TPSLWrapper"], {},
     {"stop_sign": v.StopSign.Full, "end_date": None, "tp": None, "sl": None, "intraday": None}),
    ("TPSLWrapper", REQUIRED["TPSLWrapper"], {"intraday": False}, {"intraday": False}),
    ("ConditionOrder", REQUIRED["ConditionOrder"], {"price": "66"},
     {"price": "66", "quantity": 1000, "market_type": CMT.Common, "order_type": COT.Stock}),
    ("ConditionOrder", REQUIRED["ConditionOrder"][:6] + (0,), {}, {"quantity": 0}),
    ("FutOptConditionOrder", REQUIRED["FutOptConditionOrder"], {}, {"lot": None, "price": None}),
    ("ConditionDayTrade", REQUIRED["ConditionDayTrade"], {}, {"auto_cancel": True, "price": None}),
    ("ConditionDayTrade", ("1315", False, CPT.Limit), {}, {"auto_cancel": False}),
    ("SplitDescription", REQUIRED["SplitDescription"], {},
     {"interval": 60, "single_quantity": 1000, "total_quantity": None, "end_time": None}),
    ("SplitDescription", (v.TimeSliceOrderType.Type2, -60, 1, "0900"), {"total_quantity": 2**63 - 1},
     {"interval": -60, "total_quantity": 2**63 - 1}),
    ("SplitDescription", (v.TimeSliceOrderType.Type2, 2**31 - 1, 1, "0900"), {}, {"interval": 2**31 - 1}),
    ("SplitDescription", (v.TimeSliceOrderType.Type2, -(2**31), 1, "0900"), {}, {"interval": -(2**31)}),
    ("TrailOrder", REQUIRED["TrailOrder"][:5] + (2**31,) + REQUIRED["TrailOrder"][6:], {}, {"quantity": 2**31}),
    ("FutOptTrailOrder", REQUIRED["FutOptTrailOrder"], {}, {"tick_num": 3, "lot": 2, "diff": 1}),
    # A bool is an int for the integer parameters; a str subclass is a str.
    ("ConditionOrder", REQUIRED["ConditionOrder"][:6] + (True,), {}, {"quantity": 1}),
    ("Condition", (v.TradingType.Index, type("Text", (str,), {})("IX0001"), TC.BidPrice, "1", v.Operator.LessThan),
     {}, {"symbol": "IX0001"}),
]


@pytest.mark.parametrize("name, args, kwargs, expected", READS)
def test_attributes_read_back(name, args, kwargs, expected):
    instance = make(name, *args, **kwargs)
    for attribute, value in expected.items():
        read = getattr(instance, attribute)
        if value is None or isinstance(value, bool):
            assert read is value
        else:
            assert type(read) is type(value) and read == value


def test_index_protocol_for_integers():
    class Count:
        def __index__(self):
            return 42

    split = v.SplitDescription(v.TimeSliceOrderType.Type1, Count(), Count(), "0900", Count())
    assert (split.interval, split.single_quantity, split.total_quantity) == (42, 42, 42)


def test_each_read_is_a_new_object_and_the_wrapper_holds_copies():
    wrapper = v.TPSLWrapper(v.StopSign.Full, tp=TP, sl=SL)
    first, second = wrapper.tp, wrapper.tp
    assert first is not second and first is not TP
    assert type(first) is v.TPSLOrder
    assert repr(first) == repr(second) == repr(TP)
    assert repr(wrapper.sl) == repr(SL)
    order = v.ConditionOrder(*REQUIRED["ConditionOrder"])
    assert order.market_type is not order.market_type
    assert order.market_type == CMT.Common
    futopt = v.FutOptTPSLWrapper(v.StopSign.Full, sl=FSL)
    assert type(futopt.sl) is v.FutOptTPSLOrder and futopt.tp is None


BINDING_ERRORS = [
    ("Condition", REQUIRED["Condition"] + (1,), {},
     "Condition.__new__() takes 5 positional arguments but 6 were given"),
    ("TPSLOrder", REQUIRED["TPSLOrder"] + ("1", None, 3, 4, 5), {},
     "TPSLOrder.__new__() takes from 4 to 6 positional arguments but 9 were given"),
    ("TPSLWrapper", REQUIRED["TPSLWrapper"] + (None,) * 5, {},
     "TPSLWrapper.__new__() takes from 1 to 5 positional arguments but 6 were given"),
    ("FutOptOrder", REQUIRED["FutOptOrder"] + (None,) * 6, {},
     "FutOptOrder.__new__() takes from 6 to 11 positional arguments but 12 were given"),
    ("TrailOrder", REQUIRED["TrailOrder"] + (1,), {},
     "TrailOrder.__new__() takes 10 positional arguments but 11 were given"),
    ("ConditionOrder", REQUIRED["ConditionOrder"][:5], {},
     "ConditionOrder.__new__() missing 2 required positional arguments: 'order_type' and 'quantity'"),
    ("Condition", (), {"symbol": "2881"},
     "Condition.__new__() missing 4 required positional arguments: 'market_type', 'trigger', 'trigger_value', "
     "and 'comparison'"),
    ("TrailOrder", REQUIRED["TrailOrder"][:9], {},
     "TrailOrder.__new__() missing 1 required positional argument: 'order_type'"),
    ("TPSLWrapper", (), {}, "TPSLWrapper.__new__() missing 1 required positional argument: 'stop_sign'"),
    ("FutOptConditionOrder", (), {"lot": 1},
     "FutOptConditionOrder.__new__() missing 6 required positional arguments: 'buy_sell', 'symbol', "
     "'market_type', 'price_type', 'time_in_force', and 'order_type'"),
    ("TPSLOrder", REQUIRED["TPSLOrder"], {"target_price": "1"},
     "TPSLOrder.__new__() got multiple values for argument 'target_price'"),
    ("Condition", REQUIRED["Condition"], {"value": 1}, "Condition.__new__() got an unexpected keyword argument 'value'"),
    # Binding comes before conversion: the unexpected keyword is reported, not the bad first argument.
    ("SplitDescription", (None,) + REQUIRED["SplitDescription"][1:], {"oxtp": 1},
     "SplitDescription.__new__() got an unexpected keyword argument 'oxtp'"),
    ("FutOptOrder", REQUIRED["FutOptOrder"], {"date": "20240101"},
     "FutOptOrder.__new__() got an unexpected keyword argument 'date'"),
]


def replace(name, position, value):
    args = list(REQUIRED[name])
    args[position] = value
    return tuple(args)


CONVERSION_ERRORS = [
    ("ConditionOrder", REQUIRED["ConditionOrder"], {"price": 100},
     "argument 'price': 'int' object cannot be converted to 'str'"),
    ("ConditionOrder", replace("ConditionOrder", 2, 0), {},
     "argument 'market_type': 'int' object cannot be converted to 'ConditionMarketType'"),
    ("ConditionOrder", replace("ConditionOrder", 2, v.MarketType.Common), {},
     "argument 'market_type': 'MarketType' object cannot be converted to 'ConditionMarketType'"),
    ("ConditionOrder", (None, None) + REQUIRED["ConditionOrder"][2:], {},
     "argument 'buy_sell': 'NoneType' object cannot be converted to 'BSAction'"),
    ("ConditionOrder", replace("ConditionOrder", 6, "1000"), {},
     "argument 'quantity': 'str' object cannot be interpreted as an integer"),
    ("ConditionOrder", replace("ConditionOrder", 6, None), {},
     "argument 'quantity': 'NoneType' object cannot be interpreted as an integer"),
    ("ConditionDayTrade", replace("ConditionDayTrade", 1, 1), {},
     "argument 'auto_cancel': 'int' object cannot be converted to 'bool'"),
    ("ConditionDayTrade", replace("ConditionDayTrade", 1, None), {},
     "argument 'auto_cancel': 'NoneType' object cannot be converted to 'bool'"),
    ("TPSLWrapper", REQUIRED["TPSLWrapper"], {"intraday": 0},
     "argument 'intraday': 'int' object cannot be converted to 'bool'"),
    ("FutOptTPSLWrapper", REQUIRED["FutOptTPSLWrapper"], {"tp": TP},
     "argument 'tp': 'TPSLOrder' object cannot be converted to 'FutOptTPSLOrder'"),
    ("TPSLWrapper", REQUIRED["TPSLWrapper"], {"sl": FSL},
     "argument 'sl': 'FutOptTPSLOrder' object cannot be converted to 'TPSLOrder'"),
    ("TPSLWrapper", REQUIRED["TPSLWrapper"], {"end_date": 20241231},
     "argument 'end_date': 'int' object cannot be converted to 'str'"),
    ("TPSLWrapper", (v.Operator.LessThan,), {}, "argument 'stop_sign': 'Operator' object cannot be converted to 'StopSign'"),
    ("Condition", replace("Condition", 0, v.StopSign.Full), {},
     "argument 'market_type': 'StopSign' object cannot be converted to 'TradingType'"),
    ("Condition", replace("Condition", 3, 66), {},
     "argument 'trigger_value': 'int' object cannot be converted to 'str'"),
    ("TPSLOrder", REQUIRED["TPSLOrder"], {"trigger": v.Operator.LessThan},
     "argument 'trigger': 'Operator' object cannot be converted to 'TriggerContent'"),
    ("TPSLOrder", replace("TPSLOrder", 2, FCPT.Limit), {},
     "argument 'price_type': 'FutOptConditionPriceType' object cannot be converted to 'ConditionPriceType'"),
    ("FutOptTPSLOrder", replace("FutOptTPSLOrder", 3, COT.Stock), {},
     "argument 'order_type': 'ConditionOrderType' object cannot be converted to 'FutOptConditionOrderType'"),
    ("FutOptConditionOrder", replace("FutOptConditionOrder", 2, v.FutOptMarketType.Future), {},
     "argument 'market_type': 'FutOptMarketType' object cannot be converted to 'FutOptConditionMarketType'"),
    ("FutOptConditionOrder", REQUIRED["FutOptConditionOrder"], {"lot": 1.0},
     "argument 'lot': 'float' object cannot be interpreted as an integer"),
    ("SplitDescription", replace("SplitDescription", 1, 1.5), {},
     "argument 'interval': 'float' object cannot be interpreted as an integer"),
    ("SplitDescription", replace("SplitDescription", 0, 1), {},
     "argument 'method': 'int' object cannot be converted to 'TimeSliceOrderType'"),
    ("SplitDescription", REQUIRED["SplitDescription"], {"end_time": b"1330"},
     "argument 'end_time': 'bytes' object cannot be converted to 'str'"),
    ("TrailOrder", replace("TrailOrder", 1, None), {}, "argument 'price': 'NoneType' object cannot be converted to 'str'"),
    ("TrailOrder", replace("TrailOrder", 2, "Up"), {},
     "argument 'direction': 'str' object cannot be converted to 'Direction'"),
    ("FutOptTrailOrder", replace("FutOptTrailOrder", 6, CPT.Limit), {},
     "argument 'price_type': 'ConditionPriceType' object cannot be converted to 'FutOptConditionPriceType'"),
    ("FutOptTrailOrder", replace("FutOptTrailOrder", 5, "2"), {},
     "argument 'lot': 'str' object cannot be interpreted as an integer"),
    ("FutOptOrder", REQUIRED["FutOptOrder"], {"lot": "1"},
     "argument 'lot': 'str' object cannot be interpreted as an integer"),
    ("FutOptOrder", REQUIRED["FutOptOrder"], {"price": 530},
     "argument 'price': 'int' object cannot be converted to 'str'"),
    ("FutOptOrder", replace("FutOptOrder", 0, v.MarketType.Common), {},
     "argument 'market_type': 'MarketType' object cannot be converted to 'FutOptMarketType'"),
    ("FutOptOrder", REQUIRED["FutOptOrder"], {"buy_sell2": "Sell"},
     "argument 'buy_sell2': 'str' object cannot be converted to 'BSAction'"),
    # The first failing parameter in signature order is the one reported.
    ("FutOptOrder", REQUIRED["FutOptOrder"], {"user_def": 1, "buy_sell2": 2},
     "argument 'buy_sell2': 'int' object cannot be converted to 'BSAction'"),
]


@pytest.mark.parametrize("name, args, kwargs, message", BINDING_ERRORS + CONVERSION_ERRORS)
def test_constructor_type_errors(name, args, kwargs, message):
    with pytest.raises(TypeError) as raised:
        make(name, *args, **kwargs)
    assert type(raised.value) is TypeError
    assert str(raised.value) == message


OVERFLOWS = [
    ("SplitDescription", replace("SplitDescription", 1, 2**31), {}),
    ("SplitDescription", replace("SplitDescription", 1, -(2**31) - 1), {}),
    ("SplitDescription", REQUIRED["SplitDescription"], {"total_quantity": 2**63}),
    ("TrailOrder", replace("TrailOrder", 3, 2**31), {}),
    ("TrailOrder", replace("TrailOrder", 7, 2**31), {}),
    ("TrailOrder", replace("TrailOrder", 5, 2**63), {}),
    ("FutOptTrailOrder", replace("FutOptTrailOrder", 3, 2**31), {}),
    ("FutOptOrder", REQUIRED["FutOptOrder"], {"lot": -(2**63) - 1}),
    ("ConditionOrder", replace("ConditionOrder", 6, 2**64), {}),
]


@pytest.mark.parametrize("name, args, kwargs", OVERFLOWS)
def test_out_of_range_integers_raise_overflow_without_prefix(name, args, kwargs):
    with pytest.raises(OverflowError) as raised:
        make(name, *args, **kwargs)
    assert not str(raised.value).startswith("argument")


def test_other_errors_pass_unchanged_and_causes_are_kept():
    class CausedTypeError:
        def __index__(self):
            raise TypeError("bad index") from KeyError("root")

    with pytest.raises(TypeError) as raised:
        v.SplitDescription(v.TimeSliceOrderType.Type1, CausedTypeError(), 1, "0900")
    assert str(raised.value) == "argument 'interval': bad index"
    assert isinstance(raised.value.__cause__, KeyError)

    class RaisesValueError:
        def __index__(self):
            raise ValueError("not reworded")

    with pytest.raises(ValueError, match="^not reworded$"):
        v.TrailOrder(*replace("TrailOrder", 3, RaisesValueError()))
    with pytest.raises(UnicodeEncodeError):
        v.Condition(*replace("Condition", 1, "a\udc80"))


def test_numpy_booleans_are_flags():
    numpy = pytest.importorskip("numpy")
    assert v.ConditionDayTrade("1315", numpy.bool_(True), CPT.Limit).auto_cancel is True
    assert v.TPSLWrapper(v.StopSign.Full, intraday=numpy.bool_(False)).intraday is False


def test_constructors_keep_no_reference_to_their_arguments():
    symbol = "".join(["28", "81"])
    objects = [TP, SL, symbol, v.Operator.LessThan, v.FutOptMarketType.Future]
    counts = [sys.getrefcount(o) for o in objects]
    class_counts = {name: sys.getrefcount(getattr(v, name)) for name in CLASSES}
    for _ in range(200):
        v.TPSLWrapper(v.StopSign.Full, tp=TP, sl=SL)
        v.Condition(v.TradingType.Reference, symbol, TC.BidPrice, "1", v.Operator.LessThan)
        v.FutOptOrder(v.FutOptMarketType.Future, *REQUIRED["FutOptOrder"][1:])
        for name in CLASSES:
            getattr(v, name)(*REQUIRED[name])
        try:
            v.TPSLWrapper(v.StopSign.Full, tp=TP, sl=symbol)
        except TypeError:
            pass
    gc.collect()
    assert [sys.getrefcount(o) for o in objects] == counts
    assert {name: sys.getrefcount(getattr(v, name)) for name in CLASSES} == class_counts


def test_repeated_construction_and_failures_do_not_leak():
    # Long texts make a leaked copy of a held value show in the process size, which the
    # interpreter's block count does not see.
    long_text = "x" * 4096

    def rss_pages():
        with open("/proc/self/statm") as statm:
            return int(statm.read().split()[1])

    def work():
        long_tp = v.TPSLOrder(long_text, TIF.ROD, CPT.Limit, COT.Stock, long_text)
        repr(v.TPSLWrapper(v.StopSign.Full, long_text, long_tp, long_tp).tp)
        v.FutOptOrder(*REQUIRED["FutOptOrder"][:5], long_text, symbol2=long_text, user_def=long_text).symbol2
        for name in CLASSES:
            instance = getattr(v, name)(*REQUIRED[name])
            repr(instance)
            for attribute, _ in CLASSES[name][1]:
                getattr(instance, attribute)
        repr(v.TPSLWrapper(v.StopSign.Full, "2024/12/31", TP, SL, True))
        for name, args, kwargs, _ in (CONVERSION_ERRORS[0], CONVERSION_ERRORS[9], BINDING_ERRORS[0]):
            try:
                make(name, *args, **kwargs)
            except TypeError:
                pass
        try:
            v.SplitDescription(*replace("SplitDescription", 1, 2**31))
        except OverflowError:
            pass

    for _ in range(300):
        work()
    gc.collect()
    blocks, pages = sys.getallocatedblocks(), rss_pages()
    for _ in range(3000):
        work()
    gc.collect()
    # A leak of one object per call would show as 3000 blocks or more, of one long text as 12 MB.
    assert sys.getallocatedblocks() - blocks < 1000
    assert (rss_pages() - pages) * 4096 < 4 * 1024 * 1024
