#!/usr/bin/env python3
"""Runs scripts/check-includes on a scratch tree of two libraries, "lower" and "upper" (which links
lower), and checks which includes it refuses: a sideways include fails in quotes and in angle
brackets alike, an include along the link graph and a header that is not the project's pass; an
include that climbs out of the sources to name a project header the long way round is refused, and
so is one by an absolute path, and a source file that no rule names.
Inside upper, folders stand on floors ("upper . logic pages"): logic never includes a page, a page
includes logic, and a subfolder on no floor is refused. Under upper, which is acyclic, a unit (a
header and its source) that includes one that includes it back is refused; such a circle in lower
passes, unless the whole tree is acyclic ("acyclic .").
The tests of lower (tests/lower) include lower's headers and their own, never upper's; the tests of
upper include both; a test in a folder that tests nothing the check knows is refused.

    check_includes_test.py CHECK_INCLUDES
"""

import os
import subprocess
import sys
import tempfile

# (what the included-from file holds, the file, whether the check must refuse it[, the acyclic
# folder, "upper" unless named])
CASES = [
    ('#include "upper/Upper.h"', "lower/Lower.cpp", True),
    ("#include <upper/Upper.h>", "lower/Lower.cpp", True),
    ("#  include   <upper/Upper.h>  // spaced", "lower/Lower.cpp", True),
    ('#include "Upper.h"', "upper/Other.cpp", False),
    ('#include "lower/Lower.h"', "upper/Upper.cpp", False),
    ("#include <lower/Lower.h>", "upper/Upper.cpp", False),
    ("#include <QString>", "lower/Lower.cpp", False),
    ("#include <vector>", "lower/Lower.cpp", False),
    ('#include "upper/pages/Page.h"', "upper/logic/Service.cpp", True),
    ("#include <upper/pages/Page.h>", "upper/logic/Service.cpp", True),
    ('#include "../pages/Page.h"', "upper/logic/Service.cpp", True),
    ('#include "upper/logic/Service.h"', "upper/Upper.cpp", True),
    ('#include "upper/logic/Service.h"', "upper/pages/Page.cpp", False),
    ('#include "upper/Upper.h"', "upper/logic/Service.cpp", False),
    ('#include "Service.h"', "upper/logic/Other.cpp", False),
    ("", "upper/windows/Window.cpp", True),
    ("#include <../src/upper/Upper.h>", "lower/Lower.cpp", True),
    ("#include <../src/lower/Lower.h>", "upper/Upper.cpp", True),
    ('#include "../../src/upper/Upper.h"', "lower/Lower.cpp", True),
    ("#include <upper/../../src/upper/Upper.h>", "lower/Lower.cpp", True),
    ('#include "../Upper.h"', "upper/logic/Service.cpp", False),
    # By absolute path (@SRC@ is the scratch tree's src/), even to a header the file may include.
    ('#include "@SRC@/upper/Upper.h"', "lower/Lower.cpp", True),
    ("#include <@SRC@/lower/Lower.h>", "upper/Upper.cpp", True),
    ('#include "/usr/include/stdio.h"', "lower/Lower.cpp", True),
    # Files under outside/ are named by no rule: a program the build left out of the check.
    ("", "outside/Tool.cpp", True),
    ("", "outside/Tool.h", True),
    # upper/Reader.h includes upper/Upper.h.
    ('#include "upper/Reader.h"', "upper/Upper.cpp", True),
    ('#include "Reader.h"', "upper/Upper.h", True),
    ('#include "upper/Reader.h"', "upper/Other.cpp", False),
    ('#include "upper/Reader.h"', "upper/logic/Service.cpp", False),
    ('#include "upper/Reader.h"', "upper/Upper.cpp", True, "."),
    # lower/Helper.h includes lower/Lower.h.
    ('#include "lower/Helper.h"', "lower/Lower.cpp", False),
    ('#include "lower/Helper.h"', "lower/Lower.cpp", True, "."),
    ('#include "lower/Helper.h"', "lower/Other.cpp", False, "."),
]


def run(check, body, where, acyclic):
    with tempfile.TemporaryDirectory() as src:
        files = {
            "lower/Lower.h": "",
            "lower/Lower.cpp": "",
            "lower/Other.cpp": "",
            "lower/Helper.h": '#include "lower/Lower.h"',
            "upper/Upper.h": "",
            "upper/Upper.cpp": "",
            "upper/Other.cpp": "",
            "upper/Reader.h": '#include "upper/Upper.h"',
            "upper/Reader.cpp": "",
            "upper/logic/Service.h": "",
            "upper/logic/Service.cpp": "",
            "upper/logic/Other.cpp": "",
            "upper/pages/Page.h": "",
            "upper/pages/Page.cpp": "",
        }
        files[where] = body.replace("@SRC@", src) + "\n"
        for path, text in files.items():
            os.makedirs(os.path.join(src, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(src, path), "w", encoding="utf-8") as out:
                out.write(text)
        rules = os.path.join(src, "rules.txt")
        with open(rules, "w", encoding="utf-8") as out:
            out.write(f"floors upper . logic pages\nacyclic {acyclic}\nlibrary lower\nlibrary upper lower\n")
            for path in files:
                if path.startswith("outside/"):
                    continue
                out.write(f"file {path.split('/')[0]} {path}\n")
        return subprocess.run([sys.executable, check, src, rules], capture_output=True, text=True)


# (what the test file holds, the test file under tests/, whether the check must refuse it)
TEST_CASES = [
    ('#include "lower/Lower.h"', "lower/LowerTest.cpp", False),
    ('#include "upper/Upper.h"', "lower/LowerTest.cpp", True),
    ("#include <upper/logic/Service.h>", "lower/LowerTest.cpp", True),
    ('#include "upper/Upper.h"', "upper/UpperTest.cpp", False),
    ('#include "lower/Lower.h"', "upper/logic/ServiceTest.cpp", False),
    # The tests' own headers, beside the file or from tests/, are not the sources'.
    ('#include "LowerFixture.h"', "lower/LowerTest.cpp", False),
    ('#include "support/Fixture.h"', "lower/LowerTest.cpp", False),
    ('#include "../src/upper/Upper.h"', "lower/LowerTest.cpp", True),
    ('#include "/usr/include/stdio.h"', "lower/LowerTest.cpp", True),
    ("", "elsewhere/Test.cpp", True),
]


def run_tests(check, body, where):
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        tests = os.path.join(root, "tests")
        sources = ["lower/Lower.h", "upper/Upper.h", "upper/logic/Service.h"]
        files = {
            "lower/LowerFixture.h": "",
            "support/Fixture.h": '#include "upper/Upper.h"',
            "lower/LowerTest.cpp": "",
            "upper/UpperTest.cpp": "",
        }
        files[where] = body + "\n"
        for tree, paths in ((src, {path: "" for path in sources}), (tests, files)):
            for path, text in paths.items():
                os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(tree, path), "w", encoding="utf-8") as out:
                    out.write(text)
        rules = os.path.join(root, "rules.txt")
        with open(rules, "w", encoding="utf-8") as out:
            out.write("library lower\nlibrary upper lower\n")
            out.write("tests lower lower\ntests upper upper\ntests support upper\n")
            for path in sources:
                out.write(f"file {path.split('/')[0]} {path}\n")
        return subprocess.run([sys.executable, check, "--tests", tests, src, rules], capture_output=True, text=True)


def main():
    check = sys.argv[1]
    failures = 0
    for body, where, refused, *acyclic in CASES:
        result = run(check, body, where, acyclic[0] if acyclic else "upper")
        if (result.returncode != 0) != refused or (refused and "refused include" not in result.stderr):
            failures += 1
            print(f"FAIL: {body!r} in {where}: exit {result.returncode}, expected "
                  f"{'a refusal' if refused else 'a pass'}\n{result.stderr}")
    for body, where, refused in TEST_CASES:
        result = run_tests(check, body, where)
        if (result.returncode != 0) != refused or (refused and "refused include" not in result.stderr):
            failures += 1
            print(f"FAIL: {body!r} in tests/{where}: exit {result.returncode}, expected "
                  f"{'a refusal' if refused else 'a pass'}\n{result.stderr}")
    total = len(CASES) + len(TEST_CASES)
    print(f"{total - failures} of {total} cases as expected")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
