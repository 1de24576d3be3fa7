"""A signed futures `place_order` from Python, beside what it cannot avoid, all in one run against the
same C++ server that answers at once (bench/cpp/bench_server, see bench/bench_server.py; here with a
futures product list and an order record in its placement reply):

- the CoreSDK round trip: `Futopt.place_order` (order check, symbol resolution, signing, send, wait,
  reply check and the `FutOptOrderResult` made for Python);
- RSA signing: one RSA-SHA1 PKCS#1 v1.5 signature of the same signed text with the same key
  (`cryptography`, on the same OpenSSL);
- a raw round trip: the same request text, prepared beforehand, sent by a minimal blocking
  WebSocket client (one socket, no library) that waits for the reply's call id.

The client share is what remains of the CoreSDK round trip beyond the raw round trip and the
signature, as a part of the whole; the goal is at most 10 %. An unsigned CoreSDK call of the same
session (`recover_event_data`) splits what remains into the share of every call and the order's own.

    python3 bench/bench_futopt_orders.py [--ws]
"""

import argparse
import base64
import datetime
import json
import os
import socket
import ssl
import statistics
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "tests"))
from bench_server import PERSONAL_ID, BenchServer  # noqa: E402
from sim import make_client_p12, make_server_certs, wire  # noqa: E402

ROUND_TRIPS = 3000
WARM_UP = 300
RAW_PATH = "/raw"
YEAR = datetime.date.today().year

# The server's answers: the product list gives TXF (product FITX) for every market kind, and every
# placement is answered with one order record.
PRODUCTS = wire.ok_body(NFOMACOMS={"NFOMACOMS": [{"txsy": "TXF", "symb": "FITX", "type": 1}]})
PLACED = wire.ok_body(XBFTXORD={
    "_oxtp": 0, "domn": 2, "date": "20250601", "lino": 1, "txse": "00001", "comp": 9801, "sett": "1234567",
    "comm": "A0001", "asty": 1, "mark": "TAIMEX", "symb": "FITX", "exdt": 202506, "losh": 1, "txpt": 0,
    "txpr": 17500.0, "txsh": 2, "txcn": 0, "txtr": 0, "txst": 10, "tttm": "090000123"})

results = os.dup(1)


def report(text=""):
    os.write(results, (text + "\n").encode())


def median_us(times):
    return statistics.median(times) / 1e3


def describe(name, times, cpu=None):
    times = sorted(times)
    line = (f"  {name:<34} median {median_us(times):7.1f} us   p99 {times[len(times) * 99 // 100] / 1e3:7.1f} us"
            f"   ({len(times)} runs)")
    if cpu is not None:
        line += f"   client CPU {cpu * 1e6:5.1f} us per run"
    report(line)
    return median_us(times)


def timed(n, once):
    """Runs `once` n times; the wall time of each (ns) and the process CPU seconds per run."""
    times = []
    before = time.process_time()
    for _ in range(n):
        start = time.perf_counter_ns()
        once()
        times.append(time.perf_counter_ns() - start)
    return times, (time.process_time() - before) / n


class RawClient:
    """The least a client does: one blocking socket, one masked text frame out, frames in until the
    reply that carries the call id."""

    def __init__(self, port, context, path):
        sock = socket.create_connection(("127.0.0.1", port))
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.sock = context.wrap_socket(sock, server_hostname="127.0.0.1") if context else sock
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
                          .encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self.buffer += self.sock.recv(65536)
        self.buffer = self.buffer.split(b"\r\n\r\n", 1)[1]

    def close(self):
        self.sock.close()

    def _read(self, n):
        while len(self.buffer) < n:
            self.buffer += self.sock.recv(65536)
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def call(self, frame, call_id):
        self.sock.sendall(frame)
        while True:
            head = self._read(2)
            length = head[1] & 0x7F
            if length == 126:
                length = int.from_bytes(self._read(2), "big")
            elif length == 127:
                length = int.from_bytes(self._read(8), "big")
            payload = self._read(length)
            # The call id is looked for in the whole reply header (a flat object, so up to its first
            # "}"): servers order the header's members differently.
            if call_id in payload[:payload.find(b"}")]:
                return payload


def client_frame(text):
    """A masked text frame; the zero mask leaves the payload as it is."""
    payload = text.encode()
    n = len(payload)
    if n < 126:
        head = bytes([0x81, 0x80 | n])
    elif n < 65536:
        head = bytes([0x81, 0x80 | 126]) + n.to_bytes(2, "big")
    else:
        head = bytes([0x81, 0x80 | 127]) + n.to_bytes(8, "big")
    return head + b"\0\0\0\0" + payload


def raw_requests(text, n):
    """The SDK's request text with n other call ids, as frames ready to send."""
    decoder = json.JSONDecoder()
    header, end = decoder.raw_decode(text)
    requests = []
    for i in range(n):
        call_id = str(1_000_000 + i)
        header["_requestID"] = call_id
        requests.append((client_frame(json.dumps(header, separators=(",", ":")) + text[end:]),
                         f'"_requestID":"{call_id}"'.encode()))
    return requests


def signing_times(cert, body):
    from cryptography.hazmat.primitives import hashes
    from cryptography.hazmat.primitives.asymmetric import padding
    from cryptography.hazmat.primitives.serialization import pkcs12

    key, _, _ = pkcs12.load_key_and_certificates(open(cert.path, "rb").read(), cert.password.encode())
    fields = body["_sigf"].split(",")
    data = ",".join(v if isinstance(v := body[k], str) else json.dumps(v, separators=(",", ":")) for k in fields)
    data = data.encode()
    for _ in range(WARM_UP):
        key.sign(data, padding.PKCS1v15(), hashes.SHA1())
    return timed(ROUND_TRIPS, lambda: key.sign(data, padding.PKCS1v15(), hashes.SHA1()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ws", action="store_true", help="plain ws:// instead of wss://")
    tls = not parser.parse_args().ws

    import vemar_lyx

    workdir = tempfile.TemporaryDirectory(prefix="vemar-bench-")
    os.chdir(workdir.name)
    certs = make_server_certs(Path.cwd())
    os.environ["SSL_CERT_FILE"] = certs.ca_file
    context = ssl.create_default_context(cafile=certs.ca_file) if tls else None
    cert = make_client_p12(Path.cwd() / "client.p12", PERSONAL_ID)
    server = BenchServer(certs.cert_file, certs.key_file)
    server.answer("GetNFOMacomExt", PRODUCTS)
    server.answer("SetXBFTXOrd", PLACED)
    # The SDK's console lines go to /dev/null; the figures to the original standard output.
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    try:
        report(f"{os.cpu_count()} cores, Python {sys.version.split()[0]}, {'wss' if tls else 'ws'}://, "
               f"vemar_lyx from {Path(vemar_lyx.__file__).parent}")
        sdk = vemar_lyx.CoreSDK(url=server.url(tls))
        login = sdk.login(PERSONAL_ID, "pw", cert.path, cert.password)
        assert login.is_success, login.message
        account = next(a for a in login.data if a.account_type == "futopt")
        futopt = sdk.futopt
        order = vemar_lyx.FutOptOrder(vemar_lyx.FutOptMarketType.Future, vemar_lyx.FutOptPriceType.Limit,
                                      vemar_lyx.TimeInForce.ROD, vemar_lyx.FutOptOrderType.New,
                                      vemar_lyx.BSAction.Buy, f"TXFF{YEAR % 10}", lot=2, price="17500")

        def place():
            result = futopt.place_order(account, order)
            assert result.is_success, result.message

        for _ in range(WARM_UP):
            place()
        sdk_times, sdk_cpu = timed(ROUND_TRIPS, place)
        text = server.last("SetXBFTXOrd")
        body = json.JSONDecoder().raw_decode(text, json.JSONDecoder().raw_decode(text)[1])[0]

        sign_times, sign_cpu = signing_times(cert, body)
        for _ in range(WARM_UP):
            sdk.recover_event_data()
        unsigned_times, unsigned_cpu = timed(ROUND_TRIPS, sdk.recover_event_data)

        raw = RawClient(server.wss_port if tls else server.ws_port, context, RAW_PATH)
        requests = iter(raw_requests(text, WARM_UP + ROUND_TRIPS))
        for _ in range(WARM_UP):
            raw.call(*next(requests))
        raw_times, raw_cpu = timed(ROUND_TRIPS, lambda: raw.call(*next(requests)))
        raw.close()

        report(f"signed futures place_order ({len(text)} bytes sent)")
        sdk_rt = describe("CoreSDK Futopt.place_order", sdk_times, sdk_cpu)
        sign = describe("RSA-SHA1 signature of the body", sign_times, sign_cpu)
        raw_rt = describe("raw round trip, same request text", raw_times, raw_cpu)
        share = (sdk_rt - sign - raw_rt) / sdk_rt
        report(f"  client share beyond signing and the raw round trip: {sdk_rt - sign - raw_rt:.1f} us = "
               f"{share:.1%} of the call (goal at most 10 %: {'met' if share <= 0.10 else 'MISSED'})")
        report("where the rest goes")
        unsigned_rt = describe("CoreSDK recover_event_data", unsigned_times, unsigned_cpu)
        report(f"  an unsigned call's own share beyond the raw round trip: {unsigned_rt - raw_rt:.1f} us; "
               f"the order's beyond that and its signature: {sdk_rt - sign - unsigned_rt:.1f} us")
        sdk.logout()
    finally:
        server.stop()
        os.chdir("/")
        workdir.cleanup()


main()
