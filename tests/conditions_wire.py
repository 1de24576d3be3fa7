"""Expected request records of the smart-order service, for the conditional-order tests: the order
items and contract orders as the service takes them, and the body of a smart-order call."""

from __future__ import annotations

import datetime as dt
import json
from typing import Any

PID = "A123456789"
IP = "127.0.0.1"


def today_utc(days: int = 0) -> dt.date:
    return dt.datetime.now(dt.timezone.utc).date() + dt.timedelta(days=days)


def slashed(date: dt.date) -> str:
    return date.strftime("%Y/%m/%d")


def compact(date: dt.date) -> str:
    return date.strftime("%Y%m%d")


def text(value: Any) -> str:
    """Compact JSON with keys in byte order: the form of every request text."""
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"), sort_keys=True)


def stock_item(**changes: Any) -> dict[str, Any]:
    """The condition item of a buy of 2000 shares of 2330 at 580.5, Common, Limit, ROD, Stock."""
    item = {"ID": PID, "IPAddress": IP, "InputMark": "0", "acno": "26", "amount": 0, "buySell": "B",
            "convertKind": "0", "convertValue": 0, "dayTradeID": "", "diff": 0, "leadingCode": "01",
            "marketType": "T", "notify": "O", "offsetType": " ", "orderCond": " ", "orderKind": "0",
            "price": 58050, "priceMark": "0", "stockNos": 2, "stockNosLimit": 0, "telNo": 0, "ticketID": "2330",
            "unit": "6460"}
    item.update(changes)
    return item


def contract(start: str, end: str, order_kind_no: str, level: str, **members: Any) -> dict[str, Any]:
    record = {"autoCancelMark": "", "endDate": end, "endTime": "", "orderKindNo": order_kind_no, "orderLevel": level,
              "stDate": start, "stopSign": "F", "subscribeCh": "32802", "subscribeUser": PID}
    record.update(members)
    return record


def body(webapi: str, request: Any, domn: str = "1", lino: str | None = None) -> dict[str, Any]:
    """The unsigned body of a smart-order call."""
    result: dict[str, Any] = {"_json": 1, "domn": domn, "request": text(request), "sbdm": "0", "webapi": webapi}
    if lino is not None:
        result["lino"] = lino
    return result


def placed(guid: str | None = "G-1", key: str = "SmartOrderResponse", code: str = "0",
           advisory: str = "ok") -> dict[str, Any]:
    result = {} if guid is None else {"GUID": guid}
    return {"RESPONSE": {key: result, "reply": {"replyCode": code, "advisory": advisory}}}


def detail(guid: str = "G-1", acno: str = "26", **changes: Any) -> dict[str, Any]:
    """A conditional order as a query reply lists it, in object form."""
    record = {"guid": guid, "batchNo": "B1", "sOrderLevel": "0", "statusTime": "10:00:00", "ticketID": "2330",
              "amount": "1000", "childBatchNo": "", "acno": acno, "contentConvert": "成交價 >= 580",
              "notifyConvert": "買進", "buySellConvert": "買", "productConvert": "2330", "priceConvert": "580",
              "stockNosConvert": "2", "matchNosConvert": "0", "subscribeTime": "09:00:00", "stDate": "2024/03/07",
              "statusCodeConvert": "洗價中", "detailRecordsCount": "0", "detailRecords": [],
              "parentChildRecordsCount": "0", "parentChildRecords": []}
    record.update(changes)
    return record
