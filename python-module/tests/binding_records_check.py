"""Checks of the record classes that Python gets only as returned objects, run by
binding_records_test inside an embedded interpreter. The program provides `sample(class name)` ->
(a new object, a new object of the same record without its optional fields) and the order enum
classes as globals.

One table per class: each row is (attribute, documentation, kind, value in the sample, printed value
in the sample's printed form). Every class goes through the same checks: class shape, attribute
names and documentation, reads, the printed form, and either the setters (assignable classes) or
the refusal of assignment."""

import gc
import re
import sys
import weakref


class Kind:
    """What an attribute holds, with the values its setter accepts and refuses."""

    optional = False

    def __init__(self, name):
        self.name = name

    def good(self, current):
        """(value to assign, value read back), given the attribute's current value"""
        return {"text": ("新值", "新值"), "i32": (-7, -7), "i64": (2**40, 2**40), "f64": (12, 12.0),
                "bool": (not current, not current)}[self.name]

    def bad(self, attribute):
        """[(value to assign, exception class, exact message or None for the interpreter's own)]"""
        prefix = f"argument '{attribute}': "
        if self.name == "text":
            return [(1, TypeError, prefix + "'int' object cannot be converted to 'str'"),
                    (None, TypeError, prefix + "'NoneType' object cannot be converted to 'str'")]
        if self.name in ("i32", "i64"):
            wide = 2**31 if self.name == "i32" else 2**63
            return [("1", TypeError, prefix + "'str' object cannot be interpreted as an integer"),
                    (1.5, TypeError, prefix + "'float' object cannot be interpreted as an integer"),
                    (None, TypeError, prefix + "'NoneType' object cannot be interpreted as an integer"),
                    (wide, OverflowError, None), (-wide - 1, OverflowError, None)]
        if self.name == "f64":
            return [("12.5", TypeError, prefix + "must be real number, not str"),
                    (None, TypeError, prefix + "must be real number, not NoneType"),
                    (10**400, OverflowError, None)]
        if self.name == "bool":
            return [(1, TypeError, prefix + "'int' object cannot be converted to 'bool'"),
                    (None, TypeError, prefix + "'NoneType' object cannot be converted to 'bool'")]
        raise AssertionError(self.name)


TEXT, I32, I64, F64, BOOL = (Kind(name) for name in ("text", "i32", "i64", "f64", "bool"))

# For each enum class, the enum class whose members it must refuse most plausibly.
SIBLING = {
    "BSAction": "CallPut", "CallPut": "BSAction", "MarketType": "FutOptMarketType",
    "FutOptMarketType": "MarketType", "PriceType": "FutOptPriceType", "FutOptPriceType": "PriceType",
    "OrderType": "FutOptOrderType", "FutOptOrderType": "OrderType", "TimeInForce": "OrderType",
}


class Enum(Kind):
    def __init__(self, cls):
        super().__init__(cls.__name__)
        self.cls = cls

    def good(self, current):
        return self.cls.UnSupported, self.cls.UnSupported

    def bad(self, attribute):
        prefix = f"argument '{attribute}': "
        sibling = globals()[SIBLING[self.name]]
        return [(1, TypeError, prefix + f"'int' object cannot be converted to '{self.name}'"),
                (sibling.UnDefined, TypeError,
                 prefix + f"'{sibling.__name__}' object cannot be converted to '{self.name}'"),
                (None, TypeError, prefix + f"'NoneType' object cannot be converted to '{self.name}'")]


class Details(Kind):
    """A list of step records (OrderDetail, FutOptOrderDetail); its value in a table is a list of
    {attribute: value} per element."""

    def __init__(self, element):
        super().__init__("details")
        self.element = element

    def good(self, current):
        return [], []

    def bad(self, attribute):
        prefix = f"argument '{attribute}': "
        return [("ABC", TypeError, prefix + "a str cannot be taken as a list"),
                (5, TypeError, prefix + "'int' object cannot be converted to 'Sequence'"),
                ({}, TypeError, prefix + "'dict' object cannot be converted to 'Sequence'"),
                (iter([]), TypeError, prefix + "'list_iterator' object cannot be converted to 'Sequence'"),
                ([5], TypeError, prefix + f"'int' object cannot be converted to '{self.element}'")]


class Opt(Kind):
    optional = True

    def __init__(self, inner):
        super().__init__(inner.name)
        self.inner = inner

    def good(self, current):
        return self.inner.good(current)

    def bad(self, attribute):
        return [case for case in self.inner.bad(attribute) if case[0] is not None]


def same(got, expected):
    """Equal and of the same type (1 is not 1.0, an enum member is no int)."""
    if isinstance(expected, list) and expected and isinstance(expected[0], dict):
        return (type(got) is list and len(got) == len(expected)
                and all(same({name: getattr(item, name) for name in want}, want) for item, want in zip(got, expected)))
    if isinstance(expected, dict):
        return got.keys() == expected.keys() and all(same(got[k], v) for k, v in expected.items())
    return type(got) is type(expected) and got == expected


class Record:
    def __init__(self, rows, *, printed=False, settable=False, doc=None):
        self.rows, self.printed, self.settable, self.doc = rows, printed, settable, doc


def step(text):
    """A printed list element: the text as written at the left margin, moved to its place."""
    return "\n".join(" " * 8 + line for line in text.splitlines())


ORDER_DETAIL = dict(function_type=50, modified_time="10:20:31.000", before_qty=2000, after_qty=1000,
                    before_price=-0.0, after_price=66.0, filled_money=0.5, status=30, err_msg=None)
FUTOPT_ORDER_DETAIL = dict(function_type=20, modified_time="20:00:01.000", before_lot=3, after_lot=2,
                           before_price=18050.0, after_price=18060.0, filled_money=None, error_message="失敗",
                           status=20, err_msg="e")

CLASSES = {
    "OrderResult": Record(printed=True, settable=True, rows=[
        ("function_type", "", Opt(I32), 10, "10"),
        ("date", "日期 v", TEXT, "20240105", '"20240105"'),
        ("seq_no", "", TEXT, "00000000001", '"00000000001"'),
        ("branch_no", "帳號", TEXT, "6460", '"6460"'),
        ("account", "帳號", TEXT, "26", '"26"'),
        ("order_no", "委託書號 v", Opt(TEXT), "x0001", '"x0001"'),
        ("asset_type", "資產類別", Opt(I32), 0, "0"),
        ("market", "市場 v", Opt(TEXT), "TAIEX", '"TAIEX"'),
        ("market_type", "市場", Enum(MarketType), MarketType.IntradayOdd, "IntradayOdd"),
        ("stock_no", "商品代碼 v", Opt(TEXT), "2881", '"2881"'),
        ("buy_sell", "買賣別  v", Opt(Enum(BSAction)), BSAction.Sell, "Sell"),
        ("price_type", "", Opt(Enum(PriceType)), PriceType.Limit, "Limit"),
        ("price", "價格 v", Opt(F64), 66.0, "66"),
        ("quantity", "", Opt(I64), 2000, "2000"),
        ("time_in_force", "條件別 v", Opt(Enum(TimeInForce)), TimeInForce.ROD, "ROD"),
        ("order_type", "交易別", Opt(Enum(OrderType)), OrderType.DayTrade, "DayTrade"),
        ("is_pre_order", "是否預約單", BOOL, True, "true"),
        ("status", "狀態", Opt(I32), 10, "10"),
        ("after_price_type", "異動後委託價格別", Opt(Enum(PriceType)), PriceType.LimitUp, "LimitUp"),
        ("after_price", "有效價格", Opt(F64), 66.5, "66.5"),
        ("unit", "交易單位", Opt(I32), 1000, "1000"),
        ("after_qty", "有效股數", Opt(I32), 2000, "2000"),
        ("filled_qty", "成交股/口數 v", Opt(I32), -1, "-1"),
        ("filled_money", "成交價金", Opt(I64), 5_000_000_000, "5000000000"),
        ("before_qty", "原始有效股數", Opt(I32), 0, "0"),
        ("before_price", "原始有效價格", Opt(F64), 1e16, "10000000000000000"),
        ("user_def", "", Opt(TEXT), '備註"\u3000', '"備註\\"\\u{3000}"'),
        ("last_time", "異動時間", TEXT, "10:20:30.123", '"10:20:30.123"'),
        ("details", "", Opt(Details("OrderDetail")), [ORDER_DETAIL], "[\n" + step(
            "OrderDetail {\n"
            "    function_type: 50,\n"
            '    modified_time: "10:20:31.000",\n'
            "    before_qty: 2000,\n"
            "    after_qty: 1000,\n"
            "    before_price: -0,\n"
            "    after_price: 66,\n"
            "    filled_money: 0.5,\n"
            "    status: 30,\n"
            "    err_msg: None,\n"
            "},") + "\n    ]"),
        ("error_message", "", Opt(TEXT), "錯誤", '"錯誤"'),
    ]),
    "FilledData": Record(printed=True, rows=[
        ("date", "", TEXT, "20240105", '"20240105"'),
        ("branch_no", "", TEXT, "6460", '"6460"'),
        ("account", "", TEXT, "26", '"26"'),
        ("order_no", "", TEXT, "x0001", '"x0001"'),
        ("stock_no", "", TEXT, "2881", '"2881"'),
        ("buy_sell", "", Enum(BSAction), BSAction.Buy, "Buy"),
        ("order_type", "", Enum(OrderType), OrderType.Margin, "Margin"),
        ("seq_no", "", Opt(TEXT), "00000000001", '"00000000001"'),
        ("filled_no", "", TEXT, "00000000009", '"00000000009"'),
        ("filled_avg_price", "", F64, 66.25, "66.25"),
        ("filled_qty", "", I32, 1000, "1000"),
        ("filled_price", "", F64, 1e-5, "1e-5"),
        ("filled_time", "", TEXT, "10:20:31.000", '"10:20:31.000"'),
        ("user_def", "", Opt(TEXT), "u", '"u"'),
    ]),
    "ModifyPrice": Record(settable=True, rows=[
        ("txse", "委託單號", TEXT, "00000000001", None),
        ("order_no", "委託書號", TEXT, "x0001", None),
        ("date", "日期", TEXT, "20240105", None),
        ("asty", "資產類別", TEXT, "1", None),
        ("price_type", "", Enum(PriceType), PriceType.Limit, None),
        ("stock_no", "商品代碼", TEXT, "2881", None),
        ("new_price", "異動後有效價格", Opt(TEXT), "66.5", None),
        ("new_price_type", "價格別異動", Opt(Enum(PriceType)), PriceType.Limit, None),
    ]),
    "ModifyQuantity": Record(settable=True, rows=[
        ("txse", "委託單號", TEXT, "00000000001", None),
        ("order_no", "委託書號", TEXT, "x0001", None),
        ("date", "日期", TEXT, "20240105", None),
        ("asty", "資產類別", TEXT, "1", None),
        ("market_type", "", Enum(MarketType), MarketType.Odd, None),
        ("stock_no", "商品代碼", TEXT, "2881", None),
        ("new_quantity", "異動後有效總量", I64, 500, None),
    ]),
    "BatchResult": Record(printed=True, rows=[
        ("function_type", "", I32, 15, "15"),
        ("date", "", TEXT, "20240105", '"20240105"'),
        ("branch_no", "帳號", TEXT, "6460", '"6460"'),
        ("account", "帳號", TEXT, "26", '"26"'),
        ("batch_seq_no", "", TEXT, "B0001", '"B0001"'),
    ]),
    "FutOptOrderResult": Record(printed=True, settable=True, rows=[
        ("function_type", "", Opt(I32), 0, "0"),
        ("date", "日期 v", TEXT, "20240105", '"20240105"'),
        ("seq_no", "", TEXT, "00000000002", '"00000000002"'),
        ("branch_no", "帳號", TEXT, "F000000", '"F000000"'),
        ("account", "帳號", TEXT, "1234567", '"1234567"'),
        ("order_no", "委託書號 v", Opt(TEXT), "y0002", '"y0002"'),
        ("asset_type", "資產類別", Opt(I32), 1, "1"),
        ("market", "市場 v", Opt(TEXT), "TAIMEX", '"TAIMEX"'),
        ("market_type", "市場", Enum(FutOptMarketType), FutOptMarketType.FutureNight, "FutureNight"),
        ("symbol", "商品代碼 v", Opt(TEXT), "TXF", '"TXF"'),
        ("unit", "交易單位", Opt(I32), 1, "1"),
        ("currency", "幣別", Opt(TEXT), "TWD", '"TWD"'),
        ("expiry_date", "到期日", Opt(TEXT), "202403", '"202403"'),
        ("strike_price", "履約價", Opt(F64), 18000.5, "18000.5"),
        ("call_put", "", Opt(Enum(CallPut)), CallPut.Call, "Call"),
        ("buy_sell", "買賣別  v", Opt(Enum(BSAction)), BSAction.Buy, "Buy"),
        ("symbol_leg2", "商品代碼2", Opt(TEXT), "TXF2", '"TXF2"'),
        ("expiry_date_leg2", "到期月份2", Opt(TEXT), "202404", '"202404"'),
        ("strike_price_leg2", "履約價2", Opt(F64), 18100.0, "18100"),
        ("call_put_leg2", "買賣權2", Opt(Enum(CallPut)), CallPut.Put, "Put"),
        ("buy_sell_leg2", "買賣別2", Opt(Enum(BSAction)), BSAction.Sell, "Sell"),
        ("price_type", "", Opt(Enum(FutOptPriceType)), FutOptPriceType.RangeMarket, "RangeMarket"),
        ("price", "價格 v", Opt(F64), 18050.0, "18050"),
        ("after_price", "有效價格", Opt(F64), 18060.0, "18060"),
        ("lot", "", Opt(I64), 3_000_000_000, "3000000000"),
        ("after_lot", "有效股數", Opt(I32), 2, "2"),
        ("time_in_force", "條件別 v", Opt(Enum(TimeInForce)), TimeInForce.IOC, "IOC"),
        ("order_type", "交易別", Opt(Enum(FutOptOrderType)), FutOptOrderType.FdayTrade, "FdayTrade"),
        ("status", "狀態", Opt(I32), 10, "10"),
        ("is_pre_order", "是否預約單", BOOL, False, "false"),
        ("after_price_type", "異動後委託價格別", Opt(Enum(FutOptPriceType)), FutOptPriceType.Market, "Market"),
        ("filled_lot", "成交股/口數 v", Opt(I32), 1, "1"),
        ("filled_money", "成交價金", Opt(F64), 36100.5, "36100.5"),
        ("before_lot", "原始有效股數", Opt(I32), 3, "3"),
        ("before_price", "原始有效價格", Opt(F64), 18040.25, "18040.25"),
        ("user_def", "", Opt(TEXT), "u2", '"u2"'),
        ("last_time", "異動時間", TEXT, "20:00:00.000", '"20:00:00.000"'),
        ("details", "", Opt(Details("FutOptOrderDetail")), [FUTOPT_ORDER_DETAIL], "[\n" + step(
            "FutOptOrderDetail {\n"
            "    function_type: 20,\n"
            '    modified_time: "20:00:01.000",\n'
            "    before_lot: 3,\n"
            "    after_lot: 2,\n"
            "    before_price: 18050,\n"
            "    after_price: 18060,\n"
            "    filled_money: None,\n"
            '    error_message: "失敗",\n'
            "    status: 20,\n"
            '    err_msg: "e",\n'
            "},") + "\n    ]"),
        ("error_message", "", Opt(TEXT), "錯", '"錯"'),
    ]),
    "FutOptFilledData": Record(printed=True, rows=[
        ("date", "", TEXT, "20240105", '"20240105"'),
        ("branch_no", "", TEXT, "F000000", '"F000000"'),
        ("account", "", TEXT, "1234567", '"1234567"'),
        ("order_no", "", TEXT, "y0002", '"y0002"'),
        ("symbol", "", TEXT, "TXO", '"TXO"'),
        ("buy_sell", "", Enum(BSAction), BSAction.Sell, "Sell"),
        ("order_type", "", Enum(FutOptOrderType), FutOptOrderType.Close, "Close"),
        ("seq_no", "", Opt(TEXT), "00000000002", '"00000000002"'),
        ("user_def", "", Opt(TEXT), "u2", '"u2"'),
        ("filled_no", "", TEXT, "00000000010", '"00000000010"'),
        ("filled_avg_price", "", F64, 100.0, "100.0"),
        ("filled_lot", "", I32, 2, "2"),
        ("filled_price", "", F64, 1e16, "1e16"),
        ("filled_time", "", TEXT, "20:00:02.000", '"20:00:02.000"'),
        ("expiry_date", "到期日", Opt(TEXT), "202403", '"202403"'),
        ("strike_price", "履約價", Opt(F64), 18000.0, "18000"),
        ("call_put", "", Opt(Enum(CallPut)), CallPut.Put, "Put"),
        ("symbol_leg2", "商品代碼2", Opt(TEXT), "TXO2", '"TXO2"'),
        ("expiry_date_leg2", "到期月份2", Opt(TEXT), "202404", '"202404"'),
        ("strike_price_leg2", "履約價2", Opt(F64), 18100.5, "18100.5"),
        ("call_put_leg2", "買賣權2", Opt(Enum(CallPut)), CallPut.Call, "Call"),
        ("buy_sell_leg2", "買賣別2", Opt(Enum(BSAction)), BSAction.Buy, "Buy"),
    ]),
    "FutOptModifyPrice": Record(settable=True, rows=[
        ("txse", "委託單號", TEXT, "00000000002", None),
        ("order_no", "委託書號", TEXT, "y0002", None),
        ("date", "日期", TEXT, "20240105", None),
        ("asty", "資產類別", TEXT, "1", None),
        ("market_type", "", Enum(FutOptMarketType), FutOptMarketType.Option, None),
        ("price_type", "", Enum(FutOptPriceType), FutOptPriceType.Limit, None),
        ("stock_no", "商品代碼", TEXT, "TXO", None),
        ("new_price", "異動後有效價格", Opt(TEXT), "1e3", None),
        ("new_price_type", "價格別異動", Opt(Enum(FutOptPriceType)), FutOptPriceType.Limit, None),
    ]),
    "FutOptModifyLot": Record(settable=True, rows=[
        ("txse", "委託單號", TEXT, "00000000002", None),
        ("order_no", "委託書號", TEXT, "", None),
        ("date", "日期", TEXT, "20240105", None),
        ("asty", "資產類別", TEXT, "1", None),
        ("market_type", "", Enum(FutOptMarketType), FutOptMarketType.Future, None),
        ("symbol", "商品代碼", TEXT, "TXF", None),
        ("new_quantity", "異動後有效總量", I64, 1, None),
    ]),
    "AccountRes": Record(rows=[
        ("branch_no", "", TEXT, "6460", None),
        ("account", "", TEXT, "26", None),
    ]),
    "Recover": Record(printed=True, rows=[
        ("branch_no", "", TEXT, "6460", '"6460"'),
        ("account", "", TEXT, "26", '"26"'),
        ("account_type", "", TEXT, "stock", '"stock"'),
        ("recover_type", "", TEXT, "order", '"order"'),
        ("recover_count", "", I64, 3, "3"),
    ]),
    "Account": Record(printed=True, doc="Account", rows=[
        ("name", "", TEXT, '王"小明', '"王\\"小明"'),
        ("branch_no", "", TEXT, "6460", '"6460"'),
        ("account", "", TEXT, "26", '"26"'),
        ("account_type", "", TEXT, "stock", '"stock"'),
    ]),
}


def raises(action, error, message=None):
    try:
        action()
    except error as caught:
        assert message is None or str(caught) == message, (str(caught), message)
        return caught
    raise AssertionError(f"no {error.__name__} (expected {message!r})")


def printed_form(name, rows, without_optionals):
    lines = [f"{name} {{"]
    for attribute, _, kind, _, text in rows:
        lines.append(f"    {attribute}: {'None' if kind.optional and without_optionals else text},")
    return "\n".join(lines + ["}"])


def made_anew(kind):
    """Whether every read makes a new object (enum members and lists)."""
    return isinstance(kind.inner if kind.optional else kind, (Enum, Details))


def check_class(name, spec):
    obj, bare = sample(name)
    cls = type(obj)
    python_name = "Account" if name == "AccountRes" else name
    assert (cls.__module__, cls.__name__, cls.__qualname__) == ("builtins", python_name, python_name)
    assert cls.__doc__ == spec.doc
    assert getattr(cls, "__text_signature__", None) is None
    raises(cls, TypeError, "No constructor defined")
    raises(lambda: cls(1, key=2), TypeError, "No constructor defined")
    raises(lambda: type("Derived", (cls,), {}), TypeError)
    raises(lambda: weakref.ref(obj), TypeError)
    raises(lambda: setattr(obj, "no_such_attribute", 1), AttributeError)

    descriptors = [key for key, value in vars(cls).items() if type(value).__name__ == "getset_descriptor"]
    assert descriptors == [row[0] for row in spec.rows], descriptors
    for attribute, doc, kind, value, _ in spec.rows:
        assert vars(cls)[attribute].__doc__ == doc, (attribute, vars(cls)[attribute].__doc__)
        assert same(getattr(obj, attribute), value), (attribute, getattr(obj, attribute), value)
        assert same(getattr(bare, attribute), None if kind.optional else value), attribute
        if made_anew(kind):
            assert getattr(obj, attribute) is not getattr(obj, attribute), attribute

    if spec.printed:
        for instance, without_optionals in ((obj, False), (bare, True)):
            expected = printed_form(python_name, spec.rows, without_optionals)
            assert repr(instance) == expected, (repr(instance), expected)
            assert str(instance) == expected
    else:
        assert re.fullmatch(rf"<builtins\.{python_name} object at 0x[0-9a-f]+>", repr(obj)), repr(obj)
        assert str(obj) == repr(obj)

    for attribute, _, kind, value, _ in spec.rows:
        if not spec.settable:
            raises(lambda: setattr(obj, attribute, value), AttributeError)
            raises(lambda: delattr(obj, attribute), AttributeError)
            assert same(getattr(obj, attribute), value)
            continue
        raises(lambda: delattr(obj, attribute), AttributeError, "can't delete attribute")
        assert same(getattr(obj, attribute), value), attribute
        for wrong, error, message in kind.bad(attribute):
            caught = raises(lambda: setattr(obj, attribute, wrong), error, message)
            # The reworded error keeps the cause of the conversion's error, which has none.
            assert caught.__cause__ is None
            assert same(getattr(obj, attribute), value), (attribute, wrong)
        new, read_back = kind.good(value)
        setattr(obj, attribute, new)
        assert same(getattr(obj, attribute), read_back), (attribute, getattr(obj, attribute), read_back)
        if kind.optional:
            setattr(obj, attribute, None)
            assert getattr(obj, attribute) is None, attribute


def check_details(name, element, foreign):
    """A list read from `details` or assigned to it is a copy; None, [] and a list stay distinct;
    a failed assignment keeps the old list; a step of the other kind of order is refused."""
    obj = sample(name)[0]
    steps = obj.details
    assert [type(item).__name__ for item in steps] == [element]
    steps.append(steps[0])
    assert len(obj.details) == 1
    obj.details = steps
    steps.clear()
    assert [type(item).__name__ for item in obj.details] == [element, element]
    raises(lambda: setattr(obj, "details", [obj.details[0], 5]), TypeError,
           f"argument 'details': 'int' object cannot be converted to '{element}'")
    assert len(obj.details) == 2
    foreign_steps = sample(foreign)[0].details
    raises(lambda: setattr(obj, "details", foreign_steps), TypeError,
           f"argument 'details': '{type(foreign_steps[0]).__name__}' object cannot be converted to '{element}'")
    obj.details = ()
    assert obj.details == [] and "\n    details: [],\n" in repr(obj)
    obj.details = None
    assert obj.details is None and "\n    details: None,\n" in repr(obj)


def check_setter_error_chaining():
    """A setter rewords a TypeError of the conversion, keeping its cause; other errors pass as they
    are; the attribute keeps its value either way."""
    obj = sample("OrderResult")[0]

    class CausedTypeError:
        def __index__(self):
            raise TypeError("bad index") from KeyError("root")

    class RaisesValueError:
        def __index__(self):
            raise ValueError("not reworded")

    caught = raises(lambda: setattr(obj, "filled_qty", CausedTypeError()), TypeError,
                    "argument 'filled_qty': bad index")
    assert isinstance(caught.__cause__, KeyError)
    raises(lambda: setattr(obj, "quantity", RaisesValueError()), ValueError, "not reworded")
    raises(lambda: setattr(obj, "user_def", "a\udc80"), UnicodeEncodeError)
    assert (obj.filled_qty, obj.quantity, obj.user_def) == (-1, 2000, '備註"\u3000')


def check_accounts():
    """The settlement's account shares its Python name with the login's, yet is another class."""
    login, settlement = sample("Account")[0], sample("AccountRes")[0]
    assert type(login) is not type(settlement)
    assert type(login).__name__ == type(settlement).__name__ == "Account"
    for missing in ("name", "account_type"):
        raises(lambda: getattr(settlement, missing), AttributeError)


def check_result():
    """The call result: no constructor, three read-only attributes, the five-line printed form with
    data as str() gives it, and one reference to data for as long as the result lives."""
    failure = result("委託失敗", None)
    cls = type(failure)
    assert (cls.__module__, cls.__name__, cls.__qualname__, cls.__doc__) == (
        "builtins", "CustomReturnType", "CustomReturnType", None)
    raises(cls, TypeError, "No constructor defined")
    raises(lambda: type("Derived", (cls,), {}), TypeError)
    descriptors = [key for key, value in vars(cls).items() if type(value).__name__ == "getset_descriptor"]
    assert descriptors == ["is_success", "data", "message"], descriptors
    assert all(vars(cls)[name].__doc__ == "" for name in descriptors)
    for name in descriptors:
        raises(lambda: setattr(failure, name, None), AttributeError)
        raises(lambda: delattr(failure, name), AttributeError)
    assert (failure.is_success, failure.message, failure.data) == (False, "委託失敗", None)
    assert repr(failure) == str(failure) == "Result {\n  is_success: False,\n  message: 委託失敗,\n  data: None\n}"
    assert repr(result("", None)) == "Result {\n  is_success: False,\n  message: ,\n  data: None\n}"

    data = [sample("Account")[0], "a"]
    success = result(None, data)
    assert (success.is_success, success.message) == (True, None)
    assert success.data is data and success.data is success.data
    assert str(success) == repr(success) == (
        "Result {\n  is_success: True,\n  message: None,\n  data: [Account {\n    name: \"王\\\"小明\",\n"
        "    branch_no: \"6460\",\n    account: \"26\",\n    account_type: \"stock\",\n}, 'a']\n}")
    held = sys.getrefcount(data)
    del success
    assert sys.getrefcount(data) == held - 1
    assert repr(result(None, "a\udc80b")) == "Result {\n  is_success: True,\n  message: None,\n  data: a\ufffd\ufffd\ufffdb\n}"

    class Unprintable:
        def __str__(self):
            raise ValueError("no text")

    seen = []
    previous, sys.unraisablehook = sys.unraisablehook, seen.append
    try:
        bad = Unprintable()
        assert repr(result(None, bad)) == (
            "Result {\n  is_success: True,\n  message: None,\n  data: <unprintable Unprintable object>\n}")
    finally:
        sys.unraisablehook = previous
    assert [(type(s.exc_value), s.object) for s in seen] == [(ValueError, bad)]


def check_borrows():
    """Staged conflicts: a read or copy is refused while a write holds the object, a write while
    anything holds it; a conversion error comes first; every failure leaves the counter as it was."""
    obj = sample("OrderResult")[0]
    step = obj.details[0]
    member = MarketType.Odd
    assert borrow_counter(obj) == borrow_counter(step) == borrow_counter(member) == 0
    mutably, borrowed = "Already mutably borrowed", "Already borrowed"
    for counter in (-1, 1, 2):
        borrow_counter(obj, counter)
        if counter == -1:
            for action in (lambda: obj.date, lambda: obj.details, repr, str):
                raises(lambda: action(obj) if action in (repr, str) else action(), RuntimeError, mutably)
        else:
            assert obj.date == "20240105" and len(repr(obj)) > 0
        raises(lambda: setattr(obj, "date", "20991231"), RuntimeError, borrowed)
        raises(lambda: setattr(obj, "date", 1), TypeError, "argument 'date': 'int' object cannot be converted to 'str'")
        assert borrow_counter(obj) == counter
        borrow_counter(obj, 0)
        assert obj.date == "20240105"

    for counter in (-1, 1):
        borrow_counter(step, counter)
        borrow_counter(member, counter)
        if counter == -1:
            raises(lambda: setattr(obj, "details", [step]), RuntimeError, mutably)
            raises(lambda: setattr(obj, "market_type", member), RuntimeError, mutably)
            raises(lambda: int(member), RuntimeError, mutably)
            raises(lambda: repr(member), RuntimeError, mutably)
            assert (member == 2, member != 2) == (False, True)
            assert obj.market_type == MarketType.IntradayOdd and len(obj.details) == 1
        else:
            obj.details = [step, step]
            obj.market_type = member
            assert int(member) == 2 and member == MarketType.Odd
        assert (borrow_counter(step), borrow_counter(member), borrow_counter(obj)) == (counter, counter, 0)
        borrow_counter(step, 0)
        borrow_counter(member, 0)
    assert len(obj.details) == 2 and obj.market_type == MarketType.Odd


def check_no_leaks():
    """Reads, printed forms, assignments and refused assignments, repeated: neither Python objects
    nor held texts may accumulate."""
    long_text = "長" * 4096

    def rss_pages():
        with open("/proc/self/statm") as statm:
            return int(statm.read().split()[1])

    def work():
        for name, spec in CLASSES.items():
            obj = sample(name)[0]
            for attribute, *_ in spec.rows:
                getattr(obj, attribute)
            repr(obj)
            if spec.settable:
                for attribute, _, kind, value, _ in spec.rows:
                    if kind.name == "text":
                        setattr(obj, attribute, long_text)
                    for wrong, error, _ in kind.bad(attribute)[:2]:
                        try:
                            setattr(obj, attribute, wrong)
                        except error:
                            pass
                    setattr(obj, attribute, obj.details if attribute == "details" else value)
        repr(result(None, [long_text]))
        repr(result(long_text, None))

    classes = [type(sample(name)[0]) for name in CLASSES] + [type(result("", None))]
    for _ in range(100):
        work()
    gc.collect()
    blocks, pages = sys.getallocatedblocks(), rss_pages()
    class_counts = [sys.getrefcount(cls) for cls in classes]
    for _ in range(1000):
        work()
    gc.collect()
    # Every instance holds its class until it is released.
    assert [sys.getrefcount(cls) for cls in classes] == class_counts
    # One leaked object per call would show as 1000 blocks or more, one leaked long text as 12 MB
    # (not measurable under the address sanitizer, which keeps freed memory in quarantine).
    assert sys.getallocatedblocks() - blocks < 500, sys.getallocatedblocks() - blocks
    assert sanitized or (rss_pages() - pages) * 4096 < 4 * 1024 * 1024


for class_name, class_spec in CLASSES.items():
    check_class(class_name, class_spec)
check_details("OrderResult", "OrderDetail", "FutOptOrderResult")
check_details("FutOptOrderResult", "FutOptOrderDetail", "OrderResult")
check_accounts()
check_setter_error_chaining()
check_result()
check_borrows()
check_no_leaks()
print(f"{len(CLASSES)} record classes checked")
