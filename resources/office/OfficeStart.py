"""Starting LibreOffice without windows, for the two helpers that drive it: OfficeEngine.py (the
LibreOffice the program keeps running to print and convert) and CalculateWorkbook.py (a calculation
inside a sandbox, where this file is bound read-only beside it). Its arguments, the restart a first
start on a fresh profile asks for, the wait for its bridge, and the one preparation of a profile:
the settings both run with and the version recorded in it.

Only the standard library is loaded here: LibreOffice's bridge (python3-uno) is handed to connect()
by its caller, which loads it while LibreOffice starts.

The profile records the LibreOffice version that last ran in it (ooSetupLastVersion). LibreOffice
itself records it only when it shows a document window, which it never does here: without it every
start is taken for the first after an upgrade and runs the graphics self-test again, which costs
most of a start.
"""

import ctypes
import os
import re
import secrets
import signal
import stat
import subprocess
import time

PR_SET_PDEATHSIG = 1
# LibreOffice ends a first start on a fresh profile with this code, asking to be started again.
RESTART_CODE = 81
# How long LibreOffice is given to answer on its bridge, restarts included.
START_SECONDS = 120
VERSION_PATH = "/org.openoffice.Setup/Product"


class StartFailed(Exception):
    """LibreOffice ended before its bridge answered (code: its exit code), or never answered
    within START_SECONDS (code: None)."""

    def __init__(self, code):
        super().__init__(code)
        self.code = code


def die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def read_own_text(path):
    """The text of the file `path`, read only when it is a regular file: never through a link put at
    its name (another file of the account's would be read) nor from a pipe (the read would wait for
    good). Raises OSError otherwise, FileNotFoundError when there is none."""
    fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
    with os.fdopen(fd, "rb") as held:
        if not stat.S_ISREG(os.fstat(held.fileno()).st_mode):
            raise OSError("not a regular file: %s" % path)
        return held.read().decode("utf-8")


def write_beside(path, text):
    """Writes `text` as the file `path`, whole or not at all: a new file of the account's alone
    (0600), made under a name no one else holds and never through a link, moved over `path`, which
    replaces whatever stands there (a link included) instead of writing through it. A LibreOffice
    starting meanwhile reads the old file or the new. Raises OSError."""
    folder, name = os.path.split(path)
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC
    for _ in range(100):
        partial = os.path.join(folder, ".%s.%s.new" % (name, secrets.token_hex(6)))
        try:
            fd = os.open(partial, flags, 0o600)
            break
        except FileExistsError:
            continue
    else:
        raise FileExistsError("no free name beside %s" % path)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as out:
            out.write(text)
        os.replace(partial, path)
    except BaseException:
        try:
            os.unlink(partial)
        except OSError:
            pass
        raise


def installed_version(program):
    """The version LibreOffice gives itself ("7.4"), read from its installation; None when unknown.
    The file is megabytes long and read before LibreOffice is launched: the bytes are searched as
    they are, not decoded first."""
    root = os.path.dirname(os.path.dirname(os.path.realpath(program)))
    try:
        with open(os.path.join(root, "share", "registry", "main.xcd"), "rb") as xcd:
            text = xcd.read()
    except OSError:
        return None
    at = text.find(b'<prop oor:name="ooSetupVersion">')
    found = re.compile(rb'<prop oor:name="ooSetupVersion">\s*<value>([^<]+)</value>').match(text, at) if at >= 0 else None
    return found.group(1).decode("utf-8", "replace") if found else None


# The settings every LibreOffice of this program runs with, as (path, name, value): macro security
# "very high" with macros disabled, so no macro in a workbook or a template ever runs; Calc's links
# to other files and to the web never updated; OpenCL off (its first use compiles kernels for
# seconds, and a driver may crash under it). Printing needs none of them otherwise: a waybill
# template holds text and pictures, and is laid out and exported the same with them.
SETTINGS = (
    ("/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3"),
    ("/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "true"),
    ("/org.openoffice.Office.Calc/Content/Update", "Link", "1"),
    ("/org.openoffice.Office.Common/Misc", "UseOpenCL", "false"),
)

EMPTY_SETTINGS = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                  'xmlns:xs="http://www.w3.org/2001/XMLSchema" '
                  'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n</oor:items>\n')


def prepare_profile(program, profile):
    """Writes SETTINGS and the version of the LibreOffice `program` into the profile folder
    `profile` while LibreOffice is not running, over whatever values the profile holds for them
    (one copied from elsewhere, or changed by hand, never keeps its own); the rest of what
    LibreOffice stored there is kept. A profile not made yet gets a settings file holding these
    alone. Raises OSError when the file cannot be written."""
    user = os.path.join(profile, "user")
    os.makedirs(user, exist_ok=True)
    path = os.path.join(user, "registrymodifications.xcu")
    try:
        text = read_own_text(path)
    except (OSError, ValueError):
        text = ""
    if "</oor:items>" not in text:
        text = EMPTY_SETTINGS
    values = list(SETTINGS)
    version = installed_version(program)
    if version:
        values.append((VERSION_PATH, "ooSetupLastVersion", version))
    items = []
    for where, name, value in values:
        # Every value the profile holds for the setting goes; ours comes last, where it wins.
        text = re.sub(r'<item oor:path="%s"><prop oor:name="%s"[ >].*?</item>\n?' % (re.escape(where), re.escape(name)),
                      "", text, flags=re.DOTALL)
        items.append('<item oor:path="%s"><prop oor:name="%s" oor:op="fuse"><value>%s</value></prop></item>\n'
                     % (where, name, value))
    at = text.rindex("</oor:items>")
    changed = text[:at] + "".join(items) + text[at:]
    write_beside(path, changed)


# A font collection (.ttc) holds one face per region over the same glyphs: Noto CJK's holds ten
# (Japanese, Korean, simplified and traditional Chinese, Hong Kong, each again monospaced). At every
# start LibreOffice reads all the faces of a collection again for each face it is listed, which costs
# it a second and more with the CJK collections; the shop's Chinese text is set in their simplified-
# Chinese faces whichever face is asked for, as they carry every glyph. The fonts a LibreOffice of
# the program sees are therefore the system's, less the other faces of each collection that has a
# simplified-Chinese one (its family name ends in " SC" or " CN").
FONTS_FILE = "fonts.conf"
SIMPLIFIED_CHINESE = re.compile(r" (SC|CN)$")


class FontSet(ctypes.Structure):
    _fields_ = [("count", ctypes.c_int), ("size", ctypes.c_int), ("faces", ctypes.POINTER(ctypes.c_void_p))]


def system_fonts():
    """The system's font setting (the file fontconfig reads) and its faces as (file, index, family
    names); None when fontconfig cannot be loaded or has no setting."""
    try:
        fc = ctypes.CDLL("libfontconfig.so.1")
    except OSError:
        return None
    fc.FcConfigFilename.restype = ctypes.c_char_p
    fc.FcConfigFilename.argtypes = [ctypes.c_char_p]
    fc.FcInitLoadConfigAndFonts.restype = ctypes.c_void_p
    fc.FcConfigDestroy.argtypes = [ctypes.c_void_p]
    fc.FcPatternCreate.restype = ctypes.c_void_p
    fc.FcPatternDestroy.argtypes = [ctypes.c_void_p]
    fc.FcObjectSetBuild.restype = ctypes.c_void_p
    fc.FcObjectSetDestroy.argtypes = [ctypes.c_void_p]
    fc.FcFontList.restype = ctypes.POINTER(FontSet)
    fc.FcFontList.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    fc.FcFontSetDestroy.argtypes = [ctypes.POINTER(FontSet)]
    fc.FcPatternGetString.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_char_p)]
    fc.FcPatternGetInteger.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int)]
    setting = xml_text(fc.FcConfigFilename(None))
    if not setting or not os.path.isfile(setting):
        return None
    config = fc.FcInitLoadConfigAndFonts()
    if not config:
        return None
    pattern = fc.FcPatternCreate()
    wanted = fc.FcObjectSetBuild(b"file", b"index", b"family", None)
    listed = fc.FcFontList(config, pattern, wanted)
    faces = []
    try:
        for n in range(listed.contents.count if listed else 0):
            face = listed.contents.faces[n]
            text = ctypes.c_char_p()
            number = ctypes.c_int()
            # A face whose file name the setting cannot hold is never left out.
            if fc.FcPatternGetString(face, b"file", 0, ctypes.byref(text)) != 0:
                continue
            path = xml_text(text.value)
            if path is None:
                continue
            index = number.value if fc.FcPatternGetInteger(face, b"index", 0, ctypes.byref(number)) == 0 else 0
            families = []
            while fc.FcPatternGetString(face, b"family", len(families), ctypes.byref(text)) == 0:
                families.append(text.value.decode("utf-8", "replace"))
            faces.append((path, index, families))
    finally:
        if listed:
            fc.FcFontSetDestroy(listed)
        fc.FcObjectSetDestroy(wanted)
        fc.FcPatternDestroy(pattern)
        fc.FcConfigDestroy(config)
    return setting, faces


def xml_text(name):
    """The bytes `name` as text a fontconfig setting can hold (UTF-8, no control characters);
    None when they are none."""
    try:
        text = name.decode("utf-8") if name else None
    except UnicodeDecodeError:
        return None
    return text if text and not re.search(r"[\x00-\x1f\x7f]", text) else None


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def font_setting_text(system, faces):
    """The font setting of a LibreOffice of the program: the system's setting `system` read whole,
    then the faces of `faces` ((file, index, family names)) it leaves out."""
    collections = {}
    for path, index, families in faces:
        collections.setdefault(path, []).append(
            (index, any(SIMPLIFIED_CHINESE.search(family) for family in families)))
    left_out = []
    for path, collection in sorted(collections.items()):
        if any(simplified for _, simplified in collection):
            left_out.extend((path, index) for index, simplified in sorted(set(collection)) if not simplified)
    lines = ['<?xml version="1.0"?>', '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">', "<fontconfig>",
             "  <include>%s</include>" % escape(system)]
    if left_out:
        lines.append("  <selectfont><rejectfont>")
        lines.extend('    <pattern><patelt name="file"><string>%s</string></patelt>'
                     '<patelt name="index"><int>%d</int></patelt></pattern>' % (escape(path), index)
                     for path, index in left_out)
        lines.append("  </rejectfont></selectfont>")
    lines.append("</fontconfig>")
    return "\n".join(lines) + "\n"


def write_font_setting(path):
    """Writes the font setting of a LibreOffice of the program to `path` from the system's fonts as
    they are now, when it differs from what the file holds; False when there is none to write
    (fontconfig missing) or it cannot be written."""
    found = system_fonts()
    if found is None:
        return False
    text = font_setting_text(*found)
    try:
        if read_own_text(path) == text:
            return True
    except (OSError, ValueError):
        pass
    try:
        write_beside(path, text)
    except OSError:
        return False
    return True


def launch(program, profile_url, pipe, output=subprocess.DEVNULL, environment=None):
    """Starts LibreOffice in the profile at `profile_url` (a file URL), listening on the pipe `pipe`,
    killed when its parent dies; what it says goes to `output`. `environment` holds variables set
    for it beside the helper's own (FONTCONFIG_FILE: a font setting of write_font_setting's).

    Its search path is its own folder alone. On the system's, LibreOffice finds GnuPG and asks it
    about every document it opens (gpgconf three times, gpg and gpgsm: a quarter of a second before
    the first document is read), and the system's paper size through paperconf; none of it serves a
    document it prints, converts or calculates here (its pages carry their own size), and a program
    of that name anywhere on the user's path would run with the document open. A launcher script
    (where no soffice.bin could be found) is given the system's folders after its own, which its
    script needs to run, and never the user's path."""
    arguments = [program, "-env:UserInstallation=" + profile_url, "--headless", "--invisible",
                 "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                 "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe]
    variables = dict(os.environ, **(environment or {}))
    variables["PATH"] = os.path.dirname(program)
    if os.path.basename(program) != "soffice.bin":
        variables["PATH"] += ":/usr/bin:/bin"
    return subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=output,
                            stderr=subprocess.STDOUT if output is not subprocess.DEVNULL else subprocess.DEVNULL,
                            preexec_fn=die_with_parent, env=variables)


def connect(uno, process, relaunch, pipe):
    """Waits for the LibreOffice `process` to answer on its bridge, starting it again through
    `relaunch()` (which returns the new process) when it asks to be; returns the process that
    answered and its desktop. Raises StartFailed when it ends otherwise or does not answer in time."""
    from com.sun.star.connection import NoConnectException
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + START_SECONDS
    while True:
        code = process.poll()
        if code is not None:
            if code != RESTART_CODE or time.monotonic() > deadline:
                raise StartFailed(code)
            process = relaunch()
            continue
        try:
            context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
            return process, desktop
        except NoConnectException:
            if time.monotonic() > deadline:
                raise StartFailed(None)
            time.sleep(0.01)


def properties(uno, **values):
    result = []
    for name, value in values.items():
        p = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
        p.Name = name
        p.Value = value
        result.append(p)
    return tuple(result)
