"""The 24 enum classes: members, printed forms, int(), comparisons, hashing and what they refuse."""

import operator
import weakref

import pytest

import vemar_lyx

ENUMS = {
    "BSAction": ["Buy", "Sell", "UnSupported", "UnDefined"],
    "TimeInForce": ["ROD", "FOK", "IOC", "UnSupported", "UnDefined"],
    "OrderType": ["Stock", "Margin", "Short", "SBL", "DayTrade", "UnSupported", "UnDefined"],
    "FutOptOrderType": ["New", "Close", "Auto", "FdayTrade", "UnSupported", "UnDefined"],
    "PriceType": ["Limit", "Market", "LimitUp", "LimitDown", "Reference", "UnSupported", "UnDefined"],
    "FutOptPriceType": ["Limit", "Market", "RangeMarket", "Reference", "UnSupported", "UnDefined"],
    "MarketType": ["Common", "Fixing", "Odd", "IntradayOdd", "Emg", "EmgOdd", "UnSupported", "UnDefined"],
    "FutOptMarketType": ["Future", "Option", "FutureNight", "OptionNight", "UnSupported", "UnDefined"],
    "CallPut": ["Call", "Put", "UnSupported", "UnDefined"],
    "Oxtp": [
        "NewOrder", "ModifyPrice", "ModifyQuantity", "CancelOrder", "BatchOrderList", "BatchOrderDetail",
        "EstimateMargin", "UnSupported", "UnDefined",
    ],
    "TradingType": ["Reference", "Index", "Scheduled"],
    "Operator": ["GreaterThanOrEqual", "LessThanOrEqual", "GreaterThan", "LessThan"],
    "TriggerContent": ["BidPrice", "AskPrice", "MatchedPrice", "TotalQuantity", "TotalValue", "Time"],
    "TimeSliceOrderType": [f"Type{i}" for i in range(1, 8)],
    "StopSign": ["Full", "Partial", "UntilEnd"],
    "ConditionStatus": [f"Type{i}" for i in range(1, 12)],
    "HistoryStatus": [f"Type{i}" for i in range(1, 7)],
    "ConditionMarketType": ["Common", "Fixing", "Odd", "IntradayOdd"],
    "ConditionOrderType": ["Stock", "Margin", "Short", "DayTrade"],
    "ConditionPriceType": [
        "Limit", "Market", "BidPrice", "AskPrice", "MatchedPrice", "LimitUp", "LimitDown", "Reference",
    ],
    "FutOptConditionMarketType": ["Future", "Option", "FutureNight", "OptionNight"],
    "FutOptConditionOrderType": ["New", "Close"],
    "FutOptConditionPriceType": [
        "Limit", "Market", "BidPrice", "AskPrice", "MatchedPrice", "LimitUp", "LimitDown", "Reference", "RangeMarket",
    ],
    "Direction": ["Up", "Down"],
}


def enum_class(name):
    """Oxtp is not registered; it is reached through the attributes of other classes."""
    if name != "Oxtp":
        return getattr(vemar_lyx, name)
    F = vemar_lyx
    order = F.FutOptOrder(F.FutOptMarketType.Future, F.FutOptPriceType.Limit, F.TimeInForce.ROD,
                          F.FutOptOrderType.New, F.BSAction.Buy, "TXFA4")
    return type(order.oxtp)


BSAction = vemar_lyx.BSAction
StopSign = vemar_lyx.StopSign


@pytest.mark.parametrize("name", sorted(ENUMS))
def test_class_shape(name):
    cls = enum_class(name)
    assert (cls.__module__, cls.__name__, cls.__qualname__) == ("builtins", name, name)
    assert cls.__doc__ is None
    assert not hasattr(cls, "__text_signature__") or cls.__text_signature__ is None
    members = [key for key, value in vars(cls).items() if isinstance(value, cls)]
    assert members == ENUMS[name]


@pytest.mark.parametrize("name", sorted(ENUMS))
def test_members_print_convert_and_compare(name):
    cls = enum_class(name)
    for ordinal, member_name in enumerate(ENUMS[name]):
        member = getattr(cls, member_name)
        assert type(member) is cls
        assert member is getattr(cls, member_name)
        assert repr(member) == str(member) == f"{name}.{member_name}"
        assert int(member) == ordinal
        assert member == ordinal and ordinal == member
        assert member != ordinal + 1
        assert bool(member)
        for other_ordinal, other_name in enumerate(ENUMS[name]):
            assert (member == getattr(cls, other_name)) == (ordinal == other_ordinal)
            assert (member != getattr(cls, other_name)) == (ordinal != other_ordinal)


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class BrokenIndex:
    def __index__(self):
        raise ValueError("no index")


@pytest.mark.parametrize(
    "left, right, equal",
    [
        (StopSign.Full, 0, True),
        (0, StopSign.Full, True),
        (StopSign.Full, False, True),
        (StopSign.Partial, True, True),
        (vemar_lyx.TradingType.Scheduled, 2, True),
        (3, vemar_lyx.Operator.LessThan, True),
        (vemar_lyx.Operator.LessThan, 6, False),
        (vemar_lyx.Operator.LessThan, 3.0, False),
        (vemar_lyx.Operator.LessThan, "6", False),
        (BSAction.Buy, 0.0, False),
        (BSAction.Buy, "Buy", False),
        (BSAction.Buy, None, False),
        (BSAction.Buy, Index(0), True),
        (BSAction.Sell, Index(0), False),
        (BSAction.Buy, BrokenIndex(), False),
        (vemar_lyx.ConditionStatus.Type1, 2**64, False),
        (BSAction.Buy, 2**70, False),
        (BSAction.Buy, -(2**63), False),
        (StopSign.Full, vemar_lyx.TradingType.Reference, False),
        (BSAction.Buy, vemar_lyx.TimeInForce.ROD, False),
    ],
)
def test_equality_by_member_or_integer(left, right, equal):
    assert (left == right) is equal
    assert (left != right) is (not equal)


def test_rich_comparison_answers_not_implemented_except_equality():
    assert BSAction.Buy.__eq__(0.5) is NotImplemented
    assert BSAction.Buy.__lt__(BSAction.Sell) is NotImplemented
    assert BSAction.Buy.__eq__(BSAction.Buy) is True
    assert BSAction.Buy.__ne__(1) is True


@pytest.mark.parametrize(
    "operation",
    [operator.lt, operator.le, operator.gt, operator.ge],
)
def test_order_comparisons_are_refused(operation):
    with pytest.raises(TypeError, match="not supported between instances of"):
        operation(vemar_lyx.TriggerContent.Time, vemar_lyx.TriggerContent.BidPrice)
    with pytest.raises(TypeError):
        operation(BSAction.Buy, 1)


def test_unhashable_and_no_index():
    with pytest.raises(TypeError):
        hash(vemar_lyx.Direction.Up)
    with pytest.raises(TypeError):
        {StopSign.Full}
    with pytest.raises(TypeError):
        {BSAction.Buy: 1}
    with pytest.raises(TypeError):
        operator.index(BSAction.Sell)
    with pytest.raises(TypeError):
        [1, 2, 3][BSAction.Sell]
    with pytest.raises(TypeError):
        float(BSAction.Sell)
    assert BSAction.Buy in [BSAction.Sell, BSAction.Buy]
    assert BSAction.Buy not in [BSAction.Sell]


@pytest.mark.parametrize("name", sorted(ENUMS))
def test_no_constructor_no_subclass_no_instance_state(name):
    cls = enum_class(name)
    member = getattr(cls, ENUMS[name][0])
    for args in [(), (0,), (member,)]:
        with pytest.raises(TypeError) as raised:
            cls(*args)
        assert str(raised.value) == "No constructor defined"
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
    with pytest.raises(AttributeError):
        member.value = 1
    with pytest.raises(TypeError):
        weakref.ref(member)


def test_oxtp_is_not_a_module_name():
    assert not hasattr(vemar_lyx, "Oxtp")
    assert "Oxtp" not in vemar_lyx.__all__


def test_specific_integer_values():
    assert int(vemar_lyx.ConditionOrderType.DayTrade) == 3
    assert int(vemar_lyx.FutOptConditionPriceType.RangeMarket) == 8
    assert int(vemar_lyx.PriceType.Market) == 1
    assert int(vemar_lyx.PriceType.LimitUp) == 2
    assert int(vemar_lyx.MarketType.Emg) == 4
    assert int(vemar_lyx.FutOptMarketType.Future) == 0
    assert int(BSAction.UnDefined) == 3
    assert repr(vemar_lyx.FutOptConditionMarketType.OptionNight) == "FutOptConditionMarketType.OptionNight"
    assert str(vemar_lyx.CallPut.Put) == "CallPut.Put"
    assert repr(vemar_lyx.ConditionStatus.Type10) == "ConditionStatus.Type10"
