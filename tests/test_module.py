import subprocess
import sys

import pytest

import vemar_lyx


def test_version_text():
    assert vemar_lyx.version() == "2.2.3"
    assert vemar_lyx.version() is not vemar_lyx.version()


def test_version_takes_no_arguments():
    with pytest.raises(TypeError):
        vemar_lyx.version(1)


def test_import_is_cached_and_reinitialisation_refused(tmp_path):
    code = (
        "import sys, importlib, vemar_lyx\n"
        "m = sys.modules['vemar_lyx._vemar_lyx']\n"
        "import vemar_lyx._vemar_lyx as again\n"
        "assert again is m\n"
        "del sys.modules['vemar_lyx._vemar_lyx']\n"
        "try:\n"
        "    importlib.import_module('vemar_lyx._vemar_lyx')\n"
        "except ImportError:\n"
        "    print('refused')\n"
    )
    out = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
    assert out.stdout == "refused\n"


def test_import_has_no_side_effects(tmp_path):
    code = (
        "import os; before = len(os.listdir('/proc/self/task'))\n"
        "import vemar_lyx\n"
        "print(len(os.listdir('/proc/self/task')) - before)\n"
    )
    out = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
    assert out.stdout == "0\n"
    assert list(tmp_path.iterdir()) == []


# The registration order of the module's classes; "version" follows them in __all__.
REGISTRATION_ORDER = [
    "CoreSDK", "Order", "TimeInForce", "OrderType", "PriceType", "MarketType", "BSAction", "CallPut",
    "DraskRealtime", "Condition", "TriggerContent", "TradingType", "Operator", "TimeSliceOrderType", "StopSign",
    "TPSLOrder", "TPSLWrapper", "ConditionOrder", "ConditionMarketType", "ConditionOrderType", "ConditionPriceType",
    "ConditionDayTrade", "ConditionStatus", "SplitDescription", "TrailOrder", "Direction", "HistoryStatus",
    "FutOptOrder", "FutOptOrderType", "FutOptTrailOrder", "FutOptPriceType", "FutOptMarketType", "FutOptTPSLOrder",
    "FutOptTPSLWrapper", "FutOptConditionOrder", "FutOptConditionMarketType", "FutOptConditionPriceType",
    "FutOptConditionOrderType",
]

def test_all_lists_the_registered_classes_in_order_then_version():
    from vemar_lyx import _vemar_lyx as module

    assert len(REGISTRATION_ORDER) == 38
    assert module.__all__ == REGISTRATION_ORDER + ["version"]
    assert vemar_lyx.__all__ == module.__all__
    # Nothing else is a public name of the module.
    assert sorted(name for name in vars(module) if not name.startswith("__")) == sorted(module.__all__)
    for name in REGISTRATION_ORDER:
        cls = getattr(module, name)
        assert isinstance(cls, type)
        assert (cls.__module__, cls.__name__, cls.__qualname__) == ("builtins", name, name)


def test_unregistered_classes_are_not_module_names():
    for name in ["Stock", "Futopt", "Accounting", "FutoptAccounting", "Account", "CustomReturnType", "Oxtp",
                 "OrderResult", "Recover"]:
        assert not hasattr(vemar_lyx, name)
        assert name not in vemar_lyx.__all__


def test_version_documents_its_signature():
    assert vemar_lyx.version.__text_signature__ == "()"
    assert vemar_lyx.version.__module__ == "vemar_lyx._vemar_lyx"


REALTIME_URLS = ["realtime_rest_url", "realtime_ws_normal_url", "realtime_ws_speed_url"]


def test_drask_realtime_endpoints():
    cls = vemar_lyx.DraskRealtime
    rest, normal, speed = (getattr(cls, name)() for name in REALTIME_URLS)
    assert rest.startswith("https://")
    assert normal.startswith("wss://") and speed.startswith("wss://")
    assert all(url.endswith("/marketdata") for url in (rest, normal, speed))
    hosts = {url.split("://", 1)[1].split("/", 1)[0] for url in (rest, normal, speed)}
    assert len(hosts) == 3
    assert all(":" not in host for host in hosts)
    assert cls.realtime_rest_url() is not cls.realtime_rest_url()


def test_drask_realtime_class():
    cls = vemar_lyx.DraskRealtime
    assert (cls.__module__, cls.__name__, cls.__qualname__) == ("builtins", "DraskRealtime", "DraskRealtime")
    assert cls.__doc__ is None
    for args in [(), (1,), ("x", "y")]:
        with pytest.raises(TypeError) as raised:
            cls(*args)
        assert str(raised.value) == "No constructor defined"
    for name in REALTIME_URLS:
        method = getattr(cls, name)
        assert method.__text_signature__ == "()"
        assert method.__doc__ is None
        with pytest.raises(TypeError):
            method(1)
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
