"""Trading-server simulator for the end-to-end tests.

The simulator is a separate process (`server.py`, on the `websockets` asyncio server): the client
under test holds locks while it waits for replies, so a server inside the test process could
deadlock with it. It serves wss:// (certificate of a CA made at test time) and ws:// on 127.0.0.1,
and the test drives it through a `Sim` handle. Every wait of the handle has a time-out.

Fixtures (tests/conftest.py)
    sim            a running simulator, reset for the test; SSL_CERT_FILE names its CA
    new_sim()      an extra simulator process of the test's own, stopped after the test
    make_cert(...) a PKCS#12 client certificate (`certs.make_client_p12`), returns `ClientCert`
    dma_setting(content) writes ./dma_setting.json
    stalled_url    a wss:// URL whose server accepts TCP and then never answers
    Every test runs in a fresh temporary working directory.

Connecting
    CoreSDK(url=sim.url)      wss://127.0.0.1:<port>/TASP/XCPXWS (any path is accepted)
    CoreSDK(url=sim.ws_url)   the same server without TLS

Replies (matched by the header's "_oprn")
    Without a script every call gets {"_oprn": code, "_requestID": "<id>", "Z": 0, "_code": 0}
    followed by {"TAStatus": {"date", "time", "code": 0, "count": 0, "cause": "", "erro": "0"}}
    ("GetNFOMacomExt" adds an empty "NFOMACOMS" list), so no call waits forever.
    sim.script("GetXBFTXOrd", body)                         every call gets this body
    sim.script("GetNFOMacomExt", bodies=[b1, b2, b3, b4])   one per call, then the default again
    sim.script("GetNFOMacomExt", body, match={"lino": "2"}) only calls whose body has "lino" "2"
    sim.script("GetXBFTXOrd", body, intf="DAZIVOZER")       only calls of that service
    sim.script("SetXBFTXOrd", raw=wire.reply_text(wire.CALL_ID, "{broken"))  verbatim text
    sim.script("SetXBFTXOrd", none=True)                    never answered
    sim.script("SetXBFTXOrd", body, delay=2.0)              answered 2 s later
    sim.script("SetXBFTXOrd", replies=[Reply(none=True), Reply(body=b)])  a mixed sequence
    sim.script_login("A123456789")    certificate and DMA logins succeed (`wire.login_body`)
    Bodies are built with `wire.ok_body(...)`, `wire.error_body(cause)`, `wire.login_body(...)`.

What the client sent
    sim.frames()                      text messages, exactly as received, in order
    sim.calls(oprn=None)              the same as `Call` (header, body, oprn, intf, call_id)
    sim.records(kind=None)            every frame as `Frame` (text, binary, ping, pong, close)
    sim.wait_frames(n), sim.wait_calls(oprn, n), sim.wait_records(kind, n)   wait, then return all
    sim.paths()                       request paths of the accepted connections

Server actions (every open connection, or `conn=<id>`; ids count 1, 2, ... per reset)
    sim.push(text), sim.push_binary(data)
    sim.push_notification("XBFTXORD", body)      "_t" "sim.notify.XBFTXORD"; `t=` sets the whole "_t"
    sim.push_system(body)
    sim.silent(True)      no replies, no pongs, no answer to a close frame; silent(False) resumes
    sim.drop(close_frame=True)   closing handshake; close_frame=False aborts the TCP connection
    sim.hostile(kind, call_id="0")   "binary", "invalid_utf8", "truncated_json", "header_only", "large",
                                     "oversized"
    sim.connections(), sim.connection_ids(), sim.wait_connections(n)
    sim.reset()           abort every connection, forget scripts, frames and silence
"""

from . import wire
from .certs import (DEFAULT_SERIAL, ENCRYPTIONS, LONG_SERIAL, CertToolMissing, ClientCert, ServerCerts,
                    make_client_p12, make_server_certs)
from .handle import Call, Frame, Reply, Sim, SimError, SimTimeout

__all__ = ["Call", "CertToolMissing", "ClientCert", "DEFAULT_SERIAL", "ENCRYPTIONS", "Frame", "LONG_SERIAL",
           "Reply", "ServerCerts", "Sim", "SimError", "SimTimeout", "make_client_p12", "make_server_certs",
           "wire"]
