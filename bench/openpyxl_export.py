#!/usr/bin/env python3
# The anchor for the order export benchmark: openpyxl (Debian's python3-openpyxl) writing the same
# 100,000 orders into a workbook in its streaming (write-only) mode. Prints the seconds the writing
# took, without Python's start, and the process's peak resident memory.
import datetime
import sys
import time

from openpyxl import Workbook
from openpyxl.cell import WriteOnlyCell

HEADINGS = ["订单付款时间", "收货人姓名", "总金额", "订单状态", "实付邮费", "宝贝标题", "买家会员名",
            "支付宝账号", "联系电话", "联系手机", "收货地址"]


def main(path, count):
    began = time.monotonic()
    book = Workbook(write_only=True)
    sheet = book.create_sheet("资料信息表")
    for _ in range(7):
        sheet.append([])
    sheet.append(HEADINGS)
    start = datetime.datetime(2026, 1, 1)
    for i in range(count):
        paid = WriteOnlyCell(sheet, value=start + datetime.timedelta(seconds=i * 300))
        paid.number_format = "yyyy-mm-dd hh:mm:ss"
        sheet.append([paid, f"收货人{i}", float(10 + i % 500), "交易成功" if i % 2 else "卖家已发货，等待买家确认",
                      i % 20, f"宝贝标题{i % 100}", f"member{i}", f"member{i}@example.com", f"010-{1000000 + i}",
                      f"138{10000000 + i}", f"北京市海淀区中关村大街{i}号"])
    book.save(path)
    seconds = time.monotonic() - began
    # The peak of this process image alone (getrusage would count the parent's memory before exec).
    with open("/proc/self/status") as status:
        peak = next(line.split()[1] for line in status if line.startswith("VmHWM:"))
    print(f"seconds={seconds:.3f} peak_kb={peak}")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
