"""The way from the socket to the caller and the callables: what a hostile frame does to the
connection, and the log lines written off the trading threads, in order, none lost, all of them
written by logout and by the end of the process."""

from __future__ import annotations

import base64
import json
import re
import subprocess
import sys
import textwrap
import threading
import time

import pytest

from child_output import SAY, finish, read_until
from collector import Collector
from sim import wire

pytestmark = pytest.mark.timeout(120)

PID = "A123456789"
CONNECTION_CLOSED = "Unable to make method calls because underlying connection is closed"
LINE_TIME = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d(?:\.\d{3}|\.\d{6}|\.\d{9})? [+-]\d\d:\d\d(?::\d\d)?"
PLAIN_LINE = re.compile(rf"^\[{LINE_TIME} (?:ERROR|WARN|INFO|DEBUG|TRACE)\] (.*)$")
PROGRAM_LINE = re.compile(rf"^\[{LINE_TIME} (?:ERROR|WARN|INFO|DEBUG|TRACE) (\S+)\] (.*)$")


def stock_order(seq: str) -> dict:
    return {"_oxtp": 0, "domn": 1, "date": "20240105", "txse": seq, "comp": 6460, "sett": "26"}


def wait_output(capfd, wanted: str, timeout: float = 30.0) -> str:
    """Standard output until a line ends with `wanted`; lines reach it from the writer thread."""
    seen = ""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        seen += capfd.readouterr().out
        if any(m and m.group(1) == wanted for m in map(PLAIN_LINE.match, seen.splitlines())):
            return seen
        time.sleep(0.01)
    raise AssertionError(f"no line {wanted!r} in:\n{seen[-3000:]}")


def test_a_frame_announcing_two_to_the_forty_bytes_ends_the_connection_in_order(trader, capfd):
    events = Collector()
    trader.sdk.set_on_event(events)
    trader.sim.script("XCPRecover", wire.ok_body(RECs={"RECs": []}), delay=60.0)
    outcome = []
    caller = threading.Thread(target=lambda: outcome.append(trader.sdk.recover_event_data()))
    caller.start()
    trader.sim.wait_calls("XCPRecover")

    assert trader.sim.hostile("oversized") == 1
    caller.join(30)
    assert not caller.is_alive()
    (result,) = outcome
    assert (result.is_success, result.message, result.data) == (False, CONNECTION_CLOSED, None)
    assert events.wait_until(lambda calls: ("300", "disconnect") in calls)[-1] == ("300", "disconnect")
    wait_output(capfd, "WS message over 67108864 bytes for Chrome #None, closing the connection")
    # The connection is ended, not the process: the next test's trader logs in anew.
    trader.sim.wait_connections(0)


def start_child(tmp_path, sim, cert, body: str) -> subprocess.Popen:
    """Runs `body` in a fresh interpreter whose working directory is `tmp_path`, `sdk` logged in."""
    code = SAY + textwrap.dedent("""
        import glob, sys, threading
        import vemar_lyx
        url, cert_path, cert_pass = sys.argv[1:4]
        sdk = vemar_lyx.CoreSDK(url=url)
        assert sdk.login("A123456789", "pw", cert_path, cert_pass).is_success
    """) + textwrap.dedent(body)
    return subprocess.Popen([sys.executable, "-c", code, sim.url, cert.path, cert.password], cwd=tmp_path,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def program_messages(data: bytes) -> list[tuple[str, str]]:
    """(target, message) of each line of a program log."""
    return [PROGRAM_LINE.match(base64.b64decode(line).decode()).groups() for line in data.split(b"\n") if line]


def plain_messages(text: str) -> list[str]:
    return [m.group(1) for m in map(PLAIN_LINE.match, text.splitlines()) if m]


def log_file(tmp_path, name: str) -> bytes:
    (path,) = (tmp_path / "log").glob(f"{name}.*")
    return path.read_bytes()


BURST = 2000


@pytest.mark.parametrize("end", ["logout", "exit"])
def test_every_line_of_a_burst_is_written_in_order_by_logout_and_by_exit(tmp_path, sim, make_cert, end):
    """Each notification gives its two lines in arrival order in every output; what the session
    logged is on disk when logout returns, and when the interpreter has exited."""
    sim.script_login(PID)
    child = start_child(tmp_path, sim, make_cert(PID), f"""
        got = []
        done = threading.Event()
        def on_order(message, record):
            got.append(record.seq_no)
            if len(got) == {BURST}:
                done.set()
        sdk.set_on_order(on_order)
        say("ready")
        assert done.wait(60)
        assert got == [str(n) for n in range({BURST})]
    """ + ("""
        assert sdk.logout()
        with open("after_logout", "wb") as out:
            out.write(open(glob.glob("log/program.log.*")[0], "rb").read() + b"@@")
            out.write(open(glob.glob("log/notify.log.*")[0], "rb").read())
    """ if end == "logout" else ""))
    before = read_until(child, "ready")
    texts = [wire.notification_text("XBFTXORD", stock_order(str(n))) for n in range(BURST)]
    for text in texts:
        sim.push(text)
    code, out, err = finish(child, timeout=90)
    assert code == 0, err

    # Bodies are logged as the system writes JSON: compact, keys in order.
    bodies = [json.dumps(stock_order(str(n)), separators=(",", ":"), sort_keys=True) for n in range(BURST)]
    received = [f"[ws response body]{text}" for text in texts]
    notified = [f"[notify] body={body}" for body in bodies]
    program = program_messages(log_file(tmp_path, "program.log"))
    assert [m for _, m in program if m in received] == received
    assert [m for m in plain_messages(log_file(tmp_path, "notify.log").decode()) if m in notified] == notified
    console = plain_messages("\n".join(before) + "\n" + out)
    assert [m for m in console if m in received or m in notified] == [
        line for pair in zip(received, notified) for line in pair]
    # The console holds every record, the program log every one but the notify lines, both in
    # the order they were logged (lines of one thread keep their order across outputs).
    assert [m for m in console if m not in notified] == [m for _, m in program]
    if end == "logout":
        program_then, notify_then = (tmp_path / "after_logout").read_bytes().split(b"@@")
        assert "[logout] user manually logout" in [m for _, m in program_messages(program_then)]
        assert plain_messages(notify_then.decode()).count(notified[-1]) == 1
