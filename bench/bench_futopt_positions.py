"""A large position list into Python objects: `FutoptAccounting.query_single_position` of 10,000 rows
beside a plain-Python client (`websockets` + `json`) that asks the same server for the same reply and
makes one small Python object per row. Both ends talk to the C++ server bench/cpp/bench_server (see
bench/bench_server.py), which answers with a prepared text at once, so the figures are the clients'.

The SDK logs every call to standard output and to ./log, as it always does; its console lines go to
/dev/null here and the figures are printed on the original standard output.

    python3 bench/bench_futopt_positions.py [--ws] [--rows N] [--runs N]

--ws runs both sides over ws:// instead of wss://. The goal: the SDK's median at least 3 times
faster than the plain client's.
"""

import argparse
import os
import ssl
import statistics
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "tests"))
from bench_server import PERSONAL_ID, BenchServer  # noqa: E402
from pure_client import Request, SyncClient  # noqa: E402
from sim import make_client_p12, make_server_certs, wire  # noqa: E402

import vemar_lyx  # noqa: E402

PURE_PATH = "/pure"
GOAL = 3.0

results = os.dup(1)


def report(text=""):
    os.write(results, (text + "\n").encode())


def row(i):
    """A single-position row as the server sends it, every member filled."""
    return {"date": "2024/04/08", "comp": 9801, "sett": 1234567, "coli": 1, "comm": f"C{i:05d}", "symb": "TXO",
            "exdt": 202404, "stpr": 175000 + i, "capu": 1 + i % 2, "losh": 1 + i % 2, "pric": 101.5 + i,
            "lots": 5, "polt": 4, "ortr": i % 3, "curr500": "TWD", "jocd360": "20000", "jodo360": 500.0 + i,
            "joco360": 200.0, "jodo500": 300.0, "joco500": 1000.0 + i, "jocr500": 800.0, "jodr500": 100.0,
            "jocv500": 600.0, "jodv500": 50.0, "jodo1060": 900.0, "joco1060": 100.0, "jocd1060": "123.5",
            "jodo70": 70.0, "joco70": 20.0}


class PlainPosition:
    """The yardstick's record: one small object per row, a handful of its members."""

    __slots__ = ("date", "branch_no", "account", "order_no", "symbol", "orig_lots", "tradable_lot", "price")

    def __init__(self, r):
        self.date, self.branch_no, self.account = r["date"], str(r["comp"]), str(r["sett"])
        self.order_no, self.symbol = r["comm"], r["symb"]
        self.orig_lots, self.tradable_lot, self.price = r["lots"], r["polt"], r["pric"]


def describe(name, times):
    times = sorted(times)
    median = statistics.median(times)
    report(f"  {name:<44} median {median / 1e6:8.2f} ms   p99 {times[len(times) * 99 // 100] / 1e6:8.2f} ms"
           f"   ({len(times)} calls)")
    return median


def sdk_times(sdk, account, runs, rows):
    accounting = sdk.futopt_accounting
    times = []
    for _ in range(runs):
        start = time.perf_counter_ns()
        result = accounting.query_single_position(account)
        times.append(time.perf_counter_ns() - start)
        assert result.is_success and len(result.data) == rows, result.message
    return times


def pure_times(client, request, runs, rows):
    times = []
    for _ in range(runs):
        start = time.perf_counter_ns()
        body = client.call(request)  # the text is read by json's decoder
        positions = [PlainPosition(r) for r in body["OBBPOSITS"]["OBBPOSITS"]]
        times.append(time.perf_counter_ns() - start)
        assert len(positions) == rows
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ws", action="store_true", help="ws:// instead of wss://")
    parser.add_argument("--rows", type=int, default=10_000)
    parser.add_argument("--runs", type=int, default=50)
    arguments = parser.parse_args()
    tls = not arguments.ws

    # Certificates and the SDK's ./log go to a directory of the run's own, removed at the end.
    workdir = tempfile.TemporaryDirectory(prefix="vemar-bench-")
    os.chdir(workdir.name)
    certs = make_server_certs(Path.cwd())
    os.environ["SSL_CERT_FILE"] = certs.ca_file
    context = ssl.create_default_context(cafile=certs.ca_file)
    cert = make_client_p12(Path.cwd() / "client.p12", PERSONAL_ID)
    server = BenchServer(certs.cert_file, certs.key_file)
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    body = wire.dumps(wire.ok_body(OBBPOSITS={"OBBPOSITS": [row(i) for i in range(arguments.rows)]}))
    server.answer("GetOBBPosit", body)
    try:
        sdk = vemar_lyx.CoreSDK(url=server.url(tls))
        login = sdk.login(PERSONAL_ID, "pw", cert.path, cert.password)
        assert login.is_success, login.message
        account = next(a for a in login.data if a.account_type == "futopt")
        sdk_times(sdk, account, 3, arguments.rows)
        request = Request(server.last("GetOBBPosit"))
        client = SyncClient(server.url(tls, PURE_PATH), context)
        pure_times(client, request, 3, arguments.rows)

        report(f"query_single_position of {arguments.rows} rows ({len(body) / 1e6:.1f} MB reply), "
               f"{'wss' if tls else 'ws'}://")
        sdk_median = describe("CoreSDK query_single_position", sdk_times(sdk, account, arguments.runs,
                                                                         arguments.rows))
        pure_median = describe("websockets + json + one object per row",
                               pure_times(client, request, arguments.runs, arguments.rows))
        ratio = pure_median / sdk_median
        report(f"  SDK {ratio:.2f}x faster (goal {GOAL:.0f}x): {'met' if ratio >= GOAL else 'not met'}")
        client.close()
        sdk.logout()
    finally:
        server.stop()


if __name__ == "__main__":
    main()
