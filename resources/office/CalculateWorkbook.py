"""Calculates every formula of one workbook in a LibreOffice of its own and saves it as .xlsx.

Run by the program (src/platform/libreoffice/SandboxedCalculation.cpp) with Debian's Python, which has
LibreOffice's bridge (python3-uno), inside a sandbox that holds LibreOffice's installation, a
profile, a copy of the workbook and an output folder, and no network but its own loopback; this
script is the sandbox's one process besides LibreOffice. Arguments: the LibreOffice program, the
profile folder, the workbook's folder, the output folder, and, from the tests alone, "keep-links";
without the two folders it only starts LibreOffice and ends it, the run the program keeps a profile
from. It starts LibreOffice and, once its bridge answers, waits for the program to hand in the
workbook on standard input: the copy's name in the workbook's folder, the address of the shop's file
it is a copy of, its size, and its bytes, which it writes there (the program may start the sandbox
before the shop has chosen the file, so that only the loading is left by then; the program bounds
the wait and ends the sandbox when no workbook comes). Standard input ending without a name ends LibreOffice and the
script. It loads the workbook with macros never executed and links never updated, standing where
the shop's file does, calculates it, saves it into the output folder named after it, and ends
LibreOffice. It
says how it ended by its exit code alone (CalculationProtocol.py, whose table the program shares):
the cells of a refusal (formulas that reach other files or addresses, functions that reach the
network or run programs) on standard output, what went wrong otherwise on standard error, for the
program's log. With "keep-links" a workbook whose formulas reach out is calculated all the same: the
tests show with it that the sandbox's file view holds on its own.

The profile is prepared before LibreOffice reads it, as every profile of the program is
(OfficeStart.prepare_profile): macros off, links never updated, the version recorded (without it
every start is taken for the first after an upgrade and runs the graphics self-test again, which
costs most of a start).
"""

import os
import re
import shutil
import subprocess
import sys

# The start-up shared with OfficeEngine.py lies beside this script (an isolated Python does not look
# there by itself).
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import CalculationProtocol as protocol  # noqa: E402
from OfficeStart import StartFailed, connect, launch, prepare_profile, properties  # noqa: E402

PIPE = "quorvella_calculation"


def fail(code, why=""):
    """Ends with `code`; `why`, for the program's log alone, on standard error, one line well within
    what the program reads."""
    if why:
        sys.stderr.write(why.replace("\n", " ")[:protocol.MOST_SAID // 4] + "\n")
        sys.stderr.flush()
    sys.exit(code)


def refuse(code, cells):
    """Ends with `code`, naming `cells` (sheet, row, column) on standard output: at most MOST_NAMED of
    a sheet, then the sheet's count where it has more, and nothing past MOST_SAID bytes."""
    by_sheet = {}
    for cell in cells:
        by_sheet.setdefault(cell[0], []).append(cell)
    said = ""
    for sheet in sorted(by_sheet):
        found = by_sheet[sheet]
        lines = "".join("%d\t%d\t%d\n" % cell for cell in found[:protocol.MOST_NAMED])
        if len(found) > protocol.MOST_NAMED:
            lines += "%d\t%d\n" % (sheet, len(found))
        if len(said) + len(lines) > protocol.MOST_SAID:
            break
        said += lines
    sys.stdout.write(said)
    sys.stdout.flush()
    sys.exit(code)


# What a formula in LibreOffice's own syntax shows when it reaches past the workbook: a reference
# to another document ('file:///…/other.xlsx'#$Sheet1.A1), or a function that takes one as text or
# asks another program or an address.
REACHING = re.compile(r"'#\$|\b(INDIRECT|DDE|WEBSERVICE)\s*\(", re.IGNORECASE)

# Functions another spreadsheet program has and LibreOffice lacks that fetch from the network
# (IMAGE, STOCKHISTORY), ask a running program (RTD) or run code of a library (CALL, REGISTER.ID):
# LibreOffice shows "#NAME?" for them, and a spreadsheet program that has them would do there what
# the seal exists to prevent. A writer may prefix them ("_xlfn.IMAGE").
RUNNING = re.compile(r"(?<![\w.])(?:_xlfn\.)?(IMAGE|STOCKHISTORY|RTD|CALL|REGISTER\.ID)\s*\(", re.IGNORECASE)


def uses_name(formula, names):
    """Whether `formula` names one of `names` (LibreOffice keeps a name's case in formulas, and
    takes names without regard to it)."""
    return any(re.search(r"(?<![\w.$'])%s(?![\w.(])" % re.escape(name), formula, re.IGNORECASE) for name in names)


def reaching_names(loaded):
    """The defined names whose content reaches past the workbook, by itself or through another such
    name: a cell that uses one reaches out as well."""
    contents = {}
    scopes = [loaded] + [loaded.Sheets.getByIndex(index) for index in range(loaded.Sheets.Count)]
    for scope in scopes:
        named = getattr(scope, "NamedRanges", None)
        if named is None:
            continue
        for name in named.ElementNames:
            contents.setdefault(name, []).append(named.getByName(name).getContent())
    reaching = set()
    grew = True
    while grew:
        grew = False
        for name, texts in contents.items():
            if name not in reaching and any(REACHING.search(text) or uses_name(text, reaching) for text in texts):
                reaching.add(name)
                grew = True
    return reaching


def formula_cells(loaded, errors_only=False):
    """Each formula cell of the workbook with its formula and place (sheet, row, column); with
    `errors_only`, only those whose result is an error (found by LibreOffice itself, so a workbook of
    many formulas costs no call for each)."""
    from com.sun.star.sheet.CellFlags import FORMULA
    from com.sun.star.sheet.FormulaResult import ERROR
    sheets = loaded.Sheets
    for index in range(sheets.Count):
        sheet = sheets.getByIndex(index)
        ranges = sheet.queryFormulaCells(ERROR) if errors_only else sheet.queryContentCells(FORMULA)
        cells = ranges.Cells.createEnumeration()
        while cells.hasMoreElements():
            cell = cells.nextElement()
            address = cell.CellAddress
            yield cell.getFormula(), (index, address.Row, address.Column)


def running_cells(loaded):
    """The cells using a function of RUNNING: LibreOffice lacks them, so their results are errors."""
    return sorted(place for formula, place in formula_cells(loaded, errors_only=True) if RUNNING.search(formula))


def reaching_cells(loaded):
    names = reaching_names(loaded)
    return sorted(place for formula, place in formula_cells(loaded)
                  if REACHING.search(formula) or uses_name(formula, names))


def opened_in_office(uno, workbook, pipe):
    """The copy `workbook` opened for reading by LibreOffice itself (its own file access, reached on
    its bridge on `pipe`), for it to load from."""
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
    access = context.ServiceManager.createInstanceWithContext("com.sun.star.ucb.SimpleFileAccess", context)
    return access.openFileRead(uno.systemPathToFileUrl(workbook))


def calculate(desktop, workbook, shops, outdir, keep_links, pipe=PIPE):
    """Loads the copy `workbook` as the shop's file `shops` (its address): LibreOffice reads the
    copy, and the document stands where the shop's file does, so that CELL("filename") gives the
    shop's folder and name, as the shop's own spreadsheet does. The shop's folder is nowhere in the
    sandbox: a formula that reaches beside the file finds nothing there. The copy is read from a
    stream of LibreOffice's own, which it never writes; loaded "read-only" as well, LibreOffice would
    look for the shop's file again to save an .xls and fail."""
    import uno
    from com.sun.star.document.MacroExecMode import NEVER_EXECUTE
    from com.sun.star.document.UpdateDocMode import NO_UPDATE
    stream = opened_in_office(uno, workbook, pipe)
    loaded = desktop.loadComponentFromURL(
        shops, "_blank", 0,
        properties(uno, Hidden=True, MacroExecutionMode=NEVER_EXECUTE, UpdateDocMode=NO_UPDATE, InputStream=stream))
    if loaded is None:
        fail(protocol.CANNOT_OPEN, "loadComponentFromURL gave nothing")
    if not hasattr(loaded, "calculateAll"):
        fail(protocol.NOT_A_SPREADSHEET)
    loaded.calculateAll()
    # A link to another file or program that the options above kept from being updated leaves the
    # cells it feeds with a 0 or a value the file stored: a number no one calculated from this
    # workbook. Such a workbook is not calculated at all.
    for links in ("ExternalDocLinks", "DDELinks", "AreaLinks", "SheetLinks"):
        named = getattr(loaded, links, None)
        if named is not None and named.hasElements() and not keep_links:
            refuse(protocol.LINKS, reaching_cells(loaded))
    running = running_cells(loaded)
    if running:
        refuse(protocol.REACHING_FUNCTIONS, running)
    target = os.path.join(outdir, protocol.result_name(workbook))
    loaded.storeToURL(uno.systemPathToFileUrl(target), properties(uno, FilterName="Calc MS Excel 2007 XML"))
    try:
        loaded.close(True)
    except Exception:
        pass


# The shop's file as the program names it: a file: address, its bytes past ASCII's printable ones
# escaped.
SHOPS_FILE = re.compile(r"file:///[!-~]*")


def handed_in(folder):
    """The workbook the program hands in on standard input: three lines, the copy's name, the
    address of the shop's file it is a copy of and the copy's size, then the copy's bytes, which are
    written into `folder` under that name (the sandbox's own filesystem: nothing of the host's is
    bound in). The copy's path and the address the document is given (the copy's own where the
    second line is none); None when standard input ends first, or the line names no file of the
    folder. Raises OSError when the copy cannot be written (the sandbox's room is bounded)."""
    name = sys.stdin.buffer.readline().decode("utf-8", "replace").strip()
    if not name or "/" in name or name in (".", ".."):
        return None
    workbook = os.path.join(folder, name)
    shops = sys.stdin.buffer.readline().decode("ascii", "replace").strip()
    size = sys.stdin.buffer.readline().strip()
    if not size.isdigit():
        return None
    left = int(size)
    with open(workbook, "xb") as copy:
        while left > 0:
            piece = sys.stdin.buffer.read(min(left, 1 << 20))
            if not piece:
                return None
            copy.write(piece)
            left -= len(piece)
    if not SHOPS_FILE.fullmatch(shops):
        import uno
        shops = uno.systemPathToFileUrl(workbook)
    return workbook, shops


def end(office, desktop):
    try:
        desktop.terminate()
    except Exception:
        pass
    try:
        office.wait(5)
    except subprocess.TimeoutExpired:
        office.kill()


def main():
    given = dict(zip(protocol.ARGUMENTS, sys.argv[1:]))
    program, profile = given["program"], given["profile"]
    folder, outdir = (given["folder"], given["outdir"]) if "outdir" in given else (None, None)
    keep_links = sys.argv[1 + len(protocol.ARGUMENTS):] == [protocol.KEEP_LINKS]
    prepare_profile(program, profile)
    url = "file://" + profile
    office = launch(program, url, PIPE)
    try:
        import uno
    except ImportError:
        fail(protocol.NO_BRIDGE)
    try:
        office, desktop = connect(uno, office, lambda: launch(program, url, PIPE), PIPE)
    except StartFailed as failed:
        fail(protocol.NO_START, "no answer in time" if failed.code is None else "exit code %d" % failed.code)
    try:
        handed = handed_in(folder) if folder is not None else None
    except OSError as error:
        fail(protocol.NOT_CALCULATED, "the workbook was not written: %s" % error)
    if folder is not None and handed is None:
        end(office, desktop)
        return
    try:
        if handed is not None:
            calculate(desktop, handed[0], handed[1], outdir, keep_links)
    except SystemExit:
        raise
    except Exception as error:
        # A LibreOffice that died under the call leaves its bridge's words ("Binary URP bridge
        # disposed during call"), one out of memory its C++ ("C++ code threw St9bad_alloc"): the
        # program says what happened instead. The bridge names its exceptions in full
        # ("com.sun.star.uno.RuntimeException").
        said = getattr(error, "Message", None) or str(error)
        kind = type(error).__name__.rsplit(".", 1)[-1]
        if office.poll() is not None or kind in ("DisposedException", "RuntimeException") or "bad_alloc" in said:
            fail(protocol.ENDED, "%s: %s" % (kind, said))
        fail(protocol.NOT_CALCULATED, "%s: %s" % (kind, said))
    end(office, desktop)


if __name__ == "__main__":
    main()
