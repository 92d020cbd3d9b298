#!/usr/bin/python3
# Writes an order workbook the way openpyxl saves one, for the workbook benchmarks: sheet "sheet1",
# a header row, then one order per row in 25 columns of texts, numbers and dates, laid out where
# the orders window's default column letters look for them.
#
#   order_workbook.py OUTPUT.xlsx ROWS

import datetime
import sys

from openpyxl import Workbook


def order(i):
    paid = datetime.datetime(2026, 1, 1, 10, 30) + datetime.timedelta(minutes=7 * i)
    return [
        "T2026%08d" % i,                        # A order number
        "买家%d" % i,                           # B member
        "pay%d@example.com" % i,                # C payment account
        i % 900 + 0.5,                          # D amount owed
        i % 5 + 1,                              # E quantity
        "包邮" if i % 3 else "快递",            # F delivery
        (i % 900) * 2 + 0.5,                    # G total
        (i % 100) / 10,                         # H discount
        "已付款",                               # I payment state
        paid.date(),                            # J day paid
        "交易成功",                             # K order state
        "备注%d" % (i % 50),                    # L note
        "收货人%d" % i,                         # M receiver
        "北京市海淀区中关村大街%d号" % i,       # N address
        "100080",                               # O postcode, as text
        "'010-%d" % (1000000 + i),              # P telephone, with the text apostrophe
        13800000000 + i,                        # Q mobile, as a number
        paid,                                   # R time paid
        round(0.25 + (i % 40) / 8, 3),          # S weight
        "宝贝%d 纯棉短袖T恤 夏季新款" % (i % 2000),  # T item title
        "SKU-%04d" % (i % 1000),                # U stock unit
        i * 3,                                  # V points
        paid + datetime.timedelta(days=2),      # W time shipped
        "顺丰" if i % 2 else "中通",            # X carrier
        1000000 + i,                            # Y waybill number
    ]


def main():
    path, rows = sys.argv[1], int(sys.argv[2])
    book = Workbook(write_only=True)
    sheet = book.create_sheet("sheet1")
    sheet.append(["列%d" % c for c in range(1, 26)])
    for i in range(1, rows + 1):
        sheet.append(order(i))
    book.save(path)


if __name__ == "__main__":
    main()
