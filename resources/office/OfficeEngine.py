"""Keeps one LibreOffice running without windows and hands it documents to print or convert.

Started by the program (OfficeEngine.cpp) with Debian's Python, which has LibreOffice's bridge
(python3-uno). Arguments: the LibreOffice program, the profile folder's URL, the name of the pipe
LibreOffice listens on. Requests come on standard input, one JSON object a line:
    {"start": true, "document": a template (optional)}
                                                (LibreOffice started, its word processor loaded and
                                                 the document laid out and exported once)
    {"print": document, "printer": CUPS queue, "media": paper (optional, a CUPS media option),
     "options": further CUPS job options (optional, ["print-scaling=none"]),
     "title": the job's title (optional; the document's file name without it)}
    {"convert": document, "outdir": folder}     (a PDF named after the document, as --convert-to)
and each is answered on standard output with one line: {"ok": true, "pid": LibreOffice's process}
or {"ok": false, "error": why, "pid": ...}. LibreOffice is started with the helper and kept; when
it has died or no longer answers, the next request starts a new one. When standard input ends,
LibreOffice is asked to end, so that it stores its profile, and this helper ends after it; both are
killed when their parent dies.

Before each start the profile is given the settings every LibreOffice of the program runs with
(macros never run, links never updated) and the version that last ran in it, over its own
(OfficeStart.prepare_profile).
"""

# Only what launching LibreOffice needs is loaded before it is launched (see main()): the rest of
# this helper, and LibreOffice's bridge, load while LibreOffice starts.
import os
import subprocess
import sys

# The start-up shared with CalculateWorkbook.py, beside this script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import OfficeStart  # noqa: E402

# LibreOffice's bridge is loaded once LibreOffice is on its way: it starts while Python loads it.
uno = None


def load_bridge():
    global uno
    if uno is None:
        try:
            import uno as bridge
        except ImportError:
            raise RuntimeError("没有找到 LibreOffice 的 Python 接口（python3-uno）")
        uno = bridge

# How long LibreOffice is given to end by itself (storing its profile) before it is killed.
END_SECONDS = 5
# The certificate store LibreOffice checks signatures with, in the profile folder.
CERTIFICATES_FOLDER = "certificates"


def profile_folder(url):
    """The folder of a file URL, without the bridge (it is loaded while LibreOffice starts)."""
    from urllib.parse import unquote, urlparse
    return unquote(urlparse(url).path)


def properties(**values):
    return OfficeStart.properties(uno, **values)


class Engine:
    def __init__(self, program, profile, pipe):
        self.program = program
        self.profile = profile
        self.pipe = pipe
        self.process = None
        self.desktop = None
        self.output = None

    def pid(self):
        return self.process.pid if self.process and self.process.poll() is None else 0

    def stop(self):
        """Asks LibreOffice to end, which stores its profile; kills it when it does not in time."""
        if self.process and self.process.poll() is None:
            if self.desktop is not None:
                # terminate() may never return from a LibreOffice that hangs: it is not waited for.
                threading.Thread(target=self.terminate, daemon=True).start()
                try:
                    self.process.wait(END_SECONDS)
                except subprocess.TimeoutExpired:
                    pass
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
        self.process = None
        self.desktop = None

    def terminate(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass  # gone already, or going: the wait above sees to it

    def launch(self):
        # The profile is prepared as the calculation's is: the same settings, the version recorded.
        folder = profile_folder(self.profile)
        OfficeStart.prepare_profile(self.program, folder)
        environment = {}
        # Its fonts: the system's as installed now, less the faces it need not read at its start.
        fonts = os.path.join(folder, OfficeStart.FONTS_FILE)
        if OfficeStart.write_font_setting(fonts):
            environment["FONTCONFIG_FILE"] = fonts
        # LibreOffice looks at every document it opens for signatures, with a certificate store it
        # otherwise makes anew in a temporary folder at every start (a third of a second), or takes
        # from the user's browser: it keeps one of its own in the profile.
        certificates = os.path.join(folder, CERTIFICATES_FOLDER)
        try:
            os.makedirs(certificates, exist_ok=True)
            environment["MOZILLA_CERTIFICATE_FOLDER"] = certificates
        except OSError:
            pass  # a store of its own, as before
        # What LibreOffice says is kept for the message when it will not start (in memory: the
        # module for temporary files is not loaded yet at the first launch).
        self.output = open(os.memfd_create("soffice-output"), "w+b")
        self.process = OfficeStart.launch(self.program, self.profile, self.pipe, self.output, environment)
        return self.process

    def connect(self):
        load_bridge()
        try:
            self.process, self.desktop = OfficeStart.connect(uno, self.process, self.launch, self.pipe)
        except OfficeStart.StartFailed as failed:
            if failed.code is None:
                self.stop()
                raise RuntimeError("LibreOffice 没有在规定时间内启动")
            self.process = None
            self.output.seek(0)
            said = self.output.read().decode("utf-8", "replace").strip()
            raise RuntimeError(said or "LibreOffice 出错退出（退出码 %d）" % failed.code)

    def start(self):
        self.stop()
        self.launch()
        self.connect()

    def alive(self):
        if not self.desktop or not self.process or self.process.poll() is not None:
            return False
        try:
            self.desktop.getComponents()
            return True
        except Exception:
            return False

    def ready(self):
        if not self.alive():
            # Launched with the helper and not yet reached, or gone since.
            if self.desktop is None and self.process and self.process.poll() is None:
                self.connect()
            else:
                self.start()

    def warm(self, document=None):
        """Loads the word processor and its PDF export once, and CUPS's library, so that the first
        waybill costs what every later one does. With `document` (a carrier's template) its own
        import filter, fonts and layout are loaded too, from a copy: LibreOffice marks a document it
        has open, and the original is the operator's to open meanwhile. Without one, or when it
        cannot be read, an empty document stands in."""
        self.ready()
        with tempfile.TemporaryDirectory(prefix="quorvella-warm-") as folder:
            loaded = None
            if document:
                copy = os.path.join(folder, "warm" + os.path.splitext(document)[1])
                try:
                    shutil.copyfile(document, copy)
                    loaded = self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(copy), "_blank", 0,
                                                               properties(Hidden=True))
                except Exception:
                    loaded = None  # the print says what is wrong with it
            if loaded is None:
                loaded = self.desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                                           properties(Hidden=True))
            if loaded is None:
                return
            try:
                loaded.storeToURL(uno.systemPathToFileUrl(os.path.join(folder, "warm.pdf")),
                                  properties(FilterName="writer_pdf_Export"))
            finally:
                loaded.close(True)
        try:
            load_cups()
        except RuntimeError:
            pass  # the print says so

    def run(self, request):
        if request.get("start"):
            self.warm(request.get("document"))
            return
        self.ready()
        document = os.path.abspath(request.get("print") or request.get("convert"))
        if not os.path.isfile(document):
            raise RuntimeError("文件不存在：%s" % document)
        loaded = self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(document), "_blank", 0,
                                                   properties(Hidden=True))
        if loaded is None:
            raise RuntimeError("LibreOffice 无法打开文件：%s" % document)
        try:
            if "print" in request:
                print_document(loaded, document, request["printer"], request.get("media"),
                               request.get("options", []), request.get("title"))
            else:
                name = os.path.splitext(os.path.basename(document))[0] + ".pdf"
                target = os.path.join(os.path.abspath(request["outdir"]), name)
                loaded.storeToURL(uno.systemPathToFileUrl(target), properties(FilterName="writer_pdf_Export"))
        finally:
            try:
                loaded.close(True)
            except Exception:
                pass


# The helper starts with the first job: LibreOffice is launched at once, before the rest of this
# helper is loaded, so that the two start side by side.
if __name__ == "__main__":
    OfficeStart.die_with_parent()
    engine = Engine(sys.argv[1], sys.argv[2], sys.argv[3])
    try:
        engine.launch()
    except OSError:
        pass  # the first job starts it again and says why it cannot

import ctypes  # noqa: E402
import json  # noqa: E402
import shutil  # noqa: E402
import tempfile  # noqa: E402
import threading  # noqa: E402


class CupsOption(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("value", ctypes.c_char_p)]


# CUPS's own library, loaded at the first print: a job handed over through it costs a few
# milliseconds, where starting lp costs a tenth of a second or more on a busy machine.
cups = None


def load_cups():
    global cups
    if cups is None:
        try:
            library = ctypes.CDLL("libcups.so.2")
        except OSError:
            raise RuntimeError("没有找到 CUPS 的程序库（libcups）")
        options = ctypes.POINTER(ctypes.POINTER(CupsOption))
        library.cupsAddOption.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, options]
        library.cupsAddOption.restype = ctypes.c_int
        library.cupsFreeOptions.argtypes = [ctypes.c_int, ctypes.POINTER(CupsOption)]
        library.cupsPrintFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int,
                                          ctypes.POINTER(CupsOption)]
        library.cupsPrintFile.restype = ctypes.c_int
        library.cupsLastErrorString.restype = ctypes.c_char_p
        cups = library
    return cups


def print_document(loaded, document, printer, media, extra, title=None):
    """Hands the document's pages, as laid out, to the CUPS queue as a PDF, on the paper `media`
    names (a CUPS media option) or the queue's default. LibreOffice's own print would put each page
    on whichever named paper of the queue comes nearest, cutting off what lies beyond it (a
    233 x 120 mm landscape waybill on a 110 x 220 mm envelope loses its receiver) and offers no
    custom size: the job option is the one way the template's paper reaches the queue. `extra` holds
    further job options, "name=value" each. The job is titled `title`, else by the document's file
    name: the queue lists it so, and a PDF printer names its file by it."""
    library = load_cups()
    with tempfile.TemporaryDirectory(prefix="quorvella-print-") as folder:
        pdf = os.path.join(folder, os.path.splitext(os.path.basename(document))[0] + ".pdf")
        loaded.storeToURL(uno.systemPathToFileUrl(pdf), properties(FilterName="writer_pdf_Export"))
        options = ctypes.POINTER(CupsOption)()
        count = 0
        if media:
            count = library.cupsAddOption(b"media", media.encode(), count, ctypes.byref(options))
        for option in extra:
            name, _, value = option.partition("=")
            count = library.cupsAddOption(name.encode(), value.encode(), count, ctypes.byref(options))
        try:
            job = library.cupsPrintFile(printer.encode(), os.fsencode(pdf),
                                        (title or os.path.basename(document)).encode(), count, options)
        finally:
            library.cupsFreeOptions(count, options)
        if job == 0:
            said = (library.cupsLastErrorString() or b"").decode("utf-8", "replace").strip()
            raise RuntimeError("打印队列 %s 没有接收打印任务：%s" % (printer, said) if said else
                               "打印队列 %s 没有接收打印任务" % printer)


def describe(error):
    text = getattr(error, "Message", None) or str(error)
    return text.strip() or type(error).__name__


def main(engine):
    try:
        for line in sys.stdin:
            if not line.strip():
                continue
            try:
                engine.run(json.loads(line))
                answer = {"ok": True}
            except Exception as error:
                answer = {"ok": False, "error": describe(error)}
                # A LibreOffice that failed may be half gone: the next request finds out and
                # starts a new one.
            answer["pid"] = engine.pid()
            sys.stdout.write(json.dumps(answer, ensure_ascii=False) + "\n")
            sys.stdout.flush()
    finally:
        engine.stop()


if __name__ == "__main__":
    main(engine)
