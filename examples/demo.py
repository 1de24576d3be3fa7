"""A first session with vemar_lyx.

There is no broker here, so the demo starts the trading-server simulator of the test suite on
127.0.0.1 (over wss://, with a certificate authority made for the occasion) and a client
certificate for a test user. Everything after that is what a first program does: connect, log in,
look at the accounts, receive events through callbacks, trade a stock (place an order, receive its
report, read the day's orders, change the price, cancel), place a conditional order, recover
missed events, list the futures account's open positions and log out.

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
    script_futures_products(sim)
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

    stock_account = next((a for a in result.data if a.account_type == "stock"), None)
    if stock_account is not None:
        trade_stocks(sdk, sim, stock_account, order_seen)

    futopt_account = next((a for a in result.data if a.account_type == "futopt"), None)
    if futopt_account is not None:
        place_futures_order(sim, sdk, futopt_account)

    recovered = sdk.recover_event_data()
    if recovered.is_success:
        say("events the server sends again:")
        for item in recovered.data:
            say(f"  {item.recover_count} {item.recover_type} event(s) of {item.account_type} account "
                f"{item.branch_no}-{item.account}")
    else:
        say(f"recovery failed: {recovered.message}")

    if stock_account is not None:
        show_inventories(sdk, sim, stock_account)
        condition_order_demo(sdk, sim, stock_account)
    futopt_account = next((a for a in result.data if a.account_type == "futopt"), None)
    if futopt_account is not None:
        show_futopt_positions(sdk, sim, futopt_account)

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


# The broker's record of the demo order, as its replies and reports carry it.
ORDER = {"_oxtp": 0, "domn": 1, "date": "20240105", "lino": 0, "sess": 0, "txse": "00000001", "comp": 6460,
         "sett": "26", "comm": "A0001", "asty": 1, "mark": "TAISEC", "symb": "2881", "losh": 1, "txpt": 0,
         "txpr": 66.0, "txsh": 2000, "txvs": 2000, "txcn": 0, "txst": 10, "txtr": 0, "txtm": "090000123"}


def trade_stocks(sdk, sim, account, order_seen):
    """Places a stock order, sees its report, reads the day's orders, changes the price, cancels."""
    # The simulator plays the broker: these are its answers to the calls below.
    sim.script("SetXBFTXOrd", bodies=[
        wire.ok_body(XBFTXORD=ORDER),
        wire.ok_body(XBFTXORD={**ORDER, "_oxtp": 15, "ttpt": 0, "txvp": 65.5, "ttor": 66.0, "tttm": "090100456"}),
        wire.ok_body(XBFTXORD={**ORDER, "_oxtp": 30, "txvs": 0, "ttov": 2000, "ttst": 30, "tttm": "090200789"}),
    ])
    sim.script("GetXBFTXOrd", wire.ok_body(XBFTXORDS={"XBFTXORDS": [ORDER]}))

    order = vemar_lyx.Order(vemar_lyx.BSAction.Buy, "2881", 2000, vemar_lyx.MarketType.Common,
                            vemar_lyx.PriceType.Limit, vemar_lyx.TimeInForce.ROD, vemar_lyx.OrderType.Stock, "66")
    placed = sdk.stock.place_order(account, order)
    if not placed.is_success:
        say(f"order refused: {placed.message}")
        return
    say(f"order {placed.data.order_no} placed: {placed.data.quantity} x {placed.data.stock_no} at {placed.data.price}")

    # The broker's report of the new order reaches the order callback.
    sim.push_notification("XBFTXORD", {**ORDER, "txen": "委託成功", "txec": "0000"})
    if not order_seen.wait(10):
        say("no order report arrived")

    today = sdk.stock.get_order_results(account)
    if not today.is_success:
        say(f"order query failed: {today.message}")
        return
    say(f"today's orders: {len(today.data)}")
    target = today.data[0]

    changed = sdk.stock.modify_price(account, sdk.stock.make_modify_price_obj(target, "65.5"))
    say(f"price change: {changed.data.after_price if changed.is_success else changed.message}")

    cancelled = sdk.stock.cancel_order(account, target)
    say(f"cancel: {'left ' + str(cancelled.data.after_qty) + ' shares' if cancelled.is_success else cancelled.message}")


def show_futopt_positions(sdk, sim, account):
    # The broker's answer to the position query, two open positions (the simulator plays the broker).
    rows = [
        {"date": "20240105", "comp": int(account.branch_no), "sett": int(account.account), "coli": 1, "comm": "F0001",
         "symb": "FITX", "exdt": 202401, "losh": 1, "pric": 17650, "lots": 2, "polt": 2, "ortr": 0,
         "curr500": "TWD", "jocd360": "17702", "jodo360": 10400, "joco360": 0, "joco500": 368000},
        {"date": "20240105", "comp": int(account.branch_no), "sett": int(account.account), "coli": 1, "comm": "F0002",
         "symb": "TXO", "exdt": 202401, "stpr": 176000, "capu": 1, "losh": 2, "pric": 120, "lots": 1, "polt": 1,
         "ortr": 0, "curr500": "TWD", "jocd1060": "98", "jodo1060": 1100, "joco1060": 0, "joco70": 6000},
    ]
    sim.script("GetOBBPosit", wire.ok_body(OBBPOSITS={"OBBPOSITS": rows}))
    positions = sdk.futopt_accounting.query_single_position(account)
    if not positions.is_success:
        say(f"position query failed: {positions.message}")
        return
    say(f"open positions of futures account {account.branch_no}-{account.account}:")
    for p in positions.data:
        strike = "" if p.strike_price is None else f" {p.strike_price:g} {p.call_put}"
        say(f"  {p.symbol} {p.expiry_date}{strike} {p.buy_sell} {p.tradable_lot} lot(s) at {p.price:g}, "
            f"market {p.market_price}, P&L {p.profit_or_loss:,.0f}, initial margin {p.initial_margin:,.0f}")


def script_futures_products(sim):
    """The products the login loads: futures orders name TXF (the product FITX) by its exchange code."""
    rows = [{"txsy": "TXF", "symb": "FITX", "type": 1}, {"txsy": "MXF", "symb": "FIMTX", "type": 1}]
    sim.script("GetNFOMacomExt", wire.ok_body(NFOMACOMS={"NFOMACOMS": rows}), match={"lino": "1"})


def place_futures_order(sim, sdk, account):
    """Buys one TXF contract of next June at a limit of 17500; the simulator plays the broker's answer."""
    year = datetime.date.today().year + 1
    sim.script("SetXBFTXOrd", wire.ok_body(XBFTXORD={
        "_oxtp": 0, "domn": 2, "date": datetime.date.today().strftime("%Y%m%d"), "lino": 1, "txse": "00000001",
        "comp": int(account.branch_no), "sett": account.account, "comm": "F0001", "asty": 1, "mark": "TAIMEX",
        "symb": "FITX", "exdt": int(f"{year}06"), "losh": 1, "txpt": 0, "txpr": 17500.0, "txsh": 1, "txcn": 0,
        "txtr": 2, "txst": 10, "tttm": "090000000"}))
    order = vemar_lyx.FutOptOrder(
        market_type=vemar_lyx.FutOptMarketType.Future, price_type=vemar_lyx.FutOptPriceType.Limit,
        time_in_force=vemar_lyx.TimeInForce.ROD, order_type=vemar_lyx.FutOptOrderType.Auto,
        buy_sell=vemar_lyx.BSAction.Buy, symbol=f"TXFF{year % 10}", lot=1, price="17500", user_def="demo")
    result = sdk.futopt.place_order(account, order)
    if result.is_success:
        placed = result.data
        say(f"futures order {placed.order_no} placed: {placed.buy_sell} {placed.lot} x {placed.symbol} "
            f"{placed.expiry_date} at {placed.price}")
    else:
        say(f"futures order refused: {result.message}")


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
