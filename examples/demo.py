"""A first session with vemar_lyx.

There is no broker here, so the demo starts the trading-server simulator of the test suite on
127.0.0.1 (over wss://, with a certificate authority made for the occasion) and a client
certificate for a test user. Everything after that is what a first program does: connect, log in,
look at the accounts, receive events and an order notification through callbacks, recover missed
events and log out.

The SDK writes its log lines to standard output and to ./log; the demo runs in a temporary
directory, and its own lines start with "==>".
"""

import datetime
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

    stock_account = next(a for a in result.data if a.account_type == "stock")
    condition_order_demo(sdk, sim, stock_account)

    sdk.logout()
    logged_out.wait(10)
    say("logged out")


def condition_order_demo(sdk, sim, account):
    """Places a stock condition order (buy 1000 shares of 2881 at 66.5 once the last trade reaches 66)
    and lists the account's open conditional orders; the simulator plays the smart-order service."""
    sim.script("AtxXBFTXORD", wire.ok_body(RESPONSE={
        "SmartOrderResponse": {"GUID": "5f0c9a1e"}, "reply": {"replyCode": "0", "advisory": "訂閱成功"}}),
        intf="DAZIVOZER")
    sim.script("GetXBFTXOrd", wire.ok_body(RESPONSE={"reply": {"replyCode": "0", "advisory": ""}, "responses": [{
        "guid": "5f0c9a1e", "batchNo": "", "sOrderLevel": "0", "statusTime": "09:00:01", "ticketID": "2881",
        "amount": "66500", "childBatchNo": "", "acno": account.account, "contentConvert": "成交價 >= 66",
        "notifyConvert": "買進 1 張", "buySellConvert": "買", "productConvert": "2881", "priceConvert": "66.5",
        "stockNosConvert": "1", "matchNosConvert": "0", "subscribeTime": "09:00:01", "stDate": "",
        "statusCodeConvert": "洗價中", "detailRecordsCount": "0", "detailRecords": [],
        "parentChildRecordsCount": "0", "parentChildRecords": []}]}), intf="DAZIVOZER")

    today = datetime.datetime.now(datetime.timezone.utc).date()
    condition = vemar_lyx.Condition(vemar_lyx.TradingType.Reference, "2881", vemar_lyx.TriggerContent.MatchedPrice,
                                    "66", vemar_lyx.Operator.GreaterThanOrEqual)
    order = vemar_lyx.ConditionOrder(vemar_lyx.BSAction.Buy, "2881", vemar_lyx.ConditionMarketType.Common,
                                     vemar_lyx.ConditionPriceType.Limit, vemar_lyx.TimeInForce.ROD,
                                     vemar_lyx.ConditionOrderType.Stock, 1000, price="66.5")
    placed = sdk.stock.single_condition(account, today.strftime("%Y%m%d"),
                                        (today + datetime.timedelta(days=30)).strftime("%Y%m%d"),
                                        vemar_lyx.StopSign.Full, condition, order)
    if not placed.is_success:
        say(f"condition order refused: {placed.message}")
        return
    say(f"condition order placed, guid {placed.data.guid}")

    listed = sdk.stock.get_condition_order(account)
    if not listed.is_success:
        say(f"listing failed: {listed.message}")
        return
    say("open conditional orders:")
    for detail in listed.data:
        say(f"  {detail.guid}: {detail.condition_content}, then {detail.action} at {detail.condition_price} "
            f"({detail.status})")


def push_order_notification(sim):
    notice = {"_oxtp": 0, "domn": 1, "date": "20240105", "txse": "00000001", "comp": 6460, "sett": "26",
              "comm": "A0001", "asty": 1, "mark": "TAISEC", "symb": "2881", "losh": 1, "txpt": 0, "txpr": 66.0,
              "txsh": 2000, "txvs": 2000, "txcn": 0, "txst": 10, "txtr": 0, "txen": "委託成功", "txec": "0000"}
    sim.push_notification("XBFTXORD", notice)


if __name__ == "__main__":
    main()
