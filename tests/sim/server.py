"""Trading-server simulator process.

Run by `sim.Sim.start` as ``python server.py --cert CERT --key KEY``. It serves wss:// and ws:// on
127.0.0.1 (ports chosen by the system) and is driven by a line-delimited JSON protocol:

- stdout, first line: {"ready": {"wss_port": N, "ws_port": N, "pid": N}}
- stdin:  {"id": N, "op": NAME, ...arguments}
- stdout: {"id": N, "ok": true, "result": ...} or {"id": N, "ok": false, "error": TEXT}

Commands run concurrently, so a long wait does not hold up the others. End of stdin stops the
process, so a simulator never outlives the test run that started it.
"""

from __future__ import annotations

import argparse
import asyncio
import base64
import json
import logging
import os
import ssl
import sys
from typing import Any

from websockets.asyncio.server import ServerConnection, serve
from websockets.exceptions import ConnectionClosed
from websockets.frames import Frame, Opcode

import wire

KINDS = {Opcode.TEXT: "text", Opcode.BINARY: "binary", Opcode.PING: "ping", Opcode.PONG: "pong",
         Opcode.CLOSE: "close"}


class Script:
    """Replies for calls of one function code, optionally narrowed to a service and body members."""

    def __init__(self, spec: dict[str, Any]) -> None:
        self.oprn: str = spec["oprn"]
        self.intf: str | None = spec.get("intf")
        self.match: dict[str, Any] = spec.get("match") or {}
        self.steps: list[dict[str, Any]] = list(spec["steps"])
        self.repeat: bool = bool(spec.get("repeat"))

    @property
    def key(self) -> tuple[Any, ...]:
        return self.oprn, self.intf, json.dumps(self.match, sort_keys=True)

    @property
    def specificity(self) -> tuple[int, int]:
        return len(self.match), int(self.intf is not None)

    def applies(self, oprn: Any, intf: Any, body: Any) -> bool:
        if not self.steps or oprn != self.oprn or (self.intf is not None and intf != self.intf):
            return False
        if not self.match:
            return True
        return isinstance(body, dict) and all(k in body and body[k] == v for k, v in self.match.items())

    def take(self) -> dict[str, Any]:
        return self.steps[0] if self.repeat else self.steps.pop(0)


class Simulator:
    def __init__(self) -> None:
        self.open: dict[int, SimConnection] = {}
        self.reset_state()

    def reset_state(self) -> None:
        self.scripts: list[Script] = []
        self.records: list[dict[str, Any]] = []
        self.paths: list[str] = []
        self.silent = False
        self.next_conn_id = 1
        self.pending: set[asyncio.Task[None]] = set()
        self.waiters: list[asyncio.Future[None]] = []

    # -- bookkeeping -------------------------------------------------------------------------------

    def conn_id(self, conn: SimConnection) -> int:
        if conn.sim_id is None:
            conn.sim_id = self.next_conn_id
            self.next_conn_id += 1
        return conn.sim_id

    def changed(self) -> None:
        for fut in self.waiters:
            if not fut.done():
                fut.set_result(None)
        self.waiters.clear()

    async def wait_until(self, predicate: Any, timeout: float) -> bool:
        loop = asyncio.get_running_loop()
        deadline = loop.time() + timeout
        while not predicate():
            remaining = deadline - loop.time()
            if remaining <= 0:
                return False
            fut = loop.create_future()
            self.waiters.append(fut)
            try:
                await asyncio.wait_for(fut, remaining)
            except asyncio.TimeoutError:
                return bool(predicate())
        return True

    def record(self, conn: SimConnection, kind: str, data: bytes) -> None:
        entry: dict[str, Any] = {"conn": self.conn_id(conn), "kind": kind}
        if kind == "text":
            try:
                entry["text"] = data.decode("utf-8")
            except UnicodeDecodeError:
                entry["data"] = base64.b64encode(data).decode()
        else:
            entry["data"] = base64.b64encode(data).decode()
        self.records.append(entry)
        self.changed()

    # -- connections -------------------------------------------------------------------------------

    async def handle(self, conn: SimConnection) -> None:
        cid = self.conn_id(conn)
        self.open[cid] = conn
        self.paths.append(conn.request.path if conn.request is not None else "")
        self.changed()
        try:
            async for message in conn:
                if isinstance(message, str):
                    await self.answer(conn, message)
        except ConnectionClosed:
            pass
        finally:
            self.open.pop(cid, None)
            self.changed()

    def pick_script(self, oprn: Any, intf: Any, body: Any) -> Script | None:
        best: Script | None = None
        for script in self.scripts:
            if script.applies(oprn, intf, body) and (best is None or script.specificity >= best.specificity):
                best = script
        return best

    async def answer(self, conn: SimConnection, text: str) -> None:
        header, body = wire.split_message(text)
        if self.silent or not isinstance(header, dict) or "_requestID" not in header:
            return
        call_id = header["_requestID"] if isinstance(header["_requestID"], str) else json.dumps(header["_requestID"])
        oprn, intf = header.get("_oprn"), header.get("_intf")
        script = self.pick_script(oprn, intf, body)
        step = script.take() if script is not None else {"kind": "body", "body": wire.default_body(oprn)}
        if step["kind"] == "none":
            return
        if step["kind"] == "raw":
            reply = step["text"].replace(wire.CALL_ID, call_id)
        else:
            reply = wire.reply_text(call_id, step["body"], oprn if isinstance(oprn, str) else None)
        data: str | bytes = reply.encode() if step.get("binary") else reply
        delay = float(step.get("delay") or 0)
        if delay > 0:
            task = asyncio.create_task(self.send_later(conn, data, delay))
            self.pending.add(task)
            task.add_done_callback(self.pending.discard)
        else:
            await self.send(conn, data)

    async def send_later(self, conn: SimConnection, data: str | bytes, delay: float) -> None:
        await asyncio.sleep(delay)
        if not self.silent:
            await self.send(conn, data)

    @staticmethod
    async def send(conn: SimConnection, data: str | bytes) -> None:
        try:
            await conn.send(data)
        except ConnectionClosed:
            pass

    def targets(self, conn_id: int | None) -> list[SimConnection]:
        if conn_id is not None:
            if conn_id not in self.open:
                raise LookupError(f"connection {conn_id} is not open (open: {sorted(self.open)})")
            return [self.open[conn_id]]
        if not self.open:
            raise LookupError("no open connection")
        return list(self.open.values())

    # -- commands ----------------------------------------------------------------------------------

    async def op_script(self, args: dict[str, Any]) -> None:
        script = Script(args)
        self.scripts = [s for s in self.scripts if s.key != script.key] + [script]

    async def op_records(self, args: dict[str, Any]) -> list[dict[str, Any]]:
        return self.records[int(args.get("since", 0)):]

    async def op_paths(self, args: dict[str, Any]) -> list[str]:
        return self.paths

    async def op_wait(self, args: dict[str, Any]) -> list[dict[str, Any]]:
        kind, oprn, n = args.get("kind", "text"), args.get("oprn"), int(args["n"])

        def matching() -> list[dict[str, Any]]:
            found = [r for r in self.records if r["kind"] == kind]
            if oprn is not None:
                found = [r for r in found if "text" in r and _oprn_of(r["text"]) == oprn]
            return found

        if not await self.wait_until(lambda: len(matching()) >= n, float(args["seconds"])):
            what = f"{kind} frames" + (f" with \"_oprn\" {oprn!r}" if oprn is not None else "")
            got = matching()
            raise TimeoutError(f"waited {args['seconds']} s for {n} {what}, got {len(got)}: "
                               f"{[r.get('text', r.get('data'))[:200] for r in got]}")
        return matching()

    async def op_wait_connections(self, args: dict[str, Any]) -> int:
        n = int(args["n"])
        if not await self.wait_until(lambda: len(self.open) == n, float(args["seconds"])):
            raise TimeoutError(f"waited {args['seconds']} s for {n} open connections, have {len(self.open)}")
        return n

    async def op_connections(self, args: dict[str, Any]) -> dict[str, Any]:
        return {"open": sorted(self.open), "total": self.next_conn_id - 1}

    async def op_push(self, args: dict[str, Any]) -> int:
        data: str | bytes = base64.b64decode(args["data"]) if "data" in args else args["text"]
        conns = self.targets(args.get("conn"))
        for conn in conns:
            await self.send(conn, data)
        return len(conns)

    async def op_silent(self, args: dict[str, Any]) -> None:
        self.silent = bool(args["on"])

    async def op_drop(self, args: dict[str, Any]) -> int:
        conns = self.targets(args.get("conn"))
        for conn in conns:
            if args.get("close_frame", True):
                conn.force_close = True
                task = asyncio.create_task(conn.close(int(args.get("code", 1000)), str(args.get("reason", ""))))
                self.pending.add(task)
                task.add_done_callback(self.pending.discard)
            else:
                conn.transport.abort()
        # Let the close tasks write their frames before the command is answered.
        await asyncio.sleep(0)
        return len(conns)

    async def op_hostile(self, args: dict[str, Any]) -> int:
        frame_type, payload = wire.hostile_payload(args["kind"], str(args.get("call_id", "0")),
                                                   int(args.get("size", wire.DEFAULT_LARGE_SIZE)))
        if "data" in args:
            payload = base64.b64decode(args["data"])
        conns = self.targets(args.get("conn"))
        for conn in conns:
            if frame_type == "binary":
                await self.send(conn, payload)
            elif frame_type == "raw":
                conn.transport.write(payload)
            else:
                # Written as one frame straight to the transport: the protocol layer would refuse a
                # text that is no UTF-8.
                conn.transport.write(wire.encode_frame(Opcode.TEXT.value, payload))
        return len(conns)

    async def op_clear(self, args: dict[str, Any]) -> None:
        # Forgets scripts, frames and silence but keeps the connections, so that one logged-in
        # client can serve several tests.
        self.scripts, self.records, self.silent = [], [], False

    async def op_reset(self, args: dict[str, Any]) -> None:
        for conn in list(self.open.values()):
            conn.transport.abort()
        for task in list(self.pending):
            task.cancel()
        if not await self.wait_until(lambda: not self.open, 5.0):
            raise TimeoutError(f"connections still open after reset: {sorted(self.open)}")
        waiters = self.waiters
        self.reset_state()
        self.waiters = waiters


def _oprn_of(text: str) -> Any:
    header, _ = wire.split_message(text)
    return header.get("_oprn") if isinstance(header, dict) else None


SIM = Simulator()
STOP = asyncio.Event()


class SimConnection(ServerConnection):
    """A server connection that records every frame and can play a hung peer.

    While the simulator is silent the automatic answers of the protocol (pong, the close frame echo
    and closing the TCP connection after the client's close) are held back; only an explicit drop
    gets through.
    """

    def __init__(self, protocol: Any, *args: Any, **kwargs: Any) -> None:
        super().__init__(protocol, *args, **kwargs)
        self.sim_id: int | None = None
        self.force_close = False
        self.fragments: tuple[Opcode, list[bytes]] | None = None
        send_frame, send_eof = protocol.send_frame, protocol.send_eof

        def held_send_frame(frame: Frame) -> None:
            if SIM.silent and not self.force_close and frame.opcode in (Opcode.PONG, Opcode.CLOSE):
                return
            send_frame(frame)

        def held_send_eof() -> None:
            if SIM.silent and not self.force_close:
                # The protocol counts the end as sent, so it goes on discarding input until the client
                # gives up and closes the TCP connection itself.
                protocol.eof_sent = True
                return
            send_eof()

        protocol.send_frame = held_send_frame
        protocol.send_eof = held_send_eof

    def process_event(self, event: Any) -> None:
        if self.request is not None and isinstance(event, Frame):
            self.record_frame(event)
        super().process_event(event)

    def record_frame(self, frame: Frame) -> None:
        op = frame.opcode
        if op in (Opcode.TEXT, Opcode.BINARY):
            if frame.fin:
                SIM.record(self, KINDS[op], bytes(frame.data))
            else:
                self.fragments = (op, [bytes(frame.data)])
        elif op is Opcode.CONT:
            if self.fragments is not None:
                self.fragments[1].append(bytes(frame.data))
                if frame.fin:
                    first, parts = self.fragments
                    self.fragments = None
                    SIM.record(self, KINDS[first], b"".join(parts))
        else:
            SIM.record(self, KINDS[op], bytes(frame.data))


async def control(out: Any) -> None:
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader(limit=1 << 30)
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)

    def answer(msg: dict[str, Any]) -> None:
        out.write(json.dumps(msg).encode() + b"\n")
        out.flush()

    async def run(request: dict[str, Any]) -> None:
        try:
            result = await getattr(SIM, "op_" + request["op"])(request)
            answer({"id": request["id"], "ok": True, "result": result})
        except Exception as exc:  # every failure goes back to the test as a text
            answer({"id": request.get("id"), "ok": False, "error": f"{type(exc).__name__}: {exc}"})

    tasks: set[asyncio.Task[None]] = set()
    while line := await reader.readline():
        task = asyncio.create_task(run(json.loads(line)))
        tasks.add(task)
        task.add_done_callback(tasks.discard)
    STOP.set()


async def main(args: argparse.Namespace, out: Any) -> None:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    options: dict[str, Any] = {
        "create_connection": SimConnection,
        "compression": None,
        "max_size": None,
        "max_queue": None,
        "ping_interval": None,
        "close_timeout": 3,
    }
    async with serve(SIM.handle, "127.0.0.1", 0, ssl=context, **options) as wss, \
            serve(SIM.handle, "127.0.0.1", 0, **options) as ws:
        ready = {"wss_port": wss.sockets[0].getsockname()[1], "ws_port": ws.sockets[0].getsockname()[1],
                 "pid": os.getpid()}
        out.write(json.dumps({"ready": ready}).encode() + b"\n")
        out.flush()
        ctl = asyncio.create_task(control(out))
        await STOP.wait()
        ctl.cancel()
        for conn in list(SIM.open.values()):
            conn.transport.abort()


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cert", required=True, help="server certificate chain (PEM)")
    parser.add_argument("--key", required=True, help="server private key (PEM)")
    # The control protocol owns stdout; anything else printed goes to stderr.
    control_out = os.fdopen(os.dup(1), "wb")
    os.dup2(2, 1)
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr,
                        format="%(asctime)s %(levelname)s %(name)s: %(message)s")
    asyncio.run(main(parser.parse_args(), control_out))
