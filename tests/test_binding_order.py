"""The stock `Order` class: its constructor's argument binding and conversions with their exact
errors, its documentation and its printed form."""

import pytest

import vemar_lyx
from vemar_lyx import BSAction, MarketType, OrderType, PriceType, TimeInForce

REQUIRED = (BSAction.Buy, "2330", 1000, MarketType.Common, PriceType.Limit, TimeInForce.ROD, OrderType.Stock)
NAMES = ["buy_sell", "symbol", "quantity", "market_type", "price_type", "time_in_force", "order_type"]


def order_text(buy_sell="Buy", symbol='"2330"', price="None", quantity="1000", market_type="Common",
               price_type="Limit", time_in_force="ROD", order_type="Stock", user_def="None"):
    return (
        "Order {\n"
        f"    buy_sell: {buy_sell},\n"
        f"    symbol: {symbol},\n"
        f"    price: {price},\n"
        f"    quantity: {quantity},\n"
        f"    market_type: {market_type},\n"
        f"    price_type: {price_type},\n"
        f"    time_in_force: {time_in_force},\n"
        f"    order_type: {order_type},\n"
        f"    user_def: {user_def},\n"
        "}"
    )


def test_class_documentation():
    cls = vemar_lyx.Order
    assert (cls.__module__, cls.__name__, cls.__qualname__) == ("builtins", "Order", "Order")
    assert cls.__text_signature__ == (
        "(buy_sell, symbol, quantity, market_type, price_type, time_in_force, order_type, price=None, user_def=None)"
    )
    assert cls.__doc__ == ""
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


@pytest.mark.parametrize(
    "args, kwargs, text",
    [
        (REQUIRED, {}, order_text()),
        (REQUIRED, {"price": None, "user_def": None}, order_text()),
        (REQUIRED + ("580",), {}, order_text(price='"580"')),
        (REQUIRED, {"user_def": "備註"}, order_text(user_def='"備註"')),
        (
            (BSAction.Sell, 'a"b\\c\t\n\x00\u3000\u0301\'', -5, MarketType.IntradayOdd, PriceType.UnSupported,
             TimeInForce.IOC, OrderType.DayTrade),
            {},
            order_text(buy_sell="Sell", symbol='"a\\"b\\\\c\\t\\n\\0\\u{3000}\\u{301}\'"', quantity="-5",
                       market_type="IntradayOdd", price_type="UnSupported", time_in_force="IOC",
                       order_type="DayTrade"),
        ),
        ((), dict(zip(NAMES, REQUIRED), price="1", user_def="x"), order_text(price='"1"', user_def='"x"')),
        (REQUIRED[:2] + (True,) + REQUIRED[3:], {}, order_text(quantity="1")),
        (REQUIRED[:2] + (2**63 - 1,) + REQUIRED[3:], {}, order_text(quantity=str(2**63 - 1))),
    ],
)
def test_printed_form(args, kwargs, text):
    order = vemar_lyx.Order(*args, **kwargs)
    assert repr(order) == text
    assert str(order) == text


def test_keywords_in_any_order_build_the_same_order():
    by_keyword = vemar_lyx.Order(
        order_type=OrderType.Stock, price="10", time_in_force=TimeInForce.ROD, quantity=1000, symbol="2330",
        buy_sell=BSAction.Buy, market_type=MarketType.Common, price_type=PriceType.Limit, user_def="u",
    )
    assert repr(by_keyword) == repr(vemar_lyx.Order(*REQUIRED, "10", "u"))


def test_no_attributes():
    order = vemar_lyx.Order(*REQUIRED)
    for name in NAMES + ["price", "user_def"]:
        with pytest.raises(AttributeError):
            getattr(order, name)
    with pytest.raises(AttributeError):
        order.symbol = "1101"


@pytest.mark.parametrize(
    "args, kwargs, message",
    [
        (
            REQUIRED + ("1", "u", "extra"),
            {},
            "Order.__new__() takes from 7 to 9 positional arguments but 10 were given",
        ),
        (REQUIRED, {"foo": 1}, "Order.__new__() got an unexpected keyword argument 'foo'"),
        (REQUIRED, {"symbol": "1101"}, "Order.__new__() got multiple values for argument 'symbol'"),
        (REQUIRED + ("1",), {"price": "2"}, "Order.__new__() got multiple values for argument 'price'"),
        (REQUIRED[:6], {}, "Order.__new__() missing 1 required positional argument: 'order_type'"),
        (
            REQUIRED[:5],
            {},
            "Order.__new__() missing 2 required positional arguments: 'time_in_force' and 'order_type'",
        ),
        (
            (),
            {"symbol": "2330", "quantity": 1, "price_type": PriceType.Limit, "time_in_force": TimeInForce.ROD},
            "Order.__new__() missing 3 required positional arguments: 'buy_sell', 'market_type', and 'order_type'",
        ),
        (
            (),
            {},
            "Order.__new__() missing 7 required positional arguments: 'buy_sell', 'symbol', 'quantity', "
            "'market_type', 'price_type', 'time_in_force', and 'order_type'",
        ),
        # Binding comes before conversion: the unexpected keyword is reported, not the bad buy_sell.
        ((1,) + REQUIRED[1:], {"foo": 1}, "Order.__new__() got an unexpected keyword argument 'foo'"),
    ],
)
def test_binding_errors(args, kwargs, message):
    with pytest.raises(TypeError) as raised:
        vemar_lyx.Order(*args, **kwargs)
    assert type(raised.value) is TypeError
    assert str(raised.value) == message


def replace(position, value):
    args = list(REQUIRED)
    args[position] = value
    return tuple(args)


@pytest.mark.parametrize(
    "args, kwargs, message",
    [
        (replace(0, 1), {}, "argument 'buy_sell': 'int' object cannot be converted to 'BSAction'"),
        (replace(0, TimeInForce.ROD), {}, "argument 'buy_sell': 'TimeInForce' object cannot be converted to 'BSAction'"),
        (replace(0, None), {}, "argument 'buy_sell': 'NoneType' object cannot be converted to 'BSAction'"),
        (replace(1, None), {}, "argument 'symbol': 'NoneType' object cannot be converted to 'str'"),
        (replace(1, b"2330"), {}, "argument 'symbol': 'bytes' object cannot be converted to 'str'"),
        (replace(2, "1000"), {}, "argument 'quantity': 'str' object cannot be interpreted as an integer"),
        (replace(2, 1.0), {}, "argument 'quantity': 'float' object cannot be interpreted as an integer"),
        (replace(3, vemar_lyx.ConditionMarketType.Common), {},
         "argument 'market_type': 'ConditionMarketType' object cannot be converted to 'MarketType'"),
        (replace(4, vemar_lyx.FutOptPriceType.Limit), {},
         "argument 'price_type': 'FutOptPriceType' object cannot be converted to 'PriceType'"),
        (replace(5, 0), {}, "argument 'time_in_force': 'int' object cannot be converted to 'TimeInForce'"),
        (replace(6, "Stock"), {}, "argument 'order_type': 'str' object cannot be converted to 'OrderType'"),
        (REQUIRED + (580,), {}, "argument 'price': 'int' object cannot be converted to 'str'"),
        (REQUIRED, {"user_def": 1.5}, "argument 'user_def': 'float' object cannot be converted to 'str'"),
        # The first failing parameter in signature order is the one reported.
        ((None, None) + REQUIRED[2:], {}, "argument 'buy_sell': 'NoneType' object cannot be converted to 'BSAction'"),
        ((BSAction.Buy, 1, "x") + REQUIRED[3:], {}, "argument 'symbol': 'int' object cannot be converted to 'str'"),
    ],
)
def test_conversion_errors(args, kwargs, message):
    with pytest.raises(TypeError) as raised:
        vemar_lyx.Order(*args, **kwargs)
    assert type(raised.value) is TypeError
    assert str(raised.value) == message


def test_integer_index_protocol_and_range():
    class Quantity:
        def __index__(self):
            return 42

    assert "quantity: 42," in repr(vemar_lyx.Order(*replace(2, Quantity())))
    with pytest.raises(OverflowError) as raised:
        vemar_lyx.Order(*replace(2, 2**63))
    assert not str(raised.value).startswith("argument")


def test_rewording_keeps_the_cause_and_only_touches_type_error():
    class CausedTypeError:
        def __index__(self):
            raise TypeError("bad index") from KeyError("root")

    with pytest.raises(TypeError) as raised:
        vemar_lyx.Order(*replace(2, CausedTypeError()))
    assert str(raised.value) == "argument 'quantity': bad index"
    assert isinstance(raised.value.__cause__, KeyError)

    class SubclassError(TypeError):
        pass

    class RaisesSubclass:
        def __index__(self):
            raise SubclassError("passes unchanged")

    with pytest.raises(SubclassError) as raised:
        vemar_lyx.Order(*replace(2, RaisesSubclass()))
    assert str(raised.value) == "passes unchanged"

    class RaisesValueError:
        def __index__(self):
            raise ValueError("not reworded")

    with pytest.raises(ValueError, match="^not reworded$"):
        vemar_lyx.Order(*replace(2, RaisesValueError()))


def test_unencodable_text_passes_the_interpreter_error():
    with pytest.raises(UnicodeEncodeError):
        vemar_lyx.Order(*replace(1, "a\udc80"))


def test_repeated_construction_and_failures_do_not_leak():
    import gc
    import sys

    def rss_pages():
        with open("/proc/self/statm") as statm:
            return int(statm.read().split()[1])

    def work():
        repr(vemar_lyx.Order(*REQUIRED, "580", "note"))
        for bad in (replace(0, 1), replace(2, "x"), REQUIRED + (1,)):
            try:
                vemar_lyx.Order(*bad)
            except TypeError:
                pass
        try:
            vemar_lyx.Order(*REQUIRED, foo=1)
        except TypeError:
            pass
        BSAction.Buy == 2**70
        repr(vemar_lyx.PriceType.Limit)

    for _ in range(5000):
        work()
    gc.collect()
    blocks, pages = sys.getallocatedblocks(), rss_pages()
    for _ in range(50000):
        work()
    gc.collect()
    # A leak of one object per call would show as 50000 blocks or more.
    assert sys.getallocatedblocks() - blocks < 1000
    assert (rss_pages() - pages) * 4096 < 4 * 1024 * 1024
