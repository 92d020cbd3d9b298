#!/usr/bin/env python3
"""Installs the build into a scratch prefix, as scripts/install does, and checks what lands there.

    install_test.py CMAKE BUILD_DIR debug-information
    install_test.py CMAKE BUILD_DIR checkout-paths SOURCE_DIR
    install_test.py CMAKE BUILD_DIR test-machinery

debug-information: the program, the .xls reader and the print-preview library carry no debug
information; each keeps it in <file>.debug beside it and a debug link naming that file with its
checksum (read with readelf and checked with zlib's CRC-32, the link's own).

checkout-paths: no installed file but the kept debug information holds the build folder's or the
checkout's path, so the installed program loads nothing from where it was built, whatever stands
there later; the program finds its parts beside itself.

test-machinery: no symbol of the installed files is the tests' machinery: a seam named for a test
(...ForTest, ...forTest), a scripted stand-in (a class named ...Script) or the global g_script it
installs itself in. The installed files keep no symbol table of their own (strip --strip-unneeded),
so their names are read (nm, demangled) from the debug information kept beside each, which
describes the same code, and from the file's own dynamic symbols. The tests bring their stand-ins
through the seams the program declares; nothing of them ships.

Whichever check, the installed program then starts to its login window and ends.
"""

import os
import re
import subprocess
import sys
import tempfile
import zlib

FILES = ["quorvella", "quorvella-xls", "libquillon.so.1.0.0.1"]
SCREEN = '{"screens":[{"name":"test","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]}'


def sections(path):
    out = subprocess.run(["readelf", "-S", "--wide", path], check=True, capture_output=True, text=True).stdout
    return {line.split("]", 1)[1].split()[0] for line in out.splitlines() if "]" in line and line.strip().startswith("[")}


def debug_link(path, scratch):
    dumped = os.path.join(scratch, "debuglink")
    subprocess.run(["objcopy", "--dump-section", ".gnu_debuglink=" + dumped, path, os.path.join(scratch, "copy")],
                   check=True)
    with open(dumped, "rb") as f:
        data = f.read()
    name = data.split(b"\0", 1)[0].decode()
    return name, int.from_bytes(data[-4:], "little")


def check_debug_information(folder, scratch):
    failures = []
    for name in FILES:
        path = os.path.join(folder, name)
        kept = path + ".debug"
        if ".debug_info" in sections(path):
            failures.append(f"{name} still carries its debug information")
        if not os.path.exists(kept) or ".debug_info" not in sections(kept):
            failures.append(f"{name}.debug does not hold the debug information")
            continue
        link, crc = debug_link(path, scratch)
        with open(kept, "rb") as f:
            expected = zlib.crc32(f.read())
        if link != name + ".debug" or crc != expected:
            failures.append(f"{name} links to {link} ({crc:#x}), not {name}.debug ({expected:#x})")
    return failures


def check_checkout_paths(prefix, build, source):
    """Every installed file's bytes against the build folder's and the checkout's paths, as given and
    with links resolved, in UTF-8 and in the UTF-16 a QStringLiteral is kept in. The debug
    information kept beside a file names its sources by design and is never loaded."""
    paths = {os.path.abspath(p) for p in (build, source)} | {os.path.realpath(p) for p in (build, source)}
    needles = {(p, encoding) for p in paths for encoding in ("utf-8", "utf-16-le")}
    failures = []
    for root, _, names in os.walk(prefix):
        for name in names:
            path = os.path.join(root, name)
            if name.endswith(".debug") or os.path.islink(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            for found, encoding in sorted(needles):
                if found.encode(encoding) in data:
                    failures.append(f"{os.path.relpath(path, prefix)} holds {found} ({encoding})")
    return failures


# A seam named for a test, a scripted stand-in, or the global such a stand-in installs itself in.
TEST_MACHINERY = re.compile(r"\w*(?:ForTests?|forTests?)\b|\b\w+Script::|\bg_script\b")


def symbol_names(path, *options):
    out = subprocess.run(["nm", "--demangle", *options, path], capture_output=True, text=True).stdout
    # "<address> <type> <name>", or "<type> <name>" for an undefined one: the name may hold spaces.
    return {line[19:] if line[:16].strip() and line[16:17] == " " else line.strip()[2:] for line in out.splitlines()}


def check_test_machinery(folder):
    failures = []
    for name in FILES:
        path = os.path.join(folder, name)
        names = symbol_names(path) | symbol_names(path, "--dynamic")
        if os.path.exists(path + ".debug"):
            names |= symbol_names(path + ".debug")
        if not names:
            failures.append(f"no symbol of {name} could be read")
        found = sorted(symbol for symbol in names if TEST_MACHINERY.search(symbol))
        failures += [f"{name} holds the tests' {symbol}" for symbol in found]
    return failures


def check_start(folder, scratch):
    screen = os.path.join(scratch, "screen.json")
    with open(screen, "w") as f:
        f.write(SCREEN)
    home = os.path.join(scratch, "home")
    os.mkdir(home)
    env = dict(os.environ, QUORVELLA_HOME=home, QT_QPA_PLATFORM="offscreen:configfile=" + screen)
    started = subprocess.run([os.path.join(folder, "quorvella"), "--quit-after-login-shown"], env=env,
                             timeout=120, capture_output=True)
    if started.returncode != 0:
        return [f"the installed program ended with {started.returncode}: {started.stderr.decode()}"]
    if not os.path.exists(os.path.join(home, "Vezaz.db")):
        return ["the installed program ended before it opened its database"]
    return []


def main():
    cmake, build, check = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as prefix, tempfile.TemporaryDirectory() as scratch:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        folder = os.path.join(prefix, "lib", "quorvella")
        if check == "debug-information":
            failures = check_debug_information(folder, scratch)
        elif check == "checkout-paths":
            failures = check_checkout_paths(prefix, build, sys.argv[4])
        elif check == "test-machinery":
            failures = check_test_machinery(folder)
        else:
            sys.exit(f"unknown check {check}")
        failures += check_start(folder, scratch)

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
