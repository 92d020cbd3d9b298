#!/usr/bin/env bash
# The engine alone, as a yardstick for the order benchmarks: the sqlcipher shell (Debian package
# sqlcipher) reads the order query's columns of 100,000 orders from a new connection, in a file of
# the first release's page size (1 KiB) and of the current one (4 KiB), each with the page cache
# the program gives a connection. Prints the wall time of each read.
set -euo pipefail
command -v sqlcipher >/dev/null || { echo "needs the sqlcipher shell: apt-get install sqlcipher" >&2; exit 1; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

for size in 1024 4096; do
    file="$folder/orders-$size.db"
    sqlcipher "$file" >/dev/null <<SQL
PRAGMA key = 'kx7351';
PRAGMA cipher_page_size = $size;
CREATE TABLE Basic_Khgl (用户编号 INTEGER PRIMARY KEY AUTOINCREMENT, 收货人姓名 TEXT, 联系电话 TEXT, 联系手机 TEXT,
  收货地址 TEXT, 买家会员名 TEXT, 支付宝账号 TEXT, 总金额 TEXT, 宝贝标题 TEXT, 订单付款时间 TEXT, 订单状态 TEXT,
  实付邮费 TEXT);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO Basic_Khgl (订单付款时间, 收货人姓名, 总金额, 订单状态, 实付邮费, 宝贝标题, 买家会员名, 支付宝账号,
  联系电话, 联系手机, 收货地址)
SELECT datetime('2026-01-01', '+' || (i * 300) || ' seconds'), '收货人' || i, printf('%.2f', 10 + i % 500),
  CASE i % 2 WHEN 1 THEN '交易成功' ELSE '卖家已发货，等待买家确认' END, i % 20, '宝贝标题' || (i % 100),
  'member' || i, 'member' || i || '@example.com', '010-' || (1000000 + i), '138' || (10000000 + i),
  '北京市海淀区中关村大街' || i || '号'
FROM n;
SQL
    start=$(date +%s.%N)
    sqlcipher "$file" >/dev/null <<SQL
PRAGMA key = 'kx7351';
PRAGMA cipher_page_size = $size;
PRAGMA cache_size = -32768;
SELECT 用户编号, 订单付款时间, 收货人姓名, 总金额, 订单状态, 实付邮费, 宝贝标题, 买家会员名, 支付宝账号, 联系电话,
  联系手机, 收货地址 FROM Basic_Khgl;
SQL
    end=$(date +%s.%N)
    printf 'page size %5d: %4.0f ms (including the key derivation)\n' "$size" "$(echo "($end - $start) * 1000" | bc)"
done
