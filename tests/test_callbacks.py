"""Reports reaching the Python callables: every kind to its slot with its arguments, in order and
none lost, callables that raise, call setters or are replaced while they run."""

from __future__ import annotations

import gc
import threading

import pytest

import vemar_lyx
from collector import Collector

pytestmark = pytest.mark.timeout(120)


def stock_order(seq="1", oxtp=0, **extra):
    return {"_oxtp": oxtp, "domn": 1, "date": "20240105", "txse": seq, "comp": 6460, "sett": "26", **extra}


def futopt_order(seq="1", oxtp=0, **extra):
    return {"_oxtp": oxtp, "domn": 2, "date": "20240105", "txse": seq, "comp": 9801, "sett": "7654321", **extra}


STOCK_FILL = {"date": "20240105", "comp": 6460, "sett": "26", "comm": "A0001", "symb": "2330", "losh": 1,
              "txtr": 0, "txse": "00000123", "fxse": "00000001", "agpr": 580.5, "agsh": 1000, "fxpr": 580,
              "fxtm": "093015123", "txen": "成交"}
FUTOPT_FILL = {"domn": 2, "date": "20240105", "comp": 9801, "sett": "7654321", "comm": "B0002", "symb": "TXF",
               "losh": 1, "txtr": 0, "fxse": "F0001", "agpr": 20890, "agsh": 1, "fxpr": 20890,
               "fxtm": "084502500"}

STOCK_ORDER_FIELDS = {"date": "20240105", "seq_no": "1", "branch_no": "6460", "account": "26"}
FUTOPT_ORDER_FIELDS = {"date": "20240105", "seq_no": "1", "branch_no": "9801", "account": "7654321"}

# (setter, topic, body, message, record class, attributes of the record); in report-kind order.
KINDS = [
    ("set_on_order", "XBFTXORD", stock_order(txen="委託成功", txec="0000"), "[委託成功]0000", "OrderResult",
     STOCK_ORDER_FIELDS),
    ("set_on_order_changed", "XBFTXORD", stock_order(oxtp=20, tten="改量"), "[改量]", "OrderResult",
     STOCK_ORDER_FIELDS),
    ("set_on_filled", "XBFTXFIL", STOCK_FILL, "[成交]", "FilledData",
     {"date": "20240105", "branch_no": "6460", "account": "26", "order_no": "A0001", "stock_no": "2330",
      "seq_no": "00000123", "filled_no": "00000001", "filled_qty": 1000, "filled_price": 580.0,
      "filled_avg_price": 580.5, "filled_time": "093015123"}),
    ("set_on_futopt_order", "XBFTXORD", futopt_order(), None, "FutOptOrderResult", FUTOPT_ORDER_FIELDS),
    ("set_on_order_futopt_changed", "XBFTXORD", futopt_order(oxtp=20, ttck="9090"),
     "交易所穩定價格機制啟動，剩餘口數已取消", "FutOptOrderResult", FUTOPT_ORDER_FIELDS),
    ("set_on_futopt_filled", "XBFTXFIL", FUTOPT_FILL, None, "FutOptFilledData",
     {"date": "20240105", "branch_no": "9801", "account": "7654321", "order_no": "B0002", "symbol": "TXF",
      "filled_no": "F0001", "filled_lot": 1, "filled_price": 20890.0, "filled_avg_price": 20890.0,
      "filled_time": "084502500"}),
]


@pytest.fixture
def sdk(sim):
    client = vemar_lyx.CoreSDK(url=sim.url)
    yield client
    del client
    gc.collect()


def barrier(sdk, sim):
    """Returns once every report queued before it has been handled."""
    done = threading.Event()
    sdk.set_on_order(lambda message, record: record.seq_no == "barrier" and done.set())
    sim.push_notification("XBFTXORD", stock_order(seq="barrier"))
    assert done.wait(30)
    sdk.set_on_order(None)


@pytest.mark.parametrize("kind", range(len(KINDS)))
def test_every_kind_reaches_its_own_slot_with_its_arguments(sdk, sim, kind):
    setter, topic, body, message, cls, fields = KINDS[kind]
    collectors = {name: Collector() for name, *_ in KINDS}
    events = Collector()
    for name, collector in collectors.items():
        getattr(sdk, name)(collector)
    sdk.set_on_event(events)
    sim.push_notification(topic, body)
    sim.drop()
    # The disconnect comes after the notification on the same report channel.
    events.wait_until(lambda calls: ("300", "disconnect") in calls)
    assert all(isinstance(part, str) for event in events.calls for part in event)
    assert {name for name, c in collectors.items() if c.calls} == {setter}
    (first, record), = collectors[setter].calls
    assert first == message
    assert type(record).__name__ == cls
    assert {name: getattr(record, name) for name in fields} == fields
    # Callables run on the callback thread, never on the thread that registered them.
    assert collectors[setter].threads == events.threads != {threading.get_ident()}


def test_each_delivery_makes_new_objects(sdk, sim):
    collector = Collector()
    sdk.set_on_order(collector)
    body = stock_order(txen="A", txec="B")
    sim.push_notification("XBFTXORD", body)
    sim.push_notification("XBFTXORD", body)
    (m1, r1), (m2, r2) = collector.wait(2)
    assert m1 == m2 == "[A]B" and m1 is not m2
    assert r1 is not r2 and str(r1) == str(r2)


def test_empty_and_emptied_slots_drop_reports_without_replay(sdk, sim):
    collector = Collector()
    sim.push_notification("XBFTXORD", stock_order(seq="dropped-1"))
    barrier(sdk, sim)
    sdk.set_on_order(collector)
    sim.push_notification("XBFTXORD", stock_order(seq="kept"))
    collector.wait(1)
    sdk.set_on_order(None)
    sim.push_notification("XBFTXORD", stock_order(seq="dropped-2"))
    barrier(sdk, sim)
    assert [record.seq_no for _, record in collector.calls] == ["kept"]


def test_ten_thousand_notifications_are_all_delivered_in_order(sdk, sim):
    count = 10_000
    release = threading.Event()
    seen = []
    finished = threading.Event()

    def on_order(message, record):
        # The first call holds the thread until everything has been pushed, so the rest queue up.
        release.wait(60)
        seen.append(record.seq_no)
        if len(seen) == count:
            finished.set()

    sdk.set_on_order(on_order)
    for n in range(count):
        sim.push_notification("XBFTXORD", stock_order(seq=str(n)))
    release.set()
    assert finished.wait(60), len(seen)
    assert seen == [str(n) for n in range(count)]


def test_a_callable_that_raises_keeps_receiving_and_prints_nothing(sdk, sim, capfd):
    calls = []

    def failing(message, record):
        calls.append(record.seq_no)
        raise RuntimeError("callable failed")

    sdk.set_on_order(failing)
    sdk.set_on_filled(42)  # not callable: every delivery to it fails inside the callback thread
    for n in range(3):
        sim.push_notification("XBFTXFIL", STOCK_FILL)
        sim.push_notification("XBFTXORD", stock_order(seq=str(n)))
    events = Collector()
    sdk.set_on_event(events)
    sim.drop()
    events.wait_until(lambda calls: ("300", "disconnect") in calls)
    assert calls == ["0", "1", "2"]
    err = capfd.readouterr().err
    assert "callable failed" not in err and "Traceback" not in err and "TypeError" not in err


def test_a_callable_may_call_the_setters(sdk, sim):
    second = Collector()
    first_calls = []

    def first(message, record):
        first_calls.append(record.seq_no)
        sdk.set_on_order(second)  # replaces (and releases) the running callable itself
        sdk.set_on_event(None)

    sdk.set_on_order(first)
    sim.push_notification("XBFTXORD", stock_order(seq="1"))
    sim.push_notification("XBFTXORD", stock_order(seq="2"))
    assert [record.seq_no for _, record in second.wait(1)] == ["2"]
    assert first_calls == ["1"]


def test_a_setter_from_another_thread_while_a_callable_waits(sdk, sim):
    entered, leave = threading.Event(), threading.Event()
    later = Collector()

    def blocking(message, record):
        entered.set()
        leave.wait(30)

    sdk.set_on_order(blocking)
    sim.push_notification("XBFTXORD", stock_order(seq="1"))
    assert entered.wait(30)
    sdk.set_on_order(later)  # the callable still runs; the table is not locked meanwhile
    sdk.set_on_filled(later)
    leave.set()
    sim.push_notification("XBFTXORD", stock_order(seq="2"))
    assert [record.seq_no for _, record in later.wait(1)] == ["2"]


def test_a_replaced_callable_whose_finaliser_calls_a_setter(sdk, sim):
    finalised = []

    class Finicky:
        def __call__(self, message, record):
            pass

        def __del__(self):
            sdk.set_on_filled(None)
            finalised.append(True)

    sdk.set_on_order(Finicky())
    sdk.set_on_order(None)  # the last reference goes after the table is unlocked
    assert finalised == [True]
    collector = Collector()
    sdk.set_on_order(collector)
    sim.push_notification("XBFTXORD", stock_order(seq="1"))
    collector.wait(1)


def test_unreadable_notifications_are_skipped(sdk, sim):
    collector = Collector()
    sdk.set_on_order(collector)
    sim.push_notification("XBFTXORD", {"domn": 1, "date": 5})
    sim.push_notification("XBFTXORD", stock_order(seq="after"))
    assert [record.seq_no for _, record in collector.wait(1)] == ["after"]
