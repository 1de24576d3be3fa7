"""A first session with vemar_lyx.

There is no broker here, so the demo starts the trading-server simulator of the test suite on
127.0.0.1 (over wss://, with a certificate authority made for the occasion) and a client
certificate for a test user. Everything after that is what a first program does: connect, log in,
look at the accounts, receive events and an order notification through callbacks, recover missed
events and log out.

The SDK writes its log lines to standard output and to ./log; the demo runs in a temporary
directory, and its own lines start with "==>".
"""

import os
import sys
import tempfile
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
from sim import Sim, make_client_p12, wire  # noqa: E402  (the simulator of the test suite)

import vemar_lyx  # noqa: E402

PERSONAL_ID = "A123456789"
PASSWORD = "my-password"
CERT_PASSWORD = "cert-password"


def say(text=""):
    print(f"==> {text}", flush=True)


def main():
    workdir = Path(tempfile.mkdtemp(prefix="vemar-demo-"))
    os.chdir(workdir)
    say(f"vemar_lyx {vemar_lyx.version()}, working in {workdir}")

    # The stand-in for the broker: a simulator that trusts our test user, and its certificate.
    sim = Sim.start()
    os.environ["SSL_CERT_FILE"] = sim.ca_file  # the simulator's authority, trusted for this run
    sim.script_login(PERSONAL_ID)
    sim.script("XCPRecover", wire.ok_body(RECs={"RECs": [
        {"ptid": "26", "comp": 6460, "domn": 1, "mode": 0, "subj": "XBFTXORD", "count": 2},
        {"ptid": "26", "comp": 6460, "domn": 1, "mode": 0, "subj": "XBFTXFIL", "count": 1},
    ]}))
    cert = make_client_p12(workdir / f"{PERSONAL_ID}.p12", PERSONAL_ID, password=CERT_PASSWORD)
    say(f"simulator listening at {sim.url}; certificate {cert.path}")

    try:
        run(sim, cert.path)
    finally:
        sim.stop()


def run(sim, cert_path):
    sdk = vemar_lyx.CoreSDK(url=sim.url)
    say("connected")

    # Callbacks run on the SDK's own thread; these only print and tell the main thread.
    order_seen = threading.Event()
    logged_out = threading.Event()

    def on_event(code, text):
        say(f"event {code}: {text}")
        if code == "302":
            logged_out.set()

    def on_order(message, order):
        say(f"new order {order.order_no} ({message}): {order.buy_sell} {order.quantity} x {order.stock_no} "
            f"at {order.price}, account {order.branch_no}-{order.account}")
        order_seen.set()

    sdk.set_on_event(on_event)
    sdk.set_on_order(on_order)

    result = sdk.login(PERSONAL_ID, PASSWORD, cert_path, CERT_PASSWORD)
    if not result.is_success:
        say(f"login failed: {result.message}")
        return
    say("logged in; accounts:")
    for account in result.data:
        say(f"  {account.account_type:7} {account.branch_no}-{account.account} {account.name}")

    # The broker confirms an order placed elsewhere (the simulator plays the broker here).
    push_order_notification(sim)
    if not order_seen.wait(10):
        say("no order notification arrived")

    recovered = sdk.recover_event_data()
    if recovered.is_success:
        say("events the server sends again:")
        for item in recovered.data:
            say(f"  {item.recover_count} {item.recover_type} event(s) of {item.account_type} account "
                f"{item.branch_no}-{item.account}")
    else:
        say(f"recovery failed: {recovered.message}")

    show_inventories(sdk, sim, next(a for a in result.data if a.account_type == "stock"))

    sdk.logout()
    logged_out.wait(10)
    say("logged out")


def show_inventories(sdk, sim, account):
    # The simulator answers the inventory query with two holdings, as a broker would.
    def holding(symbol, order_type, whole, odd):
        quantities = dict(zip(["fsda", "fsdo", "fsdr", "fsdm", "fsdz", "fsca", "fsco", "fscr", "fscm"], whole))
        quantities.update(zip(["fsde", "fsdb", "fsdv", "fsdn", "fsdw", "fsce", "fscb", "fscv", "fscn"], odd))
        return {"date": "20240105", "ptid": account.account, "comp": int(account.branch_no), "symb": symbol,
                "fsno": order_type, **quantities}

    sim.script("WktXBFTXAcc", wire.ok_body(XBFTXACC={"XBBACCFSS": {"XBBACCFSS": [
        holding("2330", 0, [2000, 0, 0, 0, 2000, 2000, 0, 0, 0], [0, 50, 50, 29000, 50, 50, 0, 0, 0]),
        holding("2881", 3, [1000, 1000, 1000, 66000, 2000, 2000, 0, 0, 0], [0] * 9),
    ]}}))
    inventories = sdk.accounting.inventories(account)
    if not inventories.is_success:
        say(f"inventories failed: {inventories.message}")
        return
    say(f"inventories of {account.branch_no}-{account.account}:")
    for item in inventories.data:
        say(f"  {item.stock_no}: {item.today_qty} shares and {item.odd.today_qty} odd shares today, "
            f"{item.tradable_qty} tradable ({item.order_type})")


def push_order_notification(sim):
    notice = {"_oxtp": 0, "domn": 1, "date": "20240105", "txse": "00000001", "comp": 6460, "sett": "26",
              "comm": "A0001", "asty": 1, "mark": "TAISEC", "symb": "2881", "losh": 1, "txpt": 0, "txpr": 66.0,
              "txsh": 2000, "txvs": 2000, "txcn": 0, "txst": 10, "txtr": 0, "txen": "委託成功", "txec": "0000"}
    sim.push_notification("XBFTXORD", notice)


if __name__ == "__main__":
    main()
