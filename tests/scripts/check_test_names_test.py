#!/usr/bin/env python3
"""Runs check_test_names.py on stand-in test programs that list one parameterised row each, as
gtest lists it, and checks which it refuses: a row named by its index whose value prints as bytes or
as an address (a function pointer's, or one inside a printer's own words) is refused; a row with a
name of its own, or an index whose value prints as words or numbers alone, passes.

    check_test_names_test.py CHECK_TEST_NAMES
"""

import os
import subprocess
import sys
import tempfile

# (the row as gtest lists it under "Suite/Test.", whether the check must refuse it)
CASES = [
    ("  Name/0  # GetParam() = 24-byte object <10-00 00-00 A0-3B 9C-55 56-55 00-00>", True),
    ("  Name/0  # GetParam() = 0x55d0c2a1b3f0", True),
    ("  Name/3  # GetParam() = a case at 0x7ffd1c9e7a80", True),
    ("  Name/0  # GetParam() = @0x55d0c2a1b3f0 16-byte object <…>", True),
    ("  CutShort  # GetParam() = 0x55d0c2a1b3f0", False),
    ("  Name/0  # GetParam() = 11", False),
    ("  Name/1  # GetParam() = ALongTitle", False),
    ("  Name/2  # GetParam() = (1366, 768)", False),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    check = sys.argv[1]
    failed = []
    with tempfile.TemporaryDirectory() as folder:
        for number, (row, refused) in enumerate(CASES):
            program = os.path.join(folder, "program%d" % number)
            with open(program, "w") as out:
                out.write("#!/bin/sh\ncat <<'LISTING'\nSuite/Test.\n%s\nLISTING\n" % row)
            os.chmod(program, 0o700)
            ran = subprocess.run([sys.executable, check, program], capture_output=True, text=True)
            if (ran.returncode != 0) != refused:
                failed.append("%s: %s" % ("passed" if refused else "refused", row))
    if failed:
        sys.exit("\n".join(failed))
    print("%d rows checked" % len(CASES))


if __name__ == "__main__":
    main()
