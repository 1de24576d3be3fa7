"""`Sim`: the test process's handle on one simulator process (see the package docstring)."""

from __future__ import annotations

import base64
import itertools
import json
import subprocess
import sys
import tempfile
import threading
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Iterable

from . import wire
from .certs import ServerCerts, make_server_certs

SERVER_SCRIPT = Path(__file__).with_name("server.py")
PATH = "/TASP/XCPXWS"
_UNSET: Any = object()


class SimError(RuntimeError):
    """The simulator refused a command, did not answer it, or is gone."""


class SimTimeout(SimError, TimeoutError):
    """A wait of the simulator ran out before the awaited frames or connections came."""


@dataclass(frozen=True)
class Frame:
    """One message or control frame the simulator received, in order of arrival.

    kind: "text", "binary", "ping", "pong" or "close". data: the payload bytes (for "text" its
    UTF-8 bytes). text: the message text, for "text" frames only.
    """

    conn: int
    kind: str
    data: bytes
    text: str | None = None

    @property
    def close_code(self) -> int | None:
        """Status code of a close frame; None for a close frame without one."""
        return int.from_bytes(self.data[:2], "big") if self.kind == "close" and len(self.data) >= 2 else None


@dataclass(frozen=True)
class Call:
    """A text frame the client sent, split into its header and body (None where unreadable)."""

    conn: int
    text: str
    header: Any
    body: Any

    def _get(self, key: str) -> Any:
        return self.header.get(key) if isinstance(self.header, dict) else None

    @property
    def oprn(self) -> Any:
        return self._get("_oprn")

    @property
    def intf(self) -> Any:
        return self._get("_intf")

    @property
    def call_id(self) -> Any:
        return self._get("_requestID")


@dataclass(frozen=True)
class Reply:
    """One scripted answer: a body (JSON value), a raw text, or no reply (`none=True`).

    `delay` seconds pass before it is sent (later calls are answered meanwhile); `binary` sends it
    as a binary message. In a raw text, `wire.CALL_ID` stands for the call id being answered.
    """

    body: Any = _UNSET
    raw: str | None = None
    none: bool = False
    delay: float = 0.0
    binary: bool = False

    def step(self) -> dict[str, Any]:
        given = [self.body is not _UNSET, self.raw is not None, self.none]
        if sum(given) != 1:
            raise ValueError("a reply is exactly one of body=, raw= or none=True")
        if self.none:
            return {"kind": "none"}
        step: dict[str, Any] = ({"kind": "raw", "text": self.raw} if self.raw is not None
                                else {"kind": "body", "body": self.body})
        return {**step, "delay": self.delay, "binary": self.binary}


def _frame(entry: dict[str, Any]) -> Frame:
    if "text" in entry:
        return Frame(entry["conn"], entry["kind"], entry["text"].encode(), entry["text"])
    return Frame(entry["conn"], entry["kind"], base64.b64decode(entry["data"]))


def _call(entry: dict[str, Any]) -> Call:
    header, body = wire.split_message(entry["text"])
    return Call(entry["conn"], entry["text"], header, body)


class _Pending:
    def __init__(self) -> None:
        self.done = threading.Event()
        self.answer: dict[str, Any] | None = None


class Sim:
    """Handle on a simulator process. Every method that waits has a time-out."""

    def __init__(self, proc: subprocess.Popen[bytes], certs: ServerCerts, log_path: Path,
                 owned_dir: tempfile.TemporaryDirectory[str] | None, startup_timeout: float) -> None:
        self._proc = proc
        self.certs = certs
        self.log_path = log_path
        self._owned_dir = owned_dir
        self._ids = itertools.count(1)
        self._pending: dict[int, _Pending] = {}
        self._lock = threading.Lock()
        self._ready = _Pending()
        self._gone = False
        self._reader = threading.Thread(target=self._read, name="sim-control", daemon=True)
        self._reader.start()
        if not self._ready.done.wait(startup_timeout) or self._ready.answer is None:
            self.stop()
            raise SimError(f"simulator did not start within {startup_timeout} s:\n{self.log()}")
        ports = self._ready.answer
        self.wss_port: int = ports["wss_port"]
        self.ws_port: int = ports["ws_port"]
        self.pid: int = ports["pid"]

    @classmethod
    def start(cls, certs: ServerCerts | None = None, log_dir: str | Path | None = None,
              startup_timeout: float = 20.0) -> Sim:
        """Start a simulator process; without `certs` a CA and server certificate are made for it."""
        owned = None
        if certs is None or log_dir is None:
            owned = tempfile.TemporaryDirectory(prefix="vemar-sim-")
        if certs is None:
            certs = make_server_certs(owned.name)
        log_path = Path(log_dir if log_dir is not None else owned.name) / "sim-server.log"
        with open(log_path, "ab") as log:
            proc = subprocess.Popen([sys.executable, str(SERVER_SCRIPT), "--cert", certs.cert_file,
                                     "--key", certs.key_file],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)
        return cls(proc, certs, log_path, owned, startup_timeout)

    # -- addresses ---------------------------------------------------------------------------------

    @property
    def url(self) -> str:
        """wss:// URL of the simulator, trusted through `ca_file`."""
        return f"wss://127.0.0.1:{self.wss_port}{PATH}"

    @property
    def ws_url(self) -> str:
        """Plain ws:// URL of the same simulator."""
        return f"ws://127.0.0.1:{self.ws_port}{PATH}"

    @property
    def ca_file(self) -> str:
        return self.certs.ca_file

    @property
    def alive(self) -> bool:
        return not self._gone and self._proc.poll() is None

    def log(self) -> str:
        """What the simulator process wrote to its standard error."""
        try:
            return self.log_path.read_text(errors="replace")
        except OSError:
            return ""

    # -- control channel ---------------------------------------------------------------------------

    def _read(self) -> None:
        assert self._proc.stdout is not None
        for line in self._proc.stdout:
            msg = json.loads(line)
            if "ready" in msg:
                self._ready.answer = msg["ready"]
                self._ready.done.set()
                continue
            with self._lock:
                pending = self._pending.pop(msg.get("id"), None)
            if pending is not None:
                pending.answer = msg
                pending.done.set()
        with self._lock:
            self._gone = True
            waiting, self._pending = list(self._pending.values()), {}
        for pending in [*waiting, self._ready]:
            pending.done.set()

    def _command(self, op: str, timeout: float = 10.0, **args: Any) -> Any:
        pending = _Pending()
        with self._lock:
            if self._gone:
                raise SimError(f"simulator is gone; cannot {op}:\n{self.log()}")
            cid = next(self._ids)
            self._pending[cid] = pending
            line = json.dumps({"id": cid, "op": op, **args}).encode() + b"\n"
            try:
                assert self._proc.stdin is not None
                self._proc.stdin.write(line)
                self._proc.stdin.flush()
            except OSError as exc:
                self._pending.pop(cid, None)
                raise SimError(f"simulator is gone; cannot {op}: {exc}") from None
        if not pending.done.wait(timeout):
            with self._lock:
                self._pending.pop(cid, None)
            raise SimError(f"simulator did not answer {op!r} within {timeout} s")
        if pending.answer is None:
            raise SimError(f"simulator exited during {op!r}:\n{self.log()}")
        if not pending.answer["ok"]:
            error = pending.answer["error"]
            raise (SimTimeout if error.startswith("TimeoutError") else SimError)(error)
        return pending.answer["result"]

    # -- replies -----------------------------------------------------------------------------------

    def script(self, oprn: str, body: Any = _UNSET, *, bodies: Iterable[Any] | None = None,
               raw: str | None = None, none: bool = False, replies: Iterable[Reply] | None = None,
               delay: float = 0.0, binary: bool = False, intf: str | None = None,
               match: dict[str, Any] | None = None) -> None:
        """Script the replies to calls with the function code `oprn`. Give exactly one of:

        - body:     this reply body (a JSON value) for every call
        - bodies:   one body per call, in order; once used up the default reply applies again
        - raw:      this text, sent verbatim for every call (`wire.CALL_ID` becomes the call id)
        - none:     no reply at all
        - replies:  a list of `Reply`, one per call, in order, then the default again

        `delay` and `binary` apply to body, bodies and raw. `intf` narrows the script to one service
        ("_intf"), `match` to calls whose body has these top-level members with these values. The
        most specific script that applies wins (match first, then intf); among equals the latest.
        Scripting the same (oprn, intf, match) again replaces the earlier script.
        """
        modes = [body is not _UNSET, bodies is not None, raw is not None, none, replies is not None]
        if sum(modes) != 1:
            raise ValueError("script() takes exactly one of body=, bodies=, raw=, none=True, replies=")
        if replies is not None:
            steps, repeat = [r.step() for r in replies], False
        elif bodies is not None:
            steps, repeat = [Reply(body=b, delay=delay, binary=binary).step() for b in bodies], False
        else:
            steps = [Reply(body=body, raw=raw, none=none, delay=delay, binary=binary).step()]
            repeat = True
        self._command("script", oprn=oprn, intf=intf, match=match, steps=steps, repeat=repeat)

    def script_login(self, personal_id: str = "A123456789", **login: Any) -> None:
        """Make certificate and DMA logins succeed; `login` goes to `wire.login_body`."""
        body = wire.login_body(personal_id, **login)
        self.script("AthMFAAUTHN", body)
        self.script("AthPWDAUTHN", body)

    # -- what the client sent ----------------------------------------------------------------------

    def records(self, kind: str | None = None) -> list[Frame]:
        """Every received frame in order of arrival (optionally only one kind)."""
        frames = [_frame(e) for e in self._command("records")]
        return frames if kind is None else [f for f in frames if f.kind == kind]

    def frames(self) -> list[str]:
        """The received text messages, exactly as sent, in order."""
        return [f.text for f in self.records("text") if f.text is not None]

    def calls(self, oprn: str | None = None) -> list[Call]:
        """The received text messages as calls (optionally only those with this "_oprn")."""
        calls = [_call(e) for e in self._command("records") if "text" in e]
        return calls if oprn is None else [c for c in calls if c.oprn == oprn]

    def wait_frames(self, n: int, timeout: float = 10.0) -> list[str]:
        """Wait until at least `n` text messages have arrived; returns all of them."""
        return [e["text"] for e in self._wait("text", n, timeout) if "text" in e]

    def wait_calls(self, oprn: str, n: int = 1, timeout: float = 10.0) -> list[Call]:
        """Wait until at least `n` calls with this "_oprn" have arrived; returns all of them."""
        return [_call(e) for e in self._wait("text", n, timeout, oprn=oprn)]

    def wait_records(self, kind: str, n: int = 1, timeout: float = 10.0) -> list[Frame]:
        """Wait until at least `n` frames of `kind` have arrived; returns all of them."""
        return [_frame(e) for e in self._wait(kind, n, timeout)]

    def _wait(self, kind: str, n: int, timeout: float, oprn: str | None = None) -> list[dict[str, Any]]:
        return self._command("wait", timeout=timeout + 10, kind=kind, n=n, oprn=oprn, seconds=timeout)

    def paths(self) -> list[str]:
        """Request paths of the accepted WebSocket connections, in order."""
        return self._command("paths")

    # -- connections -------------------------------------------------------------------------------

    def connections(self) -> int:
        """Number of open connections."""
        return len(self._command("connections")["open"])

    def connection_ids(self) -> list[int]:
        """Ids of the open connections; connections are numbered 1, 2, ... in order of acceptance."""
        return self._command("connections")["open"]

    def wait_connections(self, n: int, timeout: float = 10.0) -> None:
        """Wait until exactly `n` connections are open."""
        self._command("wait_connections", timeout=timeout + 10, n=n, seconds=timeout)

    # -- server actions (all open connections, or the one with id `conn`) --------------------------

    def push(self, text: str, conn: int | None = None) -> int:
        """Send a text message verbatim; returns the number of connections it went to."""
        return self._command("push", text=text, conn=conn)

    def push_binary(self, data: bytes, conn: int | None = None) -> int:
        return self._command("push", data=base64.b64encode(data).decode(), conn=conn)

    def push_notification(self, topic: str, body: Any, t: str | None = None, conn: int | None = None) -> int:
        """Push a notification of `topic` ("XBFTXORD", "XBFTXFIL", ...); `t` overrides the whole "_t"."""
        return self.push(wire.notification_text(topic, body, t), conn)

    def push_system(self, body: Any, conn: int | None = None) -> int:
        """Push a system message."""
        return self.push(wire.system_text(body), conn)

    def silent(self, on: bool = True) -> None:
        """Silent: no replies, no pongs, no answer to the client's close frame, TCP left open."""
        self._command("silent", on=on)

    def drop(self, close_frame: bool = True, conn: int | None = None, code: int = 1000, reason: str = "") -> int:
        """End connections: with a close frame (closing handshake), or by aborting the TCP connection."""
        return self._command("drop", close_frame=close_frame, conn=conn, code=code, reason=reason)

    def hostile(self, kind: str, conn: int | None = None, call_id: str = "0",
                size: int = wire.DEFAULT_LARGE_SIZE, data: bytes | None = None) -> int:
        """Send a hostile message of `kind` (see `wire.hostile_payload`); `data` replaces its payload."""
        args: dict[str, Any] = {"kind": kind, "conn": conn, "call_id": call_id, "size": size}
        if data is not None:
            args["data"] = base64.b64encode(data).decode()
        return self._command("hostile", **args)

    def clear(self) -> None:
        """Forget scripts, frames and silence; the open connections stay."""
        self._command("clear")

    def reset(self) -> None:
        """Abort every connection and forget scripts, frames, silence and connection numbering."""
        self._command("reset", timeout=15)

    # -- lifetime ----------------------------------------------------------------------------------

    def stop(self, timeout: float = 5.0) -> None:
        """Stop the process (killed when it does not end within `timeout`)."""
        if self._proc.poll() is None:
            try:
                assert self._proc.stdin is not None
                self._proc.stdin.close()
            except OSError:
                pass
            try:
                self._proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait(timeout)
        self._reader.join(timeout)
        if self._proc.stdout is not None:
            self._proc.stdout.close()
        if self._owned_dir is not None:
            self._owned_dir.cleanup()
            self._owned_dir = None

    def __enter__(self) -> Sim:
        return self

    def __exit__(self, *exc: object) -> None:
        self.stop()
