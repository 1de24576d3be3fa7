"""A logged-in session for the trading tests, and the check of a signed request's signature."""

from __future__ import annotations

import base64
import itertools
import json
import os
import re
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Callable

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import padding
from cryptography.hazmat.primitives.serialization import pkcs12

import vemar_lyx
from sim import ClientCert, Sim

PID = "A123456789"
SIGNATURE_KEYS = ("_sigs", "_sigf", "_sign")
# What the recovery call answers when the connection and login are fine and the simulator's default
# reply holds no rows.
NOTHING_FOUND = "查無資料"
CALLBACK_SETTERS = ("set_on_order", "set_on_order_changed", "set_on_filled", "set_on_futopt_order",
                    "set_on_order_futopt_changed", "set_on_futopt_filled", "set_on_event")


@dataclass
class Trader:
    """`sdk` logged in with `cert` against `sim`; `stock` and `futopt` are the login's two accounts."""

    sdk: Any
    sim: Sim
    cert: ClientCert
    stock: Any
    futopt: Any


class TraderHolder:
    """Keeps one logged-in Trader alive across tests and makes a new one when it is no longer usable."""

    def __init__(self, fresh_sim: Callable[[], Sim], cert: ClientCert, workdir: Path) -> None:
        self.fresh_sim, self.cert, self.workdir = fresh_sim, cert, workdir
        self.current: Trader | None = None

    def get(self) -> Trader:
        t = self.current
        if t is not None and self._usable(t):
            for setter in CALLBACK_SETTERS:
                getattr(t.sdk, setter)(None)
            return t
        self.close()
        sim = self.fresh_sim()
        previous = os.environ.get("SSL_CERT_FILE"), os.getcwd()
        os.environ["SSL_CERT_FILE"] = sim.ca_file
        os.chdir(self.workdir)
        try:
            self.current = log_in(sim, self.cert)
        finally:
            os.chdir(previous[1])
            if previous[0] is None:
                os.environ.pop("SSL_CERT_FILE", None)
            else:
                os.environ["SSL_CERT_FILE"] = previous[0]
        self.current.sim.clear()
        return self.current

    @staticmethod
    def _usable(t: Trader) -> bool:
        # Counting the simulator's connections is not enough: a test may have reset it or logged
        # out while another client connected. One round trip on the trader's own session tells.
        if not t.sim.alive:
            return False
        t.sim.clear()
        probe = t.sdk.recover_event_data()
        t.sim.clear()
        return probe.is_success or probe.message == NOTHING_FOUND

    def close(self) -> None:
        if self.current is not None:
            self.current.sdk.logout()
            self.current = None


def log_in(sim: Sim, cert: ClientCert) -> Trader:
    sdk = vemar_lyx.CoreSDK(url=sim.url)
    sim.script_login(PID)
    result = sdk.login(PID, "pw", cert.path, cert.password)
    assert result.is_success, result.message
    by_type = {account.account_type: account for account in result.data}
    return Trader(sdk, sim, cert, by_type["stock"], by_type["futopt"])


class ProgramLog:
    """The records that the sessions of this process write to their program log from now on, as
    (level, target, message). The log is process-wide (the first session places it), so it is found
    among the files this process holds open."""

    LINE = re.compile(r"^\[\S+ \S+ \S+ (ERROR|WARN|INFO|DEBUG|TRACE) (\S+)\] (.*)$", re.S)

    def __init__(self) -> None:
        self.start = len(self._records())

    @staticmethod
    def _paths() -> list[Path]:
        paths = set()
        for fd in os.listdir("/proc/self/fd"):
            try:
                target = os.readlink(f"/proc/self/fd/{fd}")
            except OSError:
                continue
            if re.search(r"/program\.log\.\d{8}$", target):
                paths.add(Path(target))
        return sorted(paths)

    def _records(self) -> list[tuple[str, str, str]]:
        records = []
        for path in self._paths():
            for line in path.read_text().split("\n"):
                if line:
                    level, target, message = self.LINE.match(base64.b64decode(line).decode()).groups()
                    records.append((level, target, message))
        return records

    def until(self, done: Callable[[list[tuple[str, str, str]]], bool], timeout: float = 10.0):
        """The new records once `done(records)` holds (lines are written by the logger's own thread)."""
        deadline = time.monotonic() + timeout
        while True:
            records = self._records()[self.start:]
            if done(records) or time.monotonic() > deadline:
                return records
            time.sleep(0.01)


def _signed_text(value: Any) -> str:
    # Texts are signed as they are; every other value as its compact JSON with keys in order.
    if isinstance(value, str):
        return value
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"), sort_keys=True)


def verify_signature(cert: ClientCert, body: dict[str, Any]) -> None:
    """Raises unless `body` carries a valid RSA-SHA1 signature by `cert`'s key over its other members.

    Floating-point members are compared in Python's own number form, so a body that signs floats
    must write them as Python does.
    """
    _, certificate, _ = pkcs12.load_key_and_certificates(open(cert.path, "rb").read(), cert.password.encode())
    fields = body["_sigf"].split(",")
    assert fields == sorted(k for k in body if k not in SIGNATURE_KEYS), fields
    data = ",".join(_signed_text(body[k]) for k in fields).encode()
    certificate.public_key().verify(base64.b64decode(body["_sign"]), data, padding.PKCS1v15(), hashes.SHA1())
    assert body["_sigs"] == str(certificate.serial_number)


def unsigned(body: dict[str, Any]) -> dict[str, Any]:
    """The body without its signature members, for comparing the rest exactly."""
    return {k: v for k, v in body.items() if k not in SIGNATURE_KEYS}


_markers = itertools.count(1)


# A session that an earlier test logged out ends its ping schedule a tick later, from its own
# thread, in the middle of whatever a later test is calling.
PING_STOP = ("INFO", "sdk_core::transport::websocket_connection", "====stop ping pong schedule====")


def logged_during(trader: Trader, call: Callable[[], Any]) -> list[tuple[str, str, str]]:
    """The (level, target, message) records of the program log written while `call()` runs, in
    order. The logger writes from a thread of its own, in order, so the records are those between
    two marker lines logged before and after: a settlement query refused for its account, which
    sends nothing. Read from the file rather than standard output, which the test harness empties
    while the writer may be writing to it. The one line of an earlier session that can fall in
    between, the end of its ping schedule, is left out; every other line stays, the connection's
    warnings and errors included."""
    log = ProgramLog()
    n = next(_markers)
    start, end = f'range="before-{n}"', f'range="after-{n}"'
    trader.sdk.accounting.query_settlement(trader.futopt, f"before-{n}")
    call()
    trader.sdk.accounting.query_settlement(trader.futopt, f"after-{n}")
    records = log.until(lambda rs: any(m.endswith(end) for _, _, m in rs))
    messages = [m for _, _, m in records]
    first = next(k for k, m in enumerate(messages) if m.endswith(start))
    last = next(k for k, m in enumerate(messages) if m.endswith(end))
    return [r for r in records[first + 1:last] if tuple(r) != PING_STOP]


ELAPSED = re.compile(r"[0-9.]+(ns|µs|ms|s)")


def matches(records, expected):
    """Each record against its (level, target, message); a message ending in ": " is followed by an elapsed time."""
    return len(records) == len(expected) and all(
        (level, target) == (want_level, want_target) and
        (message == want if not want.endswith(": ") else
         message.startswith(want) and ELAPSED.fullmatch(message[len(want):]) is not None)
        for (level, target, message), (want_level, want_target, want) in zip(records, expected))
