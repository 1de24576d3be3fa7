"""Reading a large futures and options query reply into Python objects: CoreSDK's
`Futopt.get_order_results` and `Futopt.filled_history` over replies of 10,000 rows, beside plain
Python reading the same reply text with `json.loads` and making one small object per row, both with
and without the WebSocket round trip (`websockets` sync client) in front of it.

The server is the C++ bench/cpp/bench_server (see bench/bench_server.py) answering those two calls
with the prepared replies. The SDK logs every call at Debug level to standard output and to ./log,
as it always does; its console lines go to /dev/null here and the figures are printed on the
original standard output.

    python3 bench/bench_futopt_queries.py [--rows N] [--runs N]
"""

import argparse
import json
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

PURE_PATH = "/pure"
results = os.dup(1)


def report(text=""):
    os.write(results, (text + "\n").encode())


def order_row(seq):
    return {"domn": 2, "date": "20240105", "lino": 1, "txse": f"{seq:08d}", "comp": 9801, "sett": "1234567",
            "comm": f"x{seq:05d}", "asty": 1, "mark": "TAIMEX", "symb": "FITX", "txun": 1, "curr": "TWD",
            "exdt": 202406, "losh": 1, "txpt": 0, "txpr": 17500.0, "txvp": 17500.0, "txsh": 2, "txvs": 2, "txcn": 0,
            "txtr": 0, "txst": 10, "ttst": 10, "txex": 0, "txem": 0.0, "txtm": "093000123", "ttov": 2,
            "ttor": 17500.0, "ttpt": 0, "clor": "bench", "tttm": "093000123"}


def fill_row(seq):
    return {"date": "20240105", "comp": 9801, "sett": "1234567", "comm": f"x{seq:05d}", "symb": "TXO", "losh": 1,
            "txtr": 0, "txse": f"{seq:08d}", "clor": "bench", "fxse": f"F{seq:07d}", "agpr": 120.5, "agsh": 1,
            "fxpr": 120.5, "fxtm": "093000123", "exdt": 202406, "stpr": 180000, "capu": 1, "sesy": None}


def replies(rows):
    return {
        "GetXBFTXOrd": wire.dumps(wire.ok_body(XBFTXORDS={"XBFTXORDS": [order_row(i) for i in range(rows)]})),
        "GetXBFTXFIL": wire.dumps(wire.ok_body(XBFTXFILS={"XBFTXFILS": [fill_row(i) for i in range(rows)]})),
    }


class Row:
    """The small object plain Python makes of each row."""

    __slots__ = ("date", "seq_no", "symbol", "price", "lot")

    def __init__(self, row):
        self.date, self.seq_no, self.symbol = row.get("date"), row.get("txse"), row.get("symb")
        self.price, self.lot = row.get("txpr", row.get("fxpr")), row.get("txsh", row.get("agsh"))


def read_plain(body_text, outer):
    return [Row(row) for row in json.loads(body_text)[outer][outer]]


def median_ms(run, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter_ns()
        run()
        times.append(time.perf_counter_ns() - start)
    return statistics.median(times) / 1e6


def compare(name, sdk_call, body_text, outer, client, request, rows, runs):
    result = sdk_call()
    assert result.is_success and len(result.data) == rows, result.message
    sdk_ms = median_ms(sdk_call, runs)
    parse_ms = median_ms(lambda: read_plain(body_text, outer), runs)

    def plain_call():
        return [Row(row) for row in client.call(request)[outer][outer]]

    assert len(plain_call()) == rows
    round_trip_ms = median_ms(plain_call, runs)
    report(f"{name}, {rows} rows (median of {runs})")
    report(f"  CoreSDK, round trip and objects          {sdk_ms:8.1f} ms")
    report(f"  json.loads + one object per row          {parse_ms:8.1f} ms   CoreSDK {parse_ms / sdk_ms:5.2f}x "
           f"(goal at least 3x: {'met' if parse_ms / sdk_ms >= 3 else 'MISSED'})")
    report(f"  websockets sync round trip + the same    {round_trip_ms:8.1f} ms   "
           f"CoreSDK {round_trip_ms / sdk_ms:5.2f}x")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, default=10_000)
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()

    import vemar_lyx
    from vemar_lyx import FutOptMarketType

    workdir = tempfile.TemporaryDirectory(prefix="vemar-bench-")
    os.chdir(workdir.name)
    certs = make_server_certs(Path.cwd())
    os.environ["SSL_CERT_FILE"] = certs.ca_file
    context = ssl.create_default_context(cafile=certs.ca_file)
    cert = make_client_p12(Path.cwd() / "client.p12", PERSONAL_ID)
    server = BenchServer(certs.cert_file, certs.key_file)
    bodies = replies(args.rows)
    for oprn, text in bodies.items():
        server.answer(oprn, text)
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    client = None
    try:
        report(f"{os.cpu_count()} cores, Python {sys.version.split()[0]}, wss://, "
               f"vemar_lyx from {Path(vemar_lyx.__file__).parent}")
        sdk = vemar_lyx.CoreSDK(url=server.url())
        login = sdk.login(PERSONAL_ID, "pw", cert.path, cert.password)
        account = next(a for a in login.data if a.account_type == "futopt")
        futopt = sdk.futopt
        client = SyncClient(server.url(True, PURE_PATH), context)

        orders = lambda: futopt.get_order_results(account)  # noqa: E731
        orders()
        compare("get_order_results", orders, bodies["GetXBFTXOrd"], "XBFTXORDS", client,
                Request(server.last("GetXBFTXOrd")), args.rows, args.runs)
        fills = lambda: futopt.filled_history(account, FutOptMarketType.Option, "20240101")  # noqa: E731
        fills()
        compare("filled_history", fills, bodies["GetXBFTXFIL"], "XBFTXFILS", client,
                Request(server.last("GetXBFTXFIL")), args.rows, args.runs)
        sdk.logout()
    finally:
        if client is not None:
            client.close()
        server.stop()
        os.chdir("/")
        workdir.cleanup()


if __name__ == "__main__":
    main()
