"""Calculates every formula of one workbook in a LibreOffice of its own and saves it as .xlsx.

Run by the program (src/platform/office/SandboxedCalculation.cpp) with Debian's Python, which has
LibreOffice's bridge (python3-uno), inside a sandbox that holds LibreOffice's installation, a
profile, a copy of the workbook and an output folder, and no network but its own loopback; this
script is the sandbox's one process besides LibreOffice. Arguments: the LibreOffice program, the
profile folder, the workbook, the output folder; without the last two it only starts LibreOffice
and ends it, the run the program keeps a profile from. It starts LibreOffice, loads the workbook with
macros never executed and links never updated, calculates it, saves it into the output folder
named after it, and ends LibreOffice. It exits 0 when the copy was saved; 2 when LibreOffice ended
under it (out of memory, a crash), whose bridge's own words tell a shop nothing; otherwise it writes
why on standard output, one line, and exits 1.

The profile is prepared before LibreOffice reads it: macros off, links never updated, the version
recorded (without it every start is taken for the first after an upgrade and runs the graphics
self-test again, which costs most of a start).
"""

import os
import subprocess
import sys

# The start-up shared with OfficeEngine.py lies beside this script (an isolated Python does not look
# there by itself).
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from OfficeStart import StartFailed, connect, installed_version, launch, properties, record_version  # noqa: E402

PIPE = "quorvella_calculation"

# Macro security "very high" with macros disabled, Calc's links to other files and to the web
# never updated; the version the profile was last run with is recorded into it (OfficeStart).
SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" \
xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" \
oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" \
oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse">\
<value>1</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseOpenCL" oor:op="fuse">\
<value>false</value></prop></item>
</oor:items>
"""


def fail(why, code=1):
    sys.stdout.write(why.replace("\n", " ") + "\n")
    sys.stdout.flush()
    sys.exit(code)


def prepare_profile(program, profile):
    """Writes the settings above over whatever the profile's own say, so a profile copied from a
    template can never carry other ones."""
    user = os.path.join(profile, "user")
    os.makedirs(user, exist_ok=True)
    with open(os.path.join(user, "registrymodifications.xcu"), "w", encoding="utf-8") as xcu:
        xcu.write(SETTINGS)
    record_version(profile, installed_version(program))


def calculate(desktop, workbook, outdir):
    import uno
    from com.sun.star.document.MacroExecMode import NEVER_EXECUTE
    from com.sun.star.document.UpdateDocMode import NO_UPDATE
    loaded = desktop.loadComponentFromURL(
        uno.systemPathToFileUrl(workbook), "_blank", 0,
        properties(uno, Hidden=True, ReadOnly=True, MacroExecutionMode=NEVER_EXECUTE, UpdateDocMode=NO_UPDATE))
    if loaded is None:
        fail("LibreOffice 无法打开这个文件")
    if not hasattr(loaded, "calculateAll"):
        fail("不是电子表格文件")
    loaded.calculateAll()
    # A link to another file or program that the options above kept from being updated leaves the
    # cells it feeds with a 0 or a value the file stored: a number no one calculated from this
    # workbook. Such a workbook is not calculated at all.
    for links in ("ExternalDocLinks", "DDELinks", "AreaLinks", "SheetLinks"):
        named = getattr(loaded, links, None)
        if named is not None and named.hasElements():
            fail("文件中的公式引用了其他文件或程序的数据")
    name = os.path.splitext(os.path.basename(workbook))[0] + ".xlsx"
    target = os.path.join(outdir, name)
    loaded.storeToURL(uno.systemPathToFileUrl(target), properties(uno, FilterName="Calc MS Excel 2007 XML"))
    try:
        loaded.close(True)
    except Exception:
        pass


def main():
    program, profile = sys.argv[1:3]
    workbook, outdir = sys.argv[3:5] if len(sys.argv) >= 5 else (None, None)
    prepare_profile(program, profile)
    url = "file://" + profile
    office = launch(program, url, PIPE)
    try:
        import uno
    except ImportError:
        fail("没有找到 LibreOffice 的 Python 接口（python3-uno）")
    try:
        office, desktop = connect(uno, office, lambda: launch(program, url, PIPE), PIPE)
    except StartFailed as failed:
        fail("LibreOffice 没有在规定时间内启动" if failed.code is None else "LibreOffice 无法启动（退出码 %d）" % failed.code)
    try:
        if workbook is not None:
            calculate(desktop, workbook, outdir)
    except SystemExit:
        raise
    except Exception as error:
        # A LibreOffice that died under the call leaves its bridge's words ("Binary URP bridge
        # disposed during call"): the program says what happened instead.
        if office.poll() is not None or type(error).__name__ in ("DisposedException", "RuntimeException"):
            fail("", 2)
        fail(getattr(error, "Message", None) or str(error) or type(error).__name__)
    try:
        desktop.terminate()
    except Exception:
        pass
    try:
        office.wait(5)
    except subprocess.TimeoutExpired:
        office.kill()


if __name__ == "__main__":
    main()
