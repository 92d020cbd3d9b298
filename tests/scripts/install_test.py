#!/usr/bin/env python3
"""Installs the build into a scratch prefix, as scripts/install does, and checks what lands there:
the program, the .xls reader and the print-preview library carry no debug information; each keeps it
in <file>.debug beside it and a debug link naming that file with its checksum (read with readelf and
checked with zlib's CRC-32, the link's own); and the installed program starts to its login window
and ends.

    install_test.py CMAKE BUILD_DIR
"""

import os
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


def main():
    cmake, build = sys.argv[1:3]
    failures = []
    with tempfile.TemporaryDirectory() as prefix, tempfile.TemporaryDirectory() as scratch:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        folder = os.path.join(prefix, "lib", "quorvella")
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

        screen = os.path.join(scratch, "screen.json")
        with open(screen, "w") as f:
            f.write(SCREEN)
        home = os.path.join(scratch, "home")
        os.mkdir(home)
        env = dict(os.environ, QUORVELLA_HOME=home, QT_QPA_PLATFORM="offscreen:configfile=" + screen)
        started = subprocess.run([os.path.join(folder, "quorvella"), "--quit-after-login-shown"], env=env,
                                 timeout=120, capture_output=True)
        if started.returncode != 0:
            failures.append(f"the installed program ended with {started.returncode}: {started.stderr.decode()}")
        elif not os.path.exists(os.path.join(home, "Vezaz.db")):
            failures.append("the installed program ended before it opened its database")

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
