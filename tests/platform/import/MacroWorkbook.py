"""Makes, through LibreOffice's own API, an order sheet whose Basic module would leave a mark, and
opens it again in a LibreOffice that runs every macro, to show the macro really runs.

Run with Debian's Python (python3-uno) beside a LibreOffice the test started listening on the pipe
PIPE; the script ends that LibreOffice when it is done. FOLDER is the program's folder of
LibreOffice scripts (resources/office), whose helpers this one uses.

    MacroWorkbook.py FOLDER PIPE make MARKER HOW OUTPUT
        Saves the workbook as OUTPUT, in LibreOffice's own format (.ods: the only one it saves a
        Basic module into): A2 holds S001, B2 =2*3; the macro writes "ran" into the file MARKER
        and MACRO-RAN into A2. HOW says what starts it: a document event's name (OnLoad, ...)
        bound to it, or "formula": C2 calls it as a function of the sheet, at every calculation.
    MacroWorkbook.py FOLDER PIPE run FILE
        Opens FILE as a spreadsheet program shows it (a document loaded hidden has no load
        events), with every macro allowed without asking, calculates it, waits for the events (a
        minute at most) until A2 holds MACRO-RAN, and writes A2 on standard output.
    MacroWorkbook.py FOLDER PIPE calculate FILE OUTDIR
        Has the program's calculation script load, calculate and save FILE into OUTDIR, in this
        LibreOffice whose profile allows macros: what the script's own load of the workbook lets
        run.
"""

import sys
import time

import uno
from com.sun.star.connection import NoConnectException

# The program's helpers (and, for "calculate", its calculation script) lie in FOLDER.
sys.path.insert(0, sys.argv[1])
from OfficeStart import properties  # noqa: E402

MODULE = """Function Marked() As String
  Dim n As Integer
  On Error Resume Next
  ThisComponent.Sheets.getByIndex(0).getCellByPosition(0, 1).String = "MACRO-RAN"
  n = FreeFile
  Open "%s" For Output As #n
  Print #n, "ran"
  Close #n
  Marked = "MACRO-RAN"
End Function

Sub Mark
  Marked
End Sub
"""
MACRO = "vnd.sun.star.script:Standard.Module1.%s?language=Basic&location=document"


def desktop_on(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + 240
    while True:
        try:
            context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            return context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        except NoConnectException:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)


def make(desktop, marker, how, output):
    document = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, properties(uno, Hidden=True))
    sheet = document.Sheets.getByIndex(0)
    sheet.getCellByPosition(0, 0).String = "订单号"
    sheet.getCellByPosition(1, 0).String = "金额"
    sheet.getCellByPosition(0, 1).String = "S001"
    sheet.getCellByPosition(1, 1).Formula = "=2*3"
    libraries = document.BasicLibraries
    if not libraries.hasByName("Standard"):
        libraries.createLibrary("Standard")
    libraries.getByName("Standard").insertByName("Module1", MODULE % marker)
    if how == "formula":
        sheet.getCellByPosition(2, 1).Formula = "=MARKED()"
    else:
        binding = properties(uno, EventType="Script", Script=MACRO % "Mark")
        uno.invoke(document.Events, "replaceByName",
                   (how, uno.Any("[]com.sun.star.beans.PropertyValue", binding)))
    document.storeToURL(uno.systemPathToFileUrl(output), properties(uno, FilterName="calc8"))
    document.close(True)


def run(desktop, file):
    from com.sun.star.document.MacroExecMode import ALWAYS_EXECUTE_NO_WARN
    document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(file), "_blank", 0,
                                            properties(uno, Hidden=False, MacroExecutionMode=ALWAYS_EXECUTE_NO_WARN))
    document.calculateAll()
    # The document's events are posted, not called: they run once LibreOffice's loop comes round,
    # later on a busy machine.
    cell = document.Sheets.getByIndex(0).getCellByPosition(0, 1)
    deadline = time.monotonic() + 60
    while cell.String != "MACRO-RAN" and time.monotonic() < deadline:
        time.sleep(0.2)
    sys.stdout.write(cell.String + "\n")
    document.close(True)


def calculate(desktop, file, outdir, pipe):
    import CalculateWorkbook
    CalculateWorkbook.calculate(desktop, file, uno.systemPathToFileUrl(file), outdir, False, pipe)


def main():
    pipe, action = sys.argv[2:4]
    desktop = desktop_on(pipe)
    try:
        if action == "make":
            make(desktop, *sys.argv[4:7])
        elif action == "run":
            run(desktop, sys.argv[4])
        else:
            calculate(desktop, *sys.argv[4:6], pipe)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass


if __name__ == "__main__":
    main()
