"""The same exchanges as CoreSDK, written in plain Python on `websockets` and `json`: the yardstick
the benchmarks hold the SDK against.

A call is a header JSON value immediately followed by a body JSON value; its reply is the message
whose header carries the same "_requestID". A notification is a header whose "_t" ends in the topic,
followed by the body handed to the callable.
"""

from __future__ import annotations

import asyncio
import itertools
import json
import ssl
import time
from typing import Any, Callable

from websockets.asyncio.client import connect as connect_async
from websockets.sync.client import connect as connect_sync

DECODER = json.JSONDecoder()


def dumps(value: Any) -> str:
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def split(text: str) -> tuple[Any, Any]:
    header, end = DECODER.raw_decode(text)
    body, _ = DECODER.raw_decode(text, end)
    return header, body


class Request:
    """A request text taken apart once, written again with a new call id for every call."""

    def __init__(self, text: str) -> None:
        self.header, self.body = split(text)
        self.ids = itertools.count(1_000_000)

    def next(self) -> tuple[str, str]:
        call_id = str(next(self.ids))
        self.header["_requestID"] = call_id
        return call_id, dumps(self.header) + dumps(self.body)


def deliver(text: str | bytes, topic: str, on_report: Callable[[Any], None]) -> bool:
    header, body = split(text if isinstance(text, str) else text.decode())
    if isinstance(header, dict) and str(header.get("_t", "")).endswith("." + topic):
        on_report(body)
        return True
    return False


def options(url: str, context: ssl.SSLContext) -> dict[str, Any]:
    return {"ssl": context} if url.startswith("wss://") else {}


class AsyncClient:
    """The asyncio client: one coroutine sends, then reads until its reply comes."""

    def __init__(self, url: str, context: ssl.SSLContext) -> None:
        self.url, self.context = url, context

    async def __aenter__(self) -> AsyncClient:
        self.ws = await connect_async(self.url, max_size=None, **options(self.url, self.context))
        return self

    async def __aexit__(self, *exc: object) -> None:
        await self.ws.close()

    async def call(self, request: Request) -> Any:
        call_id, text = request.next()
        await self.ws.send(text)
        while True:
            header, body = split(await self.ws.recv())
            if isinstance(header, dict) and header.get("_requestID") == call_id:
                return body

    async def round_trips(self, request: Request, n: int) -> list[int]:
        times = []
        for _ in range(n):
            start = time.perf_counter_ns()
            await self.call(request)
            times.append(time.perf_counter_ns() - start)
        return times

    async def receive(self, n: int, topic: str, on_report: Callable[[Any], None], timeout: float) -> int:
        got = 0
        try:
            async with asyncio.timeout(timeout):
                while got < n:
                    got += deliver(await self.ws.recv(), topic, on_report)
        except TimeoutError:
            pass
        return got


class SyncClient:
    """The threaded client of `websockets.sync`: a blocking call that waits for its reply."""

    def __init__(self, url: str, context: ssl.SSLContext) -> None:
        self.ws = connect_sync(url, max_size=None, **options(url, context))

    def close(self) -> None:
        self.ws.close()

    def call(self, request: Request) -> Any:
        call_id, text = request.next()
        self.ws.send(text)
        while True:
            header, body = split(self.ws.recv())
            if isinstance(header, dict) and header.get("_requestID") == call_id:
                return body

    def round_trips(self, request: Request, n: int) -> list[int]:
        times = []
        for _ in range(n):
            start = time.perf_counter_ns()
            self.call(request)
            times.append(time.perf_counter_ns() - start)
        return times

    def receive(self, n: int, topic: str, on_report: Callable[[Any], None], timeout: float) -> int:
        got = 0
        deadline = time.monotonic() + timeout
        while got < n:
            try:
                text = self.ws.recv(timeout=max(0.0, deadline - time.monotonic()))
            except TimeoutError:
                break
            got += deliver(text, topic, on_report)
        return got
