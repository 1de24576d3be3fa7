"""Texts of the trading-server protocol as the simulator writes and reads them.

Standard library only: the simulator process imports this module as a top-level module, the test
process as ``sim.wire``.

A message is a header JSON value immediately followed by a body JSON value. The server's headers:

- reply:        {"_oprn": code, "_requestID": "<call id as text>", "Z": 0, "_code": 0}
- notification: {"_c": ..., "_t": "<a>.<b>.<TOPIC>", "U": ...}
- system:       {"_c": ..., "_t": ..., "Z": 0, "_code": 0, "_time": ...}
"""

from __future__ import annotations

import copy
import json
import re
from typing import Any

# Placeholder for the call id in a scripted raw reply: replaced by the "_requestID" of the request
# being answered, because a test cannot know the call id before the client sends the call.
CALL_ID = "<CALL_ID>"

_WS = re.compile(r"[ \t\n\r]*")

# Replies whose rows the client reads from a fixed place: the default reply holds an empty list
# there, so the default is "success, no rows" rather than "nothing found".
DEFAULT_MEMBERS: dict[str, dict[str, Any]] = {
    "GetNFOMacomExt": {"NFOMACOMS": {"NFOMACOMS": []}},
}

HOSTILE_KINDS = ("binary", "invalid_utf8", "truncated_json", "header_only", "large", "oversized")
DEFAULT_LARGE_SIZE = 5 * 1024 * 1024


def dumps(value: Any) -> str:
    """Compact JSON with UTF-8 text (no \\u escapes for non-ASCII), members in the given order."""
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def ta_status(code: int = 0, erro: str | None = "0", cause: str | None = "", count: int = 0,
              date: str = "20240102", time: str = "090000000") -> dict[str, Any]:
    """A "TAStatus" member; the defaults describe a call the server carried out."""
    status: dict[str, Any] = {"date": date, "time": time, "code": code, "count": count}
    if cause is not None:
        status["cause"] = cause
    if erro is not None:
        status["erro"] = erro
    return status


def ok_body(**members: Any) -> dict[str, Any]:
    """A reply body with a passing "TAStatus" and the given members."""
    return {"TAStatus": ta_status(), **members}


def error_body(cause: str, code: int = 1, erro: str | None = "1", **members: Any) -> dict[str, Any]:
    """A reply body whose "TAStatus" reports a failure with the given cause."""
    return {"TAStatus": ta_status(code=code, erro=erro, cause=cause), **members}


def default_body(oprn: str | None) -> dict[str, Any]:
    """The body the simulator answers with when no script applies to the function code."""
    return ok_body(**copy.deepcopy(DEFAULT_MEMBERS.get(oprn or "", {})))


def reply_header(call_id: str, oprn: str | None = None, extra: dict[str, Any] | None = None) -> dict[str, Any]:
    header: dict[str, Any] = {}
    if oprn is not None:
        header["_oprn"] = oprn
    header.update({"_requestID": str(call_id), "Z": 0, "_code": 0})
    header.update(extra or {})
    return header


def reply_text(call_id: str, body: Any, oprn: str | None = None, extra: dict[str, Any] | None = None) -> str:
    """A reply: header carrying the call id back, then the body (a JSON value, or a str sent as is)."""
    return dumps(reply_header(call_id, oprn, extra)) + (body if isinstance(body, str) else dumps(body))


def notification_header(t: str) -> dict[str, Any]:
    return {"_c": "sim", "_t": t, "U": "sim"}


def notification_text(topic: str, body: Any, t: str | None = None) -> str:
    """A notification of the topic ("XBFTXORD", "XBFTXFIL", ...); `t` replaces the whole "_t"."""
    header = notification_header(t if t is not None else f"sim.notify.{topic}")
    return dumps(header) + (body if isinstance(body, str) else dumps(body))


def system_header() -> dict[str, Any]:
    return {"_c": "sim", "_t": "sim.system.MESSAGE", "Z": 0, "_code": 0, "_time": "20240102090000"}


def system_text(body: Any) -> str:
    return dumps(system_header()) + (body if isinstance(body, str) else dumps(body))


def account_row(ptid: str = "26", comp: int = 6460, domn: int = 1, name: str = "測試帳戶", mode: int = 0,
                chst_25: int | None = 0, chmm_21: str | None = "127.0.0.1",
                chmm_30: str | None = None) -> dict[str, Any]:
    """An account row of a login reply; the defaults make a tradable stock account."""
    row: dict[str, Any] = {"comp": comp, "ptid": ptid, "domn": domn, "mode": mode, "name": name}
    for key, value in (("chst_25", chst_25), ("chmm_21", chmm_21), ("chmm_30", chmm_30)):
        if value is not None:
            row[key] = value
    return row


DEFAULT_ACCOUNTS = (
    account_row(ptid="26", comp=6460, domn=1, name="測試股票"),
    account_row(ptid="1234567", comp=9801, domn=2, name="測試期權"),
)


def login_body(personal_id: str = "A123456789", accounts: Any = DEFAULT_ACCOUNTS,
               auec: str | None = None, auea: str | None = None,
               lmor: str | None = "tcp//127.0.0.1", ausq: int | None = 0) -> dict[str, Any]:
    """A login reply ("AthMFAAUTHN" phases, "AthPWDAUTHN"): personal information and account rows.

    The default "lmor" names 127.0.0.1 as the login address and the default accounts are registered
    for it, so the same body serves the certificate and the DMA login.
    """
    info: dict[str, Any] = {"ptid": personal_id}
    for key, value in (("auec", auec), ("auea", auea), ("lmor", lmor), ("ausq", ausq)):
        if value is not None:
            info[key] = value
    return ok_body(XPSAUTHN=info, XPPPARTYS={"XPPPARTYS": [dict(a) for a in accounts]})


def split_message(text: str) -> tuple[Any, Any]:
    """Header and body of a message; a missing or unreadable value is None."""
    decoder = json.JSONDecoder()
    values: list[Any] = []
    pos = 0
    for _ in range(2):
        pos = _WS.match(text, pos).end()
        try:
            value, pos = decoder.raw_decode(text, pos)
        except ValueError:
            break
        values.append(value)
    values += [None] * (2 - len(values))
    return values[0], values[1]


def encode_frame(opcode: int, payload: bytes, fin: bool = True) -> bytes:
    """One unmasked (server to client) WebSocket frame, written without any validation of the payload."""
    head = bytearray([(0x80 if fin else 0) | opcode])
    size = len(payload)
    if size < 126:
        head.append(size)
    elif size < 1 << 16:
        head.append(126)
        head += size.to_bytes(2, "big")
    else:
        head.append(127)
        head += size.to_bytes(8, "big")
    return bytes(head) + payload


def hostile_payload(kind: str, call_id: str = "0", size: int = DEFAULT_LARGE_SIZE) -> tuple[str, bytes]:
    """The frame type ("text", "binary", or "raw" for bytes written as they are) and payload of a
    hostile message.

    - binary:         a binary message holding a notification with a byte that is no UTF-8
    - invalid_utf8:   a text frame whose payload is no valid UTF-8
    - truncated_json: a reply header for `call_id` followed by a body cut off in the middle
    - header_only:    a reply header for `call_id` and nothing after it
    - large:          a reply for `call_id` with a passing "TAStatus", padded to `size` bytes
    - oversized:      the header of a text frame announcing 2**40 bytes, then the first few of them
    """
    if kind == "binary":
        return "binary", dumps(notification_header("sim.binary.NOTICE")).encode() + b'{"note":"\xff"}'
    if kind == "invalid_utf8":
        return "text", dumps(notification_header("sim.bad.XBFTXORD")).encode() + b'{"txen":"\xff\xfe"}'
    if kind == "truncated_json":
        return "text", (dumps(reply_header(call_id)) + '{"TAStatus":{"date":"20240102","co').encode()
    if kind == "header_only":
        return "text", dumps(reply_header(call_id)).encode()
    if kind == "large":
        head = reply_text(call_id, ok_body(pad=""))
        pad = "x" * max(0, size - len(head.encode()))
        return "text", reply_text(call_id, ok_body(pad=pad)).encode()
    if kind == "oversized":
        return "raw", bytes([0x81, 127]) + (1 << 40).to_bytes(8, "big") + dumps(reply_header(call_id)).encode()
    raise ValueError(f"unknown hostile kind {kind!r}; one of {', '.join(HOSTILE_KINDS)}")
