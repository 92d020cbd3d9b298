#!/usr/bin/env python3
"""Refuses a test name that changes from one listing to the next: a row of a parameterised test
registered without a name of its own is listed by its index with its value printed beside it, and
CTest (gtest_discover_tests) names the test after that value. A struct without a printer of its own
prints as its bytes ("24-byte object <…>"), pointers included, and a pointer (a function's among
them) as its address ("0x55d0c2a1b3f0"), so its name differs at every discovery and CTest's record
of the test's past runs, and a -R filter copied from a report, never find it again.

    check_test_names.py TEST_PROGRAM...
"""

import re
import subprocess
import sys

# "  Name/0  # GetParam() = 24-byte object <…>" or "… = 0x55d0c2a1b3f0" (also inside a printer's
# own words): the index of a row without a name, and its bytes or an address.
UNSTABLE = re.compile(r"^\s+\S+/\d+\s+#\s+GetParam\(\) = (\d+-byte object <|.*\b0x[0-9a-fA-F]{4,})")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    refused = []
    for program in sys.argv[1:]:
        listing = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True, check=True)
        suite = ""
        for line in listing.stdout.splitlines():
            if not line.startswith(" "):
                suite = line.split("#")[0].strip()
            elif UNSTABLE.match(line):
                refused.append(f"{program}: {suite}{line.split('#')[0].strip()}")
    if refused:
        print("\n".join(refused), file=sys.stderr)
        print(
            f"{len(refused)} test(s) named by their bytes: give INSTANTIATE_TEST_SUITE_P a name generator "
            "(support/CaseName.h makes one from a row's reason)",
            file=sys.stderr,
        )
        sys.exit(1)
    print(f"{len(sys.argv) - 1} test program(s) with stable names")


if __name__ == "__main__":
    main()
