// Prints the lunar date of every Gregorian day from FIRST to LAST (both yyyy-mm-dd), one line each:
// "yyyy-mm-dd year month day", a leap month as the negative number of the month it follows.
// The dates come from lunar-javascript, which computes new moons and solar terms astronomically.
'use strict';
const { Solar } = require('lunar-javascript');

const [first, last] = process.argv.slice(2);
if (!first || !last) {
    process.stderr.write('usage: node LunarReference.js FIRST LAST\n');
    process.exit(2);
}
const [y, m, d] = first.split('-').map(Number);
const lines = [];
for (let solar = Solar.fromYmd(y, m, d); solar.toYmd() <= last; solar = solar.next(1)) {
    const lunar = solar.getLunar();
    lines.push(`${solar.toYmd()} ${lunar.getYear()} ${lunar.getMonth()} ${lunar.getDay()}`);
}
process.stdout.write(lines.join('\n') + '\n');
