"""The benchmarks' handle on bench/cpp/bench_server, a C++ trading server that answers every call at
once and pushes prepared notifications in one write: the SDK and the plain clients are measured
against the same server, whose own CPU is reported apart.

The server answers the texts the simulator of tests/sim answers (the two certificate-login phases
and the DMA login with a login reply, `recover_event_data` with an empty, successful recovery, the
symbol-map calls and anything else with a passing status).
"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import threading
from pathlib import Path
from typing import Any

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests"))
from sim import wire  # noqa: E402

PERSONAL_ID = "A123456789"
SDK_PATH = "/TASP/XCPXWS"
BINARY = Path(os.environ.get("VEMAR_BENCH_SERVER", HERE.parent / "build" / "bench" / "bench" / "bench_server"))

BODIES = {
    "AthMFAAUTHN": wire.login_body(PERSONAL_ID),
    "AthPWDAUTHN": wire.login_body(PERSONAL_ID),
    "XCPRecover": wire.ok_body(RECs={"RECs": []}),
    **{oprn: wire.default_body(oprn) for oprn in wire.DEFAULT_MEMBERS},
}


def order(seq: Any) -> dict[str, Any]:
    return {"_oxtp": 0, "domn": 1, "date": "20240105", "txse": str(seq), "comp": 6460, "sett": "26"}


# One order notification, "{seq}" standing for its sequence number.
NOTIFICATION = wire.notification_text("XBFTXORD", order("{seq}"))


class BenchServer:
    """A running bench_server (on the cores this process may use); commands are answered in order."""

    def __init__(self, cert: str, key: str) -> None:
        self.proc = subprocess.Popen([str(BINARY), "--cert", cert, "--key", key], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE)
        self.lock = threading.Lock()
        ports = self.read()["ready"]
        self.wss_port, self.ws_port = ports["wss_port"], ports["ws_port"]
        self.command(op="body", text=wire.dumps(wire.ok_body()))
        for oprn, body in BODIES.items():
            self.answer(oprn, body)

    def url(self, tls: bool = True, path: str = SDK_PATH) -> str:
        return f"wss://127.0.0.1:{self.wss_port}{path}" if tls else f"ws://127.0.0.1:{self.ws_port}{path}"

    def read(self) -> dict[str, Any]:
        assert self.proc.stdout is not None
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError("the benchmark server ended")
        return json.loads(line)

    def command(self, **request: Any) -> dict[str, Any]:
        assert self.proc.stdin is not None
        with self.lock:
            self.proc.stdin.write(json.dumps(request).encode() + b"\n")
            self.proc.stdin.flush()
            return self.read()

    def prepare(self, n: int) -> None:
        self.command(op="prepare", n=n, template=NOTIFICATION)

    def push(self, n: int, path: str) -> int:
        return self.command(op="push", n=n, path=path)["pushed"]

    def delay(self, oprn: str, seconds: float) -> None:
        self.command(op="delay", oprn=oprn, seconds=seconds)

    def answer(self, oprn: str, body: Any) -> None:
        """Every later call with the code `oprn` is answered with `body` (a JSON value, or a str sent as it is)."""
        self.command(op="body", oprn=oprn, text=body if isinstance(body, str) else wire.dumps(body))

    def last(self, oprn: str) -> str | None:
        return self.command(op="last", oprn=oprn)["text"]

    def cpu(self) -> tuple[float, int]:
        """CPU seconds the server has used and calls it has answered, both so far."""
        answer = self.command(op="cpu")
        return answer["cpu"], answer["answered"]

    def stop(self) -> None:
        assert self.proc.stdin is not None
        self.proc.stdin.close()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(10)
