"""A trading server for the benchmarks that answers every call at once.

It answers the texts the simulator of tests/sim answers (the two certificate-login phases and the DMA
login with a login reply, the symbol-map calls with an empty product list, `recover_event_data` with
an empty, successful recovery, anything else with a passing status), but keeps no records, parses
nothing beyond the request header and speaks WebSocket itself on blocking sockets, one thread per
connection, so that a round trip costs the server as little as Python allows and the figures are
the client's.

Run as ``python fast_server.py --cert CERT --key KEY`` (what `FastServer` does). Control goes line by
line over stdin/stdout in JSON, as with the simulator:

- stdout, first line: {"ready": {"wss_port": N, "ws_port": N}}
- {"op": "prepare", "n": N}   builds the frames of N order notifications ahead of the pushes
- {"op": "push", "n": N, "path": P}   hands N order notifications, as one write, to every connection
  whose request path is P; answered {"pushed": connections}
- {"op": "delay", "oprn": CODE, "seconds": S}   the next call with that code is answered S later
- {"op": "answer", "oprn": CODE, "body": TEXT}   every later call with that code gets the body TEXT
- {"op": "last", "oprn": CODE}   the last request text received with that code, or null
- {"op": "cpu"}   the process's CPU seconds so far and the number of calls answered

End of stdin stops the process.
"""

from __future__ import annotations

import argparse
import base64
import hashlib
import json
import os
import select
import socket
import ssl
import subprocess
import sys
import threading
import time
from pathlib import Path
from typing import Any

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
from sim import wire  # noqa: E402

PERSONAL_ID = "A123456789"
SDK_PATH = "/TASP/XCPXWS"
ACCEPT_GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"

BODIES = {
    "AthMFAAUTHN": wire.login_body(PERSONAL_ID),
    "AthPWDAUTHN": wire.login_body(PERSONAL_ID),
    "XCPRecover": wire.ok_body(RECs={"RECs": []}),
}


def body_text(oprn: str | None) -> str:
    return wire.dumps(BODIES[oprn] if oprn in BODIES else wire.default_body(oprn))


def order(seq: int) -> dict[str, Any]:
    return {"_oxtp": 0, "domn": 1, "date": "20240105", "txse": str(seq), "comp": 6460, "sett": "26"}


def frame(opcode: int, payload: bytes) -> bytes:
    return wire.encode_frame(opcode, payload)


def unmask(mask: bytes, data: bytes) -> bytes:
    n = len(data)
    key = (mask * (n // 4 + 1))[:n]
    return (int.from_bytes(data, "little") ^ int.from_bytes(key, "little")).to_bytes(n, "little")


class Server:
    """What the connections share: reply bodies, scripted delays, the last requests, the counters."""

    def __init__(self) -> None:
        self.lock = threading.Lock()
        self.open: set[Connection] = set()
        self.bodies: dict[Any, str] = {}
        self.delays: dict[str, float] = {}
        self.last: dict[str, str] = {}
        self.answered = 0
        self.blocks: dict[int, bytes] = {}

    def reply_to(self, text: str) -> tuple[bytes, float] | None:
        """The reply frame to a request and the seconds to hold it back; None for no reply."""
        try:
            header, _ = json.JSONDecoder().raw_decode(text)
        except ValueError:
            return None
        if not isinstance(header, dict) or "_requestID" not in header:
            return None
        call_id = header["_requestID"]
        call_id = call_id if isinstance(call_id, str) else json.dumps(call_id)
        oprn = header.get("_oprn")
        oprn = oprn if isinstance(oprn, str) else None
        with self.lock:
            self.last[oprn or ""] = text
            self.answered += 1
            body = self.bodies.get(oprn)
            if body is None:
                body = self.bodies[oprn] = body_text(oprn)
            delay = self.delays.pop(oprn, 0.0) if oprn else 0.0
        return frame(1, (wire.dumps(wire.reply_header(call_id, oprn)) + body).encode()), delay

    def prepare(self, n: int) -> bytes:
        with self.lock:
            if n not in self.blocks:
                self.blocks[n] = b"".join(
                    frame(1, wire.notification_text("XBFTXORD", order(seq)).encode()) for seq in range(n))
            return self.blocks[n]

    def push(self, n: int, path: str) -> int:
        data = self.prepare(n)
        with self.lock:
            targets = [c for c in self.open if c.path == path]
        for conn in targets:
            conn.send_later(data)
        return len(targets)


SERVER = Server()


class Connection:
    """One WebSocket connection on its own thread; only that thread touches the socket.

    Other threads hand it data through `send_later`, which wakes it through a pipe: a TLS socket
    must not be read and written by two threads at once.
    """

    def __init__(self, sock: socket.socket, context: ssl.SSLContext | None) -> None:
        self.raw, self.context = sock, context
        self.sock: socket.socket = sock
        self.path: str | None = None
        self.buffer = bytearray()
        self.fragments: list[bytes] = []
        self.outbox: list[bytes] = []
        self.outbox_lock = threading.Lock()
        self.wake_r, self.wake_w = os.pipe()
        self.open = True

    def send_later(self, data: bytes) -> None:
        with self.outbox_lock:
            if not self.open:
                return
            self.outbox.append(data)
            os.write(self.wake_w, b"x")

    def run(self) -> None:
        try:
            self.raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            if self.context is not None:
                self.sock = self.context.wrap_socket(self.raw, server_side=True)
            while self.open:
                pending = isinstance(self.sock, ssl.SSLSocket) and self.sock.pending() > 0
                ready = [self.sock] if pending else select.select([self.sock, self.wake_r], [], [])[0]
                if self.wake_r in ready:
                    os.read(self.wake_r, 4096)
                    with self.outbox_lock:
                        out, self.outbox = self.outbox, []
                    for data in out:
                        self.sock.sendall(data)
                if self.sock in ready:
                    data = self.sock.recv(1 << 16)
                    if not data:
                        break
                    self.buffer += data
                    if self.path is None and not self.handshake():
                        continue
                    self.frames()
        except (OSError, ValueError, KeyError, IndexError):
            pass
        finally:
            with SERVER.lock:
                SERVER.open.discard(self)
            with self.outbox_lock:
                self.open = False
                os.close(self.wake_r)
                os.close(self.wake_w)
            self.sock.close()

    def handshake(self) -> bool:
        end = self.buffer.find(b"\r\n\r\n")
        if end < 0:
            return False
        request, self.buffer = bytes(self.buffer[:end]).decode("latin-1"), self.buffer[end + 4:]
        lines = request.split("\r\n")
        headers = {k.strip().lower(): v.strip() for k, _, v in (line.partition(":") for line in lines[1:])}
        accept = base64.b64encode(hashlib.sha1(headers["sec-websocket-key"].encode() + ACCEPT_GUID).digest())
        self.sock.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
        self.path = lines[0].split(" ")[1]
        with SERVER.lock:
            SERVER.open.add(self)
        return True

    def frames(self) -> None:
        buf = self.buffer
        pos = 0
        while len(buf) - pos >= 2:
            b0, b1 = buf[pos], buf[pos + 1]
            size, head = b1 & 0x7F, 2
            if size == 126:
                if len(buf) - pos < 4:
                    break
                size, head = int.from_bytes(buf[pos + 2:pos + 4], "big"), 4
            elif size == 127:
                if len(buf) - pos < 10:
                    break
                size, head = int.from_bytes(buf[pos + 2:pos + 10], "big"), 10
            masked = b1 & 0x80
            total = head + (4 if masked else 0) + size
            if len(buf) - pos < total:
                break
            payload = bytes(buf[pos + total - size:pos + total])
            if masked:
                payload = unmask(bytes(buf[pos + head:pos + head + 4]), payload)
            pos += total
            self.message(b0 & 0x80, b0 & 0x0F, payload)
        del buf[:pos]

    def message(self, fin: int, opcode: int, payload: bytes) -> None:
        if opcode in (0, 1, 2):
            self.fragments.append(payload)
            if not fin:
                return
            data, self.fragments = b"".join(self.fragments), []
            answer = SERVER.reply_to(data.decode("utf-8", "replace"))
            if answer is None:
                return
            reply, delay = answer
            if delay > 0:
                threading.Timer(delay, self.send_later, (reply,)).start()
            else:
                self.sock.sendall(reply)
        elif opcode == 9:
            self.sock.sendall(frame(10, payload))
        elif opcode == 8:
            self.sock.sendall(frame(8, payload[:2]))
            self.open = False


def listen(context: ssl.SSLContext | None) -> socket.socket:
    listener = socket.create_server(("127.0.0.1", 0), backlog=64)

    def accept() -> None:
        while True:
            sock, _ = listener.accept()
            threading.Thread(target=Connection(sock, context).run, daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener


def control(out: Any) -> None:
    for line in sys.stdin.buffer:
        request = json.loads(line)
        op = request["op"]
        if op == "prepare":
            result: Any = {"bytes": len(SERVER.prepare(int(request["n"])))}
        elif op == "push":
            result = {"pushed": SERVER.push(int(request["n"]), request["path"])}
        elif op == "delay":
            with SERVER.lock:
                SERVER.delays[request["oprn"]] = float(request["seconds"])
            result = {}
        elif op == "answer":
            with SERVER.lock:
                SERVER.bodies[request["oprn"]] = request["body"]
            result = {}
        elif op == "cpu":
            with SERVER.lock:
                result = {"cpu": time.process_time(), "answered": SERVER.answered}
        else:
            with SERVER.lock:
                result = {"text": SERVER.last.get(request["oprn"])}
        out.write(json.dumps(result).encode() + b"\n")
        out.flush()


def serve(cert: str, key: str, out: Any) -> None:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    wss, ws = listen(context), listen(None)
    ready = {"wss_port": wss.getsockname()[1], "ws_port": ws.getsockname()[1]}
    out.write(json.dumps({"ready": ready}).encode() + b"\n")
    out.flush()
    control(out)


class FastServer:
    """The benchmark's handle on a server process; commands are answered in order."""

    def __init__(self, cert: str, key: str) -> None:
        self.proc = subprocess.Popen([sys.executable, __file__, "--cert", cert, "--key", key],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.lock = threading.Lock()
        ports = self.read()["ready"]
        self.wss_port, self.ws_port = ports["wss_port"], ports["ws_port"]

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
        self.command(op="prepare", n=n)

    def push(self, n: int, path: str) -> int:
        return self.command(op="push", n=n, path=path)["pushed"]

    def delay(self, oprn: str, seconds: float) -> None:
        self.command(op="delay", oprn=oprn, seconds=seconds)

    def answer(self, oprn: str, body: Any) -> None:
        """Every later call with the code `oprn` is answered with `body`: a JSON value, or a str
        sent as it is."""
        self.command(op="answer", oprn=oprn, body=body if isinstance(body, str) else wire.dumps(body))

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


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cert", required=True, help="server certificate chain (PEM)")
    parser.add_argument("--key", required=True, help="server private key (PEM)")
    arguments = parser.parse_args()
    control_out = os.fdopen(os.dup(1), "wb")
    os.dup2(2, 1)
    serve(arguments.cert, arguments.key, control_out)
