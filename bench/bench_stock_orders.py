"""Stock order calls of CoreSDK against the C++ server that answers at once (bench/cpp/bench_server,
see bench/bench_server.py):

(a) a signed `place_order` round trip, beside what it cannot do without in the same run: RSA-SHA1
    signing of the same body alone and a raw round trip of the same request text by a plain client
    (`websockets` sync + `json`); the rest is the client's own share (goal: at most 10 %);
(b) a `get_order_results` reply of 10,000 rows read into Python objects, beside the plain client
    doing the same round trip with `json` and one small Python object per row (goal: 3x faster);
(c) a batch of 100 orders end to end.

The SDK logs as it always does (Debug to standard output and ./log); its console lines go to
/dev/null and the figures are printed on the original standard output.

    python3 bench/bench_stock_orders.py [--ws]
"""

import argparse
import base64
import json
import os
import ssl
import statistics
import sys
import tempfile
import time
import types
from pathlib import Path

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import padding
from cryptography.hazmat.primitives.serialization import pkcs12

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "tests"))
from bench_server import PERSONAL_ID, BenchServer  # noqa: E402
from pure_client import Request, SyncClient  # noqa: E402
from sim import make_client_p12, make_server_certs, wire  # noqa: E402

import vemar_lyx  # noqa: E402
from vemar_lyx import BSAction, MarketType, Order, OrderType, PriceType, TimeInForce  # noqa: E402

ROUND_TRIPS = 2000
WARM_UP = 200
ROWS = 10_000
READS = 20
BATCHES = 200
PURE_PATH = "/pure"

results = os.dup(1)


def report(text=""):
    os.write(results, (text + "\n").encode())


def stats(times):
    times = sorted(times)
    return statistics.median(times), times[len(times) * 99 // 100]


def describe(name, times, unit=1e3, unit_name="us"):
    median, p99 = stats(times)
    report(f"  {name:<40} median {median / unit:9.1f} {unit_name}   p99 {p99 / unit:9.1f} {unit_name}"
           f"   ({len(times)} runs)")
    return median


def timed(call, n):
    times = []
    for _ in range(n):
        start = time.perf_counter_ns()
        call()
        times.append(time.perf_counter_ns() - start)
    return times


def order_row(seq):
    return {"_oxtp": 0, "domn": 1, "date": "20240105", "lino": 0, "sess": 0, "txse": f"{seq:08}", "comp": 6460,
            "sett": "26", "comm": f"A{seq:04}", "asty": 1, "mark": "TAISEC", "symb": "2330", "losh": 1, "txpt": 0,
            "txpr": 580.5, "txsh": 2000, "txcn": 0, "txst": 10, "txtr": 0, "ttpt": 0, "txvp": 580.5, "txun": 1000,
            "txvs": 2000, "txex": 0, "txem": 0, "ttov": 2000, "ttor": 580.5, "clor": "note", "txtm": "090000000"}


def signer(cert):
    key, _, _ = pkcs12.load_key_and_certificates(open(cert.path, "rb").read(), cert.password.encode())
    return lambda data: base64.b64encode(key.sign(data, padding.PKCS1v15(), hashes.SHA1()))


def signed_data(text):
    """What the client signs for a request: its body's members joined, as `trading.verify_signature` rebuilds it."""
    _, body = wire.split_message(text)
    fields = body["_sigf"].split(",")
    return ",".join(v if isinstance(v, str) else json.dumps(v, ensure_ascii=False, separators=(",", ":"))
                    for v in (body[k] for k in fields)).encode()


def place(sdk, account):
    order = Order(BSAction.Buy, "2330", 1000, MarketType.Common, PriceType.Limit, TimeInForce.ROD, OrderType.Stock,
                  "580")
    return lambda: sdk.stock.place_order(account, order)


def bench_place_order(sdk, account, server, client, cert):
    report("(a) signed place_order round trip")
    call = place(sdk, account)
    for _ in range(WARM_UP):
        assert call().is_success
    text = server.last("SetXBFTXOrd")
    sign, data = signer(cert), signed_data(text)
    request = Request(text)
    client.round_trips(request, WARM_UP)
    # The four measures take turns, so that each sees the same state of a shared machine.
    measures = {"sdk": call, "sign": lambda: sign(data), "raw": lambda: client.call(request),
                "unsigned": sdk.recover_event_data}
    times = {name: [] for name in measures}
    for _ in range(ROUND_TRIPS):
        for name, measure in measures.items():
            start = time.perf_counter_ns()
            measure()
            times[name].append(time.perf_counter_ns() - start)

    total = describe("CoreSDK place_order", times["sdk"])
    signing = describe("RSA-SHA1 signing alone (cryptography)", times["sign"])
    raw = describe("raw round trip, websockets sync + json", times["raw"])
    unsigned = describe("CoreSDK recover_event_data (unsigned)", times["unsigned"])
    own = total - signing - raw
    report(f"  client's own share beside the raw round trip: {own / 1e3:.1f} us = {own / total:.1%} of the total "
           f"(goal at most 10 %: {'met' if own / total <= 0.10 else 'MISSED'})")
    own_unsigned = total - signing - unsigned
    report(f"  beside the SDK's own unsigned round trip: {own_unsigned / 1e3:.1f} us = {own_unsigned / total:.1%}")


def bench_order_results(sdk, account, server, client):
    report(f"(b) get_order_results with {ROWS:,} rows into Python objects")
    body = wire.ok_body(XBFTXORDS={"XBFTXORDS": [order_row(i) for i in range(ROWS)]})
    server.answer("GetXBFTXOrd", body)
    first = sdk.stock.get_order_results(account)
    assert first.is_success and len(first.data) == ROWS, first.message
    sdk_times = timed(lambda: sdk.stock.get_order_results(account), READS)

    request = Request(server.last("GetXBFTXOrd"))

    def plain():
        reply = client.call(request)
        return [types.SimpleNamespace(**row) for row in reply["XBFTXORDS"]["XBFTXORDS"]]

    assert len(plain()) == ROWS
    plain_times = timed(plain, READS)
    text = wire.dumps(body)
    parse_times = timed(lambda: [types.SimpleNamespace(**row) for row in json.loads(text)["XBFTXORDS"]["XBFTXORDS"]],
                        READS)
    sdk_median = describe("CoreSDK get_order_results", sdk_times, 1e6, "ms")
    plain_median = describe("websockets sync + json + SimpleNamespace", plain_times, 1e6, "ms")
    describe("json.loads + SimpleNamespace alone", parse_times, 1e6, "ms")
    report(f"  CoreSDK is {plain_median / sdk_median:.2f}x the plain client's speed "
           f"(goal at least 3x: {'met' if plain_median / sdk_median >= 3 else 'MISSED'})")


def bench_batch(sdk, account, server):
    report("(c) batch_place_order of 100 orders, end to end")
    server.answer("BatXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [order_row(i) for i in range(100)]}))
    orders = [Order(BSAction.Buy, str(1000 + i), 1000, MarketType.Common, PriceType.Limit, TimeInForce.ROD,
                    OrderType.Stock, "580") for i in range(100)]
    for _ in range(WARM_UP // 10):
        result = sdk.stock.batch_place_order(account, orders)
        assert result.is_success and len(result.data) == 100, result.message
    median = describe("CoreSDK batch_place_order (100)", timed(lambda: sdk.stock.batch_place_order(account, orders),
                                                               BATCHES))
    report(f"  {median / 100 / 1e3:.1f} us per order")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ws", action="store_true", help="plain ws:// instead of wss://")
    tls = not parser.parse_args().ws

    workdir = tempfile.TemporaryDirectory(prefix="vemar-bench-")
    os.chdir(workdir.name)
    certs = make_server_certs(Path.cwd())
    os.environ["SSL_CERT_FILE"] = certs.ca_file
    context = ssl.create_default_context(cafile=certs.ca_file)
    cert = make_client_p12(Path.cwd() / "client.p12", PERSONAL_ID)
    server = BenchServer(certs.cert_file, certs.key_file)
    server.answer("SetXBFTXOrd", wire.ok_body(XBFTXORD=order_row(1)))
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    try:
        report(f"{os.cpu_count()} cores, Python {sys.version.split()[0]}, {'wss' if tls else 'ws'}://, "
               f"vemar_lyx from {Path(vemar_lyx.__file__).parent}")
        sdk = vemar_lyx.CoreSDK(url=server.url(tls))
        login = sdk.login(PERSONAL_ID, "pw", cert.path, cert.password)
        assert login.is_success, login.message
        account = next(a for a in login.data if a.account_type == "stock")
        client = SyncClient(server.url(tls, PURE_PATH), context)
        try:
            bench_place_order(sdk, account, server, client, cert)
            bench_order_results(sdk, account, server, client)
            bench_batch(sdk, account, server)
        finally:
            client.close()
        sdk.logout()
        del sdk
    finally:
        server.stop()
        os.chdir("/")
        workdir.cleanup()


main()
