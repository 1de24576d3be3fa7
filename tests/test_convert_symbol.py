"""`Futopt.convert_symbol` over the symbol maps that a login loads from scripted product lists:
futures and options, months and strikes, and its errors."""

from __future__ import annotations

import os
from datetime import datetime, timedelta, timezone

import pytest

import trading
import vemar_lyx
from sim import make_client_p12, wire
from vemar_lyx import CallPut

pytestmark = pytest.mark.timeout(120)

YEAR = datetime.now(timezone(timedelta(hours=8))).year
D, D1 = str(YEAR % 10), str((YEAR + 1) % 10)

PRODUCTS = {
    "1": [{"txsy": "TXF", "symb": "FITX", "type": 1}, ["", "FIXY", None, None, 1],
          {"txsy": "", "symb": "ABC", "type": 2}, {"txsy": "", "symb": "FI", "type": 1},
          {"txsy": "", "symb": "FIFIX", "type": 1}],
    "31": [{"txsy": "TXF", "symb": "FITXN", "type": 1}, {"txsy": "ZZZ", "symb": "FITX", "type": 1}],
    "2": [{"txsy": "TXO", "symb": "TXO", "sptp": 1, "orsy": "", "type": 2},
          ["TEO", "TEO", 100, None, 2], {"txsy": "", "symb": "FIXO", "type": 2}],
    "32": [{"txsy": "TXO", "symb": "TXON", "sptp": 10, "type": 2}, {"txsy": "TYO", "symb": "TXO", "type": 2}],
}


@pytest.fixture(scope="module")
def futopt(_sim_keeper, tmp_path_factory):
    """A session logged in after product lists were scripted for each market kind."""
    sim = _sim_keeper.fresh()
    cert = make_client_p12(tmp_path_factory.mktemp("cert") / "c.p12", trading.PID)
    previous = os.environ.get("SSL_CERT_FILE"), os.getcwd()
    os.environ["SSL_CERT_FILE"] = sim.ca_file
    os.chdir(tmp_path_factory.mktemp("cwd"))
    try:
        sdk = vemar_lyx.CoreSDK(url=sim.url)
        sim.script_login(trading.PID)
        for lino, rows in PRODUCTS.items():
            sim.script("GetNFOMacomExt", wire.ok_body(NFOMACOMS={"NFOMACOMS": rows}), match={"lino": lino})
        assert sdk.login(trading.PID, "pw", cert.path, cert.password).is_success
        yield sdk.futopt
        sdk.logout()
    finally:
        os.chdir(previous[1])
        if previous[0] is None:
            os.environ.pop("SSL_CERT_FILE", None)
        else:
            os.environ["SSL_CERT_FILE"] = previous[0]


@pytest.mark.parametrize(
    "args, symbol",
    [
        (("FITX", f"{YEAR}06"), f"TXFF{D}"),
        (("FITX", f"{YEAR + 1}01"), f"TXFA{D1}"),
        (("FITX", f"{YEAR}12", 18000.0), f"TXFL{D}"),
        (("FITX", f"{YEAR}12", None, CallPut.Call), f"TXFL{D}"),
        (("FITXN", f"{YEAR}03"), f"TXFC{D}"),
        (("FIXY", f"{YEAR}06"), f"XYF{D}"),
        (("ABC", f"{YEAR}06"), f"ABCF{D}"),
        (("FI", f"{YEAR}06"), f"F{D}"),
        (("FIFIX", f"{YEAR}06"), f"FIXF{D}"),
        (("TXO", f"{YEAR}06", 18000.0, CallPut.Call), f"TXO18000F{D}"),
        (("TXO", f"{YEAR}06", 18000, CallPut.Put), f"TXO18000R{D}"),
        (("TXO", f"{YEAR + 1}12", 18000, CallPut.Put), f"TXO18000X{D1}"),
        (("TXO", f"{YEAR}01", 180000, CallPut.Call), f"TXO180000A{D}"),
        (("TXO", f"{YEAR}06", -5, CallPut.Put), f"TXO-0005R{D}"),
        (("TXO", f"{YEAR}12", 18000, CallPut.UnSupported), f"TXO18000L{D}"),
        (("TXON", f"{YEAR}06", 52.5, CallPut.Put), f"TXO00525R{D}"),
        (("TEO", f"{YEAR}06", 0.29, CallPut.Call), f"TEO00028F{D}"),
        (("FIXO", f"{YEAR}06", 500, CallPut.UnDefined), f"XO05000F{D}"),
        (("TXO", f"{YEAR}06", float("nan"), CallPut.Call), f"TXO00000F{D}"),
        (("TXO", f"{YEAR}06", 1e300, CallPut.Call), f"TXO9223372036854775807F{D}"),
    ],
)
def test_symbols(futopt, args, symbol):
    assert futopt.convert_symbol(*args) == symbol


def test_keywords(futopt):
    assert futopt.convert_symbol(stock_symbol="TXO", expiry_date=f"{YEAR}06", call_put=CallPut.Call,
                                 strike_price=17500) == f"TXO17500F{D}"


FORMAT = "expiry_date format error, should be YYYYMM"


@pytest.mark.parametrize(
    "args, message",
    [
        (("FITX", f"{YEAR}13"), FORMAT),
        (("FITX", f"{YEAR}-06"), FORMAT),
        (("FITX", ""), FORMAT),
        (("NOPE", f"{YEAR}-6"), FORMAT),
        (("FITX", f"{YEAR + 2}06"), "expiry_date"),
        (("FITX", f"{YEAR - 1}12"), "expiry_date"),
        (("NOPE", f"{YEAR}06"), "Symbol Name error"),
        (("fitx", f"{YEAR}06"), "Symbol Name error"),
        (("TXO", f"{YEAR}06"), "Symbol Name error"),
        (("FITX", f"{YEAR}06", 100.0, CallPut.Call), "Symbol Name error"),
    ],
)
def test_errors(futopt, args, message):
    with pytest.raises(ValueError) as caught:
        futopt.convert_symbol(*args)
    assert str(caught.value) == message


@pytest.mark.parametrize(
    "args, message",
    [
        ((1, "202406"), "argument 'stock_symbol': 'int' object cannot be converted to 'str'"),
        (("FITX", None), "argument 'expiry_date': 'NoneType' object cannot be converted to 'str'"),
        (("TXO", "202406", "18000"), "argument 'strike_price': must be real number, not str"),
        (("TXO", "202406", 1.0, 1), "argument 'call_put': 'int' object cannot be converted to 'CallPut'"),
        (("FITX",), "Futopt.convert_symbol() missing 1 required positional argument: 'expiry_date'"),
    ],
)
def test_argument_errors(futopt, args, message):
    with pytest.raises(TypeError) as caught:
        futopt.convert_symbol(*args)
    assert str(caught.value) == message


def test_before_login_every_symbol_is_unknown(sim):
    sdk = vemar_lyx.CoreSDK(url=sim.url)
    try:
        with pytest.raises(ValueError) as caught:
            sdk.futopt.convert_symbol("FITX", f"{YEAR}06")
        assert str(caught.value) == "Symbol Name error"
    finally:
        sdk.logout()


def test_documentation(futopt):
    function = type(futopt).convert_symbol
    assert function.__text_signature__ == "($self, stock_symbol, expiry_date, strike_price=None, call_put=None)"
    assert function.__doc__ == (
        "Convert symbol to order or subscribe marketdata\n"
        "\n"
        "Args:\n"
        "  symbol (str): Symbol from accounting return\n"
        "  expiry_date (str): Symbol's expiry date\n"
        "  strike_price (float, optional): Symbol's strike price (only option)\n"
        "  call_put (CallPut, optional): Symbol's call/put (only option)\n"
        "\n"
        "Returns:\n"
        "  Order Symbol in string"
    )
