"""CoreSDK against the local simulator: a query's round trip, the callback thread's delivery rate,
other Python threads' progress while a call waits, and the CPU an idle connected session uses.

The SDK logs every call at Debug level to standard output and to ./log, as it always does; its
console lines go to /dev/null here and the figures are printed on the original standard output.
"""

import os
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
from sim import Sim, make_client_p12, wire  # noqa: E402

import vemar_lyx  # noqa: E402

PID = "A123456789"
ROUND_TRIPS = 2000
NOTIFICATIONS = 20_000

results = os.dup(1)


def report(text):
    os.write(results, (text + "\n").encode())


def order(seq):
    return {"_oxtp": 0, "domn": 1, "date": "20240105", "txse": str(seq), "comp": 6460, "sett": "26"}


def round_trips(sdk):
    times = []
    for _ in range(ROUND_TRIPS):
        start = time.perf_counter_ns()
        assert sdk.recover_event_data().is_success
        times.append(time.perf_counter_ns() - start)
    times.sort()
    report(f"recover_event_data round trip: median {statistics.median(times) / 1e3:.0f} us, "
           f"p99 {times[len(times) * 99 // 100] / 1e3:.0f} us ({ROUND_TRIPS} calls)")


def delivery_rate(sdk, sim):
    # The first callable holds the thread until every notification is queued, so the drain
    # measures the callback thread alone, not the simulator's pushing.
    release, done = threading.Event(), threading.Event()
    count = 0
    finished_at = 0

    def on_order(message, record):
        nonlocal count, finished_at
        release.wait()
        count += 1
        if count == NOTIFICATIONS:
            finished_at = time.perf_counter()
            done.set()

    sdk.set_on_order(on_order)
    for n in range(NOTIFICATIONS):
        sim.push_notification("XBFTXORD", order(n))
    time.sleep(1.0)  # the last pushes reach the channel
    started_at = time.perf_counter()
    release.set()
    done.wait(120)
    sdk.set_on_order(None)
    report(f"callback delivery: {NOTIFICATIONS / (finished_at - started_at):,.0f} reports/s "
           f"(OrderResult built and delivered, queue of {NOTIFICATIONS})")


def progress_while_waiting(sdk, sim):
    def spin(seconds):
        n, end = 0, time.perf_counter() + seconds
        while time.perf_counter() < end:
            n += 1
        return n

    alone = spin(0.5)
    sim.script("XCPRecover", wire.ok_body(RECs={"RECs": []}), delay=0.6)
    waiting = threading.Thread(target=sdk.recover_event_data)
    waiting.start()
    time.sleep(0.05)
    meanwhile = spin(0.5)
    waiting.join()
    report(f"another thread while a call waits 0.6 s: {meanwhile / alone:.0%} of its progress alone")


def idle_cpu(sdk):
    before = time.process_time()
    time.sleep(3.0)
    used = time.process_time() - before
    report(f"idle connected session: {used * 1e3 / 3:.2f} ms CPU per second")


def main():
    os.chdir(tempfile.mkdtemp(prefix="vemar-bench-"))
    sim = Sim.start()
    os.environ["SSL_CERT_FILE"] = sim.ca_file
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    try:
        cert = make_client_p12(Path.cwd() / "client.p12", PID)
        sim.script_login(PID)
        sim.script("XCPRecover", wire.ok_body(RECs={"RECs": []}))
        sdk = vemar_lyx.CoreSDK(url=sim.url)
        assert sdk.login(PID, "pw", cert.path, cert.password).is_success
        round_trips(sdk)
        delivery_rate(sdk, sim)
        progress_while_waiting(sdk, sim)
        idle_cpu(sdk)
        sdk.logout()
    finally:
        sim.stop()


main()
