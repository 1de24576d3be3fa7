"""CoreSDK beside a plain-Python client (`websockets` + `json`), both against the same C++ server that
answers at once (bench/cpp/bench_server, see bench/bench_server.py): a waiting call's round trip,
notifications delivered into a Python callable, then what only the SDK has: a burst into a slow
callable, other threads' progress while a call waits, the CPU an idle logged-in session uses, the
import and the construction time. Run it under `taskset -c 0,1` for the figures on two cores
(bench/run.sh runs both).

The SDK logs every call at Debug level to standard output and to ./log, as it always does; its
console lines go to /dev/null here and the figures are printed on the original standard output.

    python3 bench/bench_python_session.py [--ws] [--idle SECONDS]

--ws runs both sides over ws:// instead of wss://.
"""

import argparse
import asyncio
import os
import resource
import ssl
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "tests"))
from bench_server import PERSONAL_ID, SDK_PATH, BenchServer  # noqa: E402
from pure_client import AsyncClient, Request, SyncClient  # noqa: E402
from sim import make_client_p12, make_server_certs  # noqa: E402

import vemar_lyx  # noqa: E402

ROUND_TRIPS = 2000
WARM_UP = 200
NOTIFICATIONS = 20_000
BURST = 100_000
SLOW_CALLABLE = 50e-6
RUNS = 3
DELIVERY_TIMEOUT = 120.0
CONSTRUCTIONS = 20
IMPORTS = 10
PURE_PATH = "/pure"

results = os.dup(1)


def report(text=""):
    os.write(results, (text + "\n").encode())


def describe(name, times, cpu=None):
    """Prints the median and p99 of `times` (ns) and, when given, the CPU per call of both ends."""
    times = sorted(times)
    median = statistics.median(times)
    line = (f"  {name:<28} median {median / 1e3:7.1f} us   p99 {times[len(times) * 99 // 100] / 1e3:7.1f} us"
            f"   ({len(times)} calls)")
    if cpu is not None:
        line += f"   CPU per call: client {cpu[0] * 1e6:5.1f} us, server {cpu[1] * 1e6:5.1f} us"
    report(line)
    return median


def with_cpu(server, run, calls):
    """Runs `run` and returns its result with the CPU seconds per call of this process and the server's."""
    server_before, _ = server.cpu()
    before = time.process_time()
    result = run()
    used = time.process_time() - before
    return result, (used / calls, (server.cpu()[0] - server_before) / calls)


class Deliveries:
    """Counts the reports a callable receives and notes the time the last expected one came."""

    def __init__(self, expected):
        self.expected, self.count, self.in_order = expected, 0, True
        self.done = threading.Event()
        self.finished_at = 0.0

    def seen(self, seq):
        if seq != str(self.count):
            self.in_order = False
        self.count += 1
        if self.count == self.expected:
            self.finished_at = time.perf_counter()
            self.done.set()


def rate_of(name, runs):
    """Median reports/s over the runs; a run that lost reports is shown and counts as zero."""
    rates = []
    for count, seconds, in_order, _ in runs:
        lost = NOTIFICATIONS - count
        rates.append(count / seconds if lost == 0 else 0.0)
        if lost or not in_order:
            report(f"  {name}: {lost} of {NOTIFICATIONS} lost, in order: {in_order}")
    rate = statistics.median(rates)
    cpu = statistics.median(run[3] for run in runs) / NOTIFICATIONS
    report(f"  {name:<28} {rate:10,.0f} reports/s   client CPU {cpu * 1e6:5.1f} us per report   (median of "
           f"{len(runs)} runs of {NOTIFICATIONS}, none lost: {all(run[0] == NOTIFICATIONS for run in runs)})")
    return rate


# -- CoreSDK ------------------------------------------------------------------------------------------


def sdk_round_trips(sdk, server):
    for _ in range(WARM_UP):
        assert sdk.recover_event_data().is_success

    def run():
        times = []
        for _ in range(ROUND_TRIPS):
            start = time.perf_counter_ns()
            sdk.recover_event_data()
            times.append(time.perf_counter_ns() - start)
        return times

    return with_cpu(server, run, ROUND_TRIPS)


def sdk_deliveries(sdk, server):
    runs = []
    for _ in range(RUNS):
        got = Deliveries(NOTIFICATIONS)
        sdk.set_on_order(lambda message, record: got.seen(record.seq_no))
        before, started_at = time.process_time(), time.perf_counter()
        server.push(NOTIFICATIONS, SDK_PATH)
        complete = got.done.wait(DELIVERY_TIMEOUT)
        used = time.process_time() - before
        sdk.set_on_order(None)
        runs.append((got.count, (got.finished_at if complete else time.perf_counter()) - started_at, got.in_order,
                     used))
    return runs


def slow_burst(sdk, server):
    """BURST notifications pushed at once into a callable that takes SLOW_CALLABLE each."""
    got = Deliveries(BURST)

    def on_order(message, record):
        got.seen(record.seq_no)
        end = time.perf_counter() + SLOW_CALLABLE
        while time.perf_counter() < end:
            pass

    sdk.set_on_order(on_order)
    server.prepare(BURST)
    started_at = time.perf_counter()
    server.push(BURST, SDK_PATH)
    complete = got.done.wait(DELIVERY_TIMEOUT)
    sdk.set_on_order(None)
    seconds = (got.finished_at if complete else time.perf_counter()) - started_at
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    report(f"  {BURST:,} notifications into a callable taking {SLOW_CALLABLE * 1e6:.0f} us: {got.count:,} delivered, "
           f"in order: {got.in_order}, in {seconds:.2f} s; peak memory of the process {peak:.0f} MiB")


def progress_while_waiting(sdk, server):
    def spin(seconds):
        n, end = 0, time.perf_counter() + seconds
        while time.perf_counter() < end:
            n += 1
        return n

    alone = spin(0.5)
    server.delay("XCPRecover", 0.6)
    waiting = threading.Thread(target=sdk.recover_event_data)
    waiting.start()
    time.sleep(0.05)
    meanwhile = spin(0.5)
    waiting.join()
    report(f"  another thread while a call waits 0.6 s: {meanwhile / alone:.0%} of its progress alone")


def idle_cpu(seconds):
    before_wall, before = time.perf_counter(), time.process_time()
    time.sleep(seconds)
    used, wall = time.process_time() - before, time.perf_counter() - before_wall
    share = used / wall * 100
    report(f"  idle logged-in session: {used * 1e3:.1f} ms CPU in {wall:.1f} s = {share:.4f} % of a core "
           f"(goal below 0.1 %: {'met' if share < 0.1 else 'MISSED'})")


# -- the plain-Python client --------------------------------------------------------------------------


async def pure_async(server, url, context, request):
    async with AsyncClient(url, context) as client:
        await client.round_trips(request, WARM_UP)
        server_before, _ = server.cpu()
        before = time.process_time()
        times = await client.round_trips(request, ROUND_TRIPS)
        cpu = ((time.process_time() - before) / ROUND_TRIPS, (server.cpu()[0] - server_before) / ROUND_TRIPS)
        runs = []
        for _ in range(RUNS):
            got = Deliveries(NOTIFICATIONS)
            before, started_at = time.process_time(), time.perf_counter()
            await asyncio.to_thread(server.push, NOTIFICATIONS, PURE_PATH)
            count = await client.receive(NOTIFICATIONS, "XBFTXORD", lambda body: got.seen(body["txse"]),
                                         DELIVERY_TIMEOUT)
            runs.append((count, (got.finished_at if got.done.is_set() else time.perf_counter()) - started_at,
                         got.in_order, time.process_time() - before))
    return (times, cpu), runs


def pure_sync(server, url, context, request):
    client = SyncClient(url, context)
    try:
        client.round_trips(request, WARM_UP)
        times = with_cpu(server, lambda: client.round_trips(request, ROUND_TRIPS), ROUND_TRIPS)
        runs = []
        for _ in range(RUNS):
            got = Deliveries(NOTIFICATIONS)
            before, started_at = time.process_time(), time.perf_counter()
            server.push(NOTIFICATIONS, PURE_PATH)
            count = client.receive(NOTIFICATIONS, "XBFTXORD", lambda body: got.seen(body["txse"]), DELIVERY_TIMEOUT)
            runs.append((count, (got.finished_at if got.done.is_set() else time.perf_counter()) - started_at,
                         got.in_order, time.process_time() - before))
    finally:
        client.close()
    return times, runs


# -- start-up ------------------------------------------------------------------------------------------


def import_times():
    code = ("import time; t = time.perf_counter(); import vemar_lyx; "
            "print(time.perf_counter() - t); t = time.perf_counter(); import json, websockets.asyncio.client; "
            "print(time.perf_counter() - t)")
    sdk, pure = [], []
    for _ in range(IMPORTS):
        out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout.split()
        sdk.append(float(out[0]))
        pure.append(float(out[1]))
    return statistics.median(sdk), statistics.median(pure)


def construction_times(url):
    times = []
    for _ in range(CONSTRUCTIONS):
        start = time.perf_counter_ns()
        sdk = vemar_lyx.CoreSDK(url=url)
        times.append(time.perf_counter_ns() - start)
        del sdk
    return times


async def pure_connect_times(url, context):
    times = []
    for _ in range(CONSTRUCTIONS):
        start = time.perf_counter_ns()
        ws = await AsyncClient(url, context).__aenter__()
        times.append(time.perf_counter_ns() - start)
        await ws.__aexit__()
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ws", action="store_true", help="plain ws:// instead of wss://")
    parser.add_argument("--idle", type=float, default=30.0, help="seconds of the idle-session measure")
    args = parser.parse_args()
    tls = not args.ws

    # Certificates and the SDK's ./log go to a directory of the run's own, removed at the end.
    workdir = tempfile.TemporaryDirectory(prefix="vemar-bench-")
    os.chdir(workdir.name)
    certs = make_server_certs(Path.cwd())
    os.environ["SSL_CERT_FILE"] = certs.ca_file
    context = ssl.create_default_context(cafile=certs.ca_file)
    cert = make_client_p12(Path.cwd() / "client.p12", PERSONAL_ID)
    server = BenchServer(certs.cert_file, certs.key_file)
    server.prepare(NOTIFICATIONS)
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    try:
        report(f"{len(os.sched_getaffinity(0))} of {os.cpu_count()} cores, Python {sys.version.split()[0]}, "
               f"{'wss' if tls else 'ws'}://, "
               f"vemar_lyx from {Path(vemar_lyx.__file__).parent}")

        sdk = vemar_lyx.CoreSDK(url=server.url(tls))
        assert sdk.login(PERSONAL_ID, "pw", cert.path, cert.password).is_success
        sdk_times = sdk_round_trips(sdk, server)
        sdk_runs = sdk_deliveries(sdk, server)
        request = Request(server.last("XCPRecover"))

        report("recover_event_data round trip")
        sdk_rt = describe("CoreSDK", *sdk_times)
        async_times, async_runs = asyncio.run(pure_async(server, server.url(tls, PURE_PATH), context, request))
        async_rt = describe("websockets asyncio + json", *async_times)
        sync_times, sync_runs = pure_sync(server, server.url(tls, PURE_PATH), context, request)
        sync_rt = describe("websockets sync + json", *sync_times)
        best_rt = min(async_rt, sync_rt)
        report(f"  CoreSDK is {best_rt / sdk_rt:.2f}x faster than the faster plain client "
               f"(goal at least 3x: {'met' if best_rt / sdk_rt >= 3 else 'MISSED'})")
        # The server's own CPU lies on every round trip's path; without it the ratio is the clients'.
        sdk_net = sdk_rt - sdk_times[1][1] * 1e9
        pure_net = min(async_rt - async_times[1][1] * 1e9, sync_rt - sync_times[1][1] * 1e9)
        report(f"  without the server's CPU per call: CoreSDK {sdk_net / 1e3:.1f} us, plain {pure_net / 1e3:.1f} us, "
               f"{pure_net / sdk_net:.2f}x")

        report("order notifications pushed at once, into a Python callable")
        sdk_rate = rate_of("CoreSDK set_on_order", sdk_runs)
        best_rate = max(rate_of("websockets asyncio + json", async_runs), rate_of("websockets sync + json", sync_runs))
        ratio = sdk_rate / best_rate if best_rate else float("inf")
        report(f"  CoreSDK delivers {ratio:.2f}x the faster plain client's rate "
               f"(goal at least 3x: {'met' if ratio >= 3 else 'MISSED'})")

        report("CoreSDK alone")
        slow_burst(sdk, server)
        progress_while_waiting(sdk, server)
        idle_cpu(args.idle)
        sdk.logout()
        del sdk

        report("start-up")
        sdk_import, pure_import = import_times()
        report(f"  import vemar_lyx (fresh process)   {sdk_import * 1e3:7.1f} ms   "
               f"(json + websockets.asyncio.client: {pure_import * 1e3:.1f} ms; median of {IMPORTS})")
        describe("CoreSDK(url=...), connects", construction_times(server.url(tls)))
        describe("websockets connect", asyncio.run(pure_connect_times(server.url(tls, PURE_PATH), context)))
    finally:
        server.stop()
        os.chdir("/")
        workdir.cleanup()


main()
