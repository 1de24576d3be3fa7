"""CoreSDK's session as it lives: the events of its connection, the interpreter lock given up while
calls wait for the server, its release while reports still arrive, interpreter exit with a live
session, and the four log outputs."""

from __future__ import annotations

import base64
import re
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import vemar_lyx
from child_output import SAY, finish, read_until
from collector import Collector
from sim import Reply, wire

pytestmark = pytest.mark.timeout(120)

PID = "A123456789"
CONNECTION_CLOSED = "Unable to make method calls because underlying connection is closed"
CONNECTED = ("100", "connected")
LOGGED_IN = ("200", "logged in")


def stock_order(seq):
    return {"_oxtp": 0, "domn": 1, "date": "20240105", "txse": seq, "comp": 6460, "sett": "26"}


def login(sdk, cert):
    result = sdk.login(PID, "pw", cert.path, cert.password)
    assert result.is_success, result.message


# --- events -------------------------------------------------------------------------------------------------

def drop(sim, sdk, cert, events):
    sim.drop()


def abort(sim, sdk, cert, events):
    sim.drop(close_frame=False)


def drop_then_relogin(sim, sdk, cert, events):
    sim.drop()
    # Logging in again before the end has been noticed would still find the old connection.
    events.wait_until(lambda calls: ("300", "disconnect") in calls)
    login(sdk, cert)


def logout(sim, sdk, cert, events):
    assert sdk.logout() is True


def relogin(sim, sdk, cert, events):
    login(sdk, cert)


def go_silent(sim, sdk, cert, events):
    sim.silent(True)


def refuse_second_phase(sim, sdk, cert, events):
    sim.script("AthMFAAUTHN", replies=[Reply(body=wire.login_body(PID)), Reply(body=wire.error_body("憑證錯誤"))])
    assert sdk.login(PID, "pw", cert.path, cert.password).message == "Login Error, 憑證錯誤"


@pytest.mark.parametrize(
    "login_options, steps, expected",
    [
        ({}, [], [LOGGED_IN]),
        ({"auec": "請變更密碼", "auea": "密碼將到期"}, [], [("201", "請變更密碼，密碼將到期"), LOGGED_IN]),
        ({}, [logout], [LOGGED_IN, ("302", "manual disconnect")]),
        ({}, [logout, relogin], [LOGGED_IN, ("302", "manual disconnect"), CONNECTED, LOGGED_IN]),
        ({}, [drop], [LOGGED_IN, ("300", "disconnect")]),
        ({}, [abort], [LOGGED_IN, ("300", "disconnect")]),
        ({}, [drop_then_relogin], [LOGGED_IN, ("300", "disconnect"), CONNECTED, LOGGED_IN]),
        # With a ping a second and two misses allowed, a silent server is given up on.
        ({}, [go_silent], [LOGGED_IN, ("301", "pong missed"), ("301", "pong missed"), ("300", "disconnect")]),
        # A refused second phase shows as the failed login once the server ends the connection.
        ({}, [logout, refuse_second_phase, drop],
         [LOGGED_IN, ("302", "manual disconnect"), CONNECTED, ("303", "login failed")]),
    ],
)
def test_session_events_in_order(sim, make_cert, login_options, steps, expected):
    cert = make_cert(PID)
    sdk = vemar_lyx.CoreSDK(url=sim.url, pong_inteval=1, missed_count=2)
    events = Collector()
    sdk.set_on_event(events)
    sim.script_login(PID, **login_options)
    login(sdk, cert)
    for step in steps:
        step(sim, sdk, cert, events)
    # The first connection's "connected" may come before the callable was registered.
    after_registration = lambda calls: calls[1:] if calls[:1] == [CONNECTED] else calls  # noqa: E731
    seen = events.wait_until(lambda calls: len(after_registration(calls)) >= len(expected))
    assert after_registration(seen) == expected


# --- the interpreter lock while a call waits -----------------------------------------------------------------

def call_login(sdk, cert):
    return sdk.login(PID, "pw", cert.path, cert.password).message


def call_dma_login(sdk, cert):
    return sdk.dma_login(PID, "pw").message


def call_recover(sdk, cert):
    return sdk.recover_event_data().message


def call_token(sdk, cert):
    with pytest.raises(ValueError) as raised:
        sdk.exchange_realtime_token()
    return str(raised.value)


@pytest.mark.parametrize(
    "call, oprn, logged_in, message",
    [
        (call_login, "AthMFAAUTHN", False, f"Login Error, {CONNECTION_CLOSED}"),
        (call_dma_login, "AthPWDAUTHN", False, f"Login Error, {CONNECTION_CLOSED}"),
        (call_recover, "XCPRecover", True, CONNECTION_CLOSED),
        (call_token, "Ath3rdAUTHN", True, f"Login Error, {CONNECTION_CLOSED}"),
    ],
)
def test_other_threads_and_callbacks_run_while_a_call_waits(sim, make_cert, dma_setting, call, oprn, logged_in,
                                                            message):
    cert = make_cert(PID)
    dma_setting()
    sdk = vemar_lyx.CoreSDK(url=sim.url)
    if logged_in:
        sim.script_login(PID)
        login(sdk, cert)
    sim.script(oprn, none=True)
    outcome = []
    waiting = threading.Thread(target=lambda: outcome.append(call(sdk, cert)))
    waiting.start()
    # This thread runs Python code, and the callback thread delivers, while the call waits.
    sim.wait_calls(oprn)
    orders = Collector()
    sdk.set_on_order(orders)
    sim.push_notification("XBFTXORD", stock_order("during the wait"))
    assert orders.wait(1)[0][1].seq_no == "during the wait"
    assert waiting.is_alive() and outcome == []
    # The server ending the connection ends the wait.
    sim.drop()
    waiting.join(30)
    assert outcome == [message]


def test_construction_gives_up_on_a_silent_server_without_freezing_other_threads(stalled_url):
    outcome = []

    def construct():
        try:
            vemar_lyx.CoreSDK(url=stalled_url)
        except ValueError as error:
            outcome.append(str(error))

    connecting = threading.Thread(target=construct)
    connecting.start()
    ticks = 0
    while connecting.is_alive() and ticks < 5:
        time.sleep(0.1)
        ticks += 1
    assert ticks == 5 and connecting.is_alive()
    connecting.join(60)
    assert outcome == [f"opening {stalled_url} timed out after 10000 ms"]


def test_calls_of_one_session_from_many_threads(sim, make_cert):
    cert = make_cert(PID)
    sdk = vemar_lyx.CoreSDK(url=sim.url)
    sim.script_login(PID)
    login(sdk, cert)
    sim.script("XCPRecover", wire.ok_body(RECs={"RECs": []}), delay=0.05)
    results = []
    threads = [threading.Thread(target=lambda: results.append(str(sdk.recover_event_data().data))) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(60)
    assert results == ["[]"] * 8
    # One at a time: the session lock keeps each call's request and reply together.
    ids = [int(c.call_id) for c in sim.calls("XCPRecover")]
    assert sorted(ids) == ids and len(set(ids)) == 8


# --- child processes: release, exit, logs ------------------------------------------------------------------

CHILD_PRELUDE = SAY + """
import gc, sys, threading, time
import vemar_lyx

url, cert_path, cert_pass = sys.argv[1:4]
"""


def start_child(tmp_path, sim, cert, body):
    code = CHILD_PRELUDE + textwrap.dedent(body)
    return subprocess.Popen([sys.executable, "-c", code, sim.url, cert.path, cert.password], cwd=tmp_path,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def push_orders(sim, child):
    """Pushes order notifications for as long as the child lives."""
    n = 0
    while child.poll() is None:
        try:
            sim.push_notification("XBFTXORD", stock_order(str(n)))
        except Exception:  # the child's connection has closed
            time.sleep(0.01)
        n += 1


def test_release_while_reports_arrive(tmp_path, sim, make_cert):
    child = start_child(tmp_path, sim, make_cert(PID), """
        import base64, glob
        sdk = vemar_lyx.CoreSDK(url=url)
        seen = []
        enough = threading.Event()
        def on_order(message, record):
            seen.append(int(record.seq_no))
            if len(seen) == 50:
                enough.set()
        sdk.set_on_order(on_order)
        log_file = glob.glob("log/program.log.*")[0]
        say("ready")
        assert enough.wait(60)
        del sdk
        gc.collect()
        say("released")
        # The callback thread ends once the session has gone; its last line says so.
        deadline = time.time() + 30
        while time.time() < deadline:
            text = b"".join(base64.b64decode(line) + b"\\n" for line in open(log_file, "rb").read().split())
            if b"====stop callback loop====" in text:
                break
            time.sleep(0.05)
        else:
            raise SystemExit("the callback thread did not end")
        assert seen == list(range(len(seen))), seen
        say(f"stopped after {len(seen)}")
    """)
    read_until(child, "ready")
    pusher = threading.Thread(target=push_orders, args=(sim, child))
    pusher.start()
    read_until(child, "released")
    code, out, err = finish(child)
    pusher.join(120)
    assert code == 0, err
    assert re.search(r"^@@stopped after \d+$", out, re.M), out[-2000:]


# Held by the child's main module, so released while the interpreter finalises: its pause lets a
# reply or a report arrive then, when no thread may take the interpreter lock back.
SLOW_TEARDOWN = """
class SlowTeardown:
    def __del__(self, sleep=time.sleep):
        sleep(1.0)
slow_teardown = SlowTeardown()
"""

EXIT_CASES = {
    "connected, idle": """
        sdk = vemar_lyx.CoreSDK(url=url)
        say("ready")
    """,
    "logged in, reports arriving, callables busy": """
        sdk = vemar_lyx.CoreSDK(url=url)
        assert sdk.login("A123456789", "pw", cert_path, cert_pass).is_success
        sdk.set_on_order(lambda message, record: sum(range(10000)))
        sdk.set_on_event(lambda code, text: None)
        say("ready")
        time.sleep(0.3)
    """,
    "a callable running at exit is waited for": """
        sdk = vemar_lyx.CoreSDK(url=url)
        entered = threading.Event()
        def slow(message, record):
            entered.set()
            time.sleep(1.0)
            say("callable finished")
        sdk.set_on_order(slow)
        say("ready")
        assert entered.wait(60)
    """,
    "a daemon thread waiting for a reply that comes during exit": """
        sdk = vemar_lyx.CoreSDK(url=url)
        assert sdk.login("A123456789", "pw", cert_path, cert_pass).is_success
        threading.Thread(target=sdk.recover_event_data, daemon=True).start()
        say("ready")
        time.sleep(0.5)
    """,
    "released just before exit": """
        sdk = vemar_lyx.CoreSDK(url=url)
        sdk.set_on_order(lambda message, record: None)
        say("ready")
        del sdk
    """,
}


@pytest.mark.parametrize("case", list(EXIT_CASES))
def test_interpreter_exit_with_a_live_session(tmp_path, sim, make_cert, case):
    sim.script_login(PID)
    sim.script("XCPRecover", wire.ok_body(RECs={"RECs": []}), delay=1.0)
    child = start_child(tmp_path, sim, make_cert(PID), SLOW_TEARDOWN + textwrap.dedent(EXIT_CASES[case]))
    read_until(child, "ready")
    pusher = threading.Thread(target=push_orders, args=(sim, child))
    pusher.start()
    code, out, err = finish(child)
    pusher.join(120)
    assert code == 0, err
    assert "Fatal Python error" not in err and "Traceback" not in err, err
    if "waited for" in case:
        assert "@@callable finished" in out


LINE_TIME = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d(?:\.\d{3}|\.\d{6}|\.\d{9})? [+-]\d\d:\d\d(?::\d\d)?"
LEVEL = r"(?:ERROR|WARN|INFO|DEBUG|TRACE)"
PLAIN_LINE = re.compile(rf"^\[{LINE_TIME} {LEVEL}\] (.*)$")
PROGRAM_LINE = re.compile(rf"^\[{LINE_TIME} {LEVEL} (\S+)\] (.*)$")


def test_log_outputs_and_the_password_kept_out_of_them(tmp_path, sim, make_cert):
    password = "S3cret-Pw!"
    sim.script_login(PID)
    dates = {time.strftime("%Y%m%d")}
    child = start_child(tmp_path, sim, make_cert(PID), f"""
        sdk = vemar_lyx.CoreSDK(url=url)
        assert sdk.login("A123456789", {password!r}, cert_path, cert_pass).is_success
        received = threading.Event()
        sdk.set_on_order(lambda message, record: received.set())
        say("ready")
        assert received.wait(60)
        assert sdk.logout()
        del sdk
        gc.collect()
        time.sleep(1.0)
    """)
    before = read_until(child, "ready")
    sim.push_notification("XBFTXORD", {**stock_order("7"), "txen": "委託成功", "txec": "0000"})
    code, out, err = finish(child)
    out = "\n".join(before) + "\n" + out
    assert code == 0, err
    # The password went over the wire unchanged...
    assert f'"auin":"{password}"' in sim.frames()[0]

    dates.add(time.strftime("%Y%m%d"))
    files = {path.name.rsplit(".", 1)[0]: path for path in (tmp_path / "log").iterdir()}
    assert set(files) == {"program.log", "client.log", "notify.log"}
    assert {path.name.rsplit(".", 1)[1] for path in files.values()} <= dates

    program = [base64.b64decode(line).decode() for line in files["program.log"].read_text().split("\n") if line]
    client = files["client.log"].read_text().splitlines()
    notify = files["notify.log"].read_text().splitlines()
    console = [line for line in out.splitlines() if line.startswith("[")]

    parsed = [PROGRAM_LINE.match(line) for line in program]
    assert all(parsed), [line for line, m in zip(program, parsed) if not m]
    targets = {m.group(1) for m in parsed}
    assert "notify" not in targets
    assert {"client", "sdk_core::vemar::ws_connector", "vemar_lyx::callback"} <= targets
    for lines in (client, notify, console):
        assert all(PLAIN_LINE.match(line) for line in lines), lines
    messages = lambda lines: [PLAIN_LINE.match(line).group(1) for line in lines]  # noqa: E731
    assert messages(client)[:2] == [f"[login] personal_id={PID}", "this account require 2fa"]
    assert "[logout] user manually logout" in messages(client)
    assert any(m.startswith("[notify] body=") and '"txse":"7"' in m for m in messages(notify))
    assert any(m.group(1) == "vemar_lyx::callback" and m.group(2) == "====stop callback loop====" for m in parsed)
    # Every record reaches the console, the client and notify ones included.
    assert set(messages(client)) | set(messages(notify)) <= set(messages(console))
    # ...and is masked in every log line.
    for text in ["\n".join(program), "\n".join(client), "\n".join(notify), out]:
        assert password not in text
    assert any('"auin":"********"' in line for line in program)


def callback_log_lines(tmp_path):
    """The lines of the child's callback threads in its program log, in order."""
    (log_file,) = (tmp_path / "log").glob("program.log.*")
    # Only whole lines: the child may be writing the last one.
    lines = [base64.b64decode(line).decode() for line in log_file.read_bytes().split(b"\n")[:-1]]
    return [m.group(2) for m in map(PROGRAM_LINE.match, lines) if m and m.group(1) == "vemar_lyx::callback"]


def wait_callback_log_lines(tmp_path, expected, timeout=30.0):
    deadline = time.monotonic() + timeout
    while (seen := callback_log_lines(tmp_path)) != expected and time.monotonic() < deadline:
        time.sleep(0.05)
    assert seen == expected


def test_the_callback_thread_ends_after_its_core_sdk(tmp_path, sim, make_cert):
    sim.script_login(PID)
    child = start_child(tmp_path, sim, make_cert(PID), """
        import collections

        seen = collections.defaultdict(threading.Event)
        callback_threads = set()

        def record(name):
            callback_threads.add(threading.get_ident())
            seen[name].set()

        def settled(code):
            # The event comes after everything else the session has reported so far.
            assert seen[code].wait(60)
            # Back in its wait for the next report once it runs no Python code; a moment more
            # lets it pass its check of the stop flag.
            while callback_threads & set(sys._current_frames()):
                time.sleep(0.01)
            time.sleep(0.1)

        def new_sdk():
            sdk = vemar_lyx.CoreSDK(url=url)
            sdk.set_on_order(lambda message, record_: record(record_.seq_no))
            sdk.set_on_event(lambda code, text: record(code))
            return sdk

        sdk = new_sdk()
        assert sdk.login("A123456789", "pw", cert_path, cert_pass).is_success
        settled("200")
        stock = sdk.stock
        del sdk
        gc.collect()
        say("released, session held")
        assert seen["after release"].wait(60)
        say("delivered")
        sys.stdin.readline()
        del stock
        gc.collect()
        say("session released")

        sdk = new_sdk()
        # Closed first, so that the session's end sends no event through the callback thread.
        sdk.logout()
        settled("302")
        del sdk
        gc.collect()
        say("second released")
        sys.stdin.readline()
    """)
    read_until(child, "released, session held")
    # The session lives on in `stock`, so the thread still waits for a report: it delivers the next
    # one to the callables of the released CoreSDK, then finds its stop flag and ends.
    assert sim.connections() == 1
    sim.push_notification("XBFTXORD", stock_order("after release"))
    read_until(child, "delivered")
    wait_callback_log_lines(tmp_path, ["====stop callback loop===="])
    assert sim.connections() == 1
    child.stdin.write(b"\n")
    child.stdin.flush()
    read_until(child, "session released")
    sim.wait_connections(0)

    # Released with nothing else holding its session, and nothing left to deliver: the session
    # ends, the receive fails.
    read_until(child, "second released")
    wait_callback_log_lines(
        tmp_path, ["====stop callback loop====", "error: RecvError", "====stop callback loop===="])
    code, _, err = finish(child)
    assert code == 0, err
