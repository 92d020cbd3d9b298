// The fixture every database test stands on: a fresh data folder, database, globals and scripts.
#pragma once

#include "platform/db/Session.h"
#include "platform/select/Pick.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Progress.h"
#include "shell/RunningProgram.h"
#include "support/DesktopScript.h"
#include "support/DialogScript.h"
#include "support/PickScript.h"
#include "support/ProgressScript.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace selection {
// Shows a pick's answer in a failed assertion.
inline void PrintTo(const PickAnswer& answer, std::ostream* out)
{
    *out << '{';
    for (const QString* result :
        { &answer.result1, &answer.result2, &answer.result3, &answer.result4, &answer.result5 })
        *out << '"' << result->toStdString() << "\" ";
    *out << '}';
}
} // namespace selection

namespace testsupport {

// A fresh data folder ($QUORVELLA_HOME) with a fresh encrypted database opened as the connection of
// a fresh session (session()) that the fixture owns, every table created and seeded, and a dialog script, a pick script
// and a desktop script installed (no message box or selection dialog opens, nothing reaches the desktop), and a
// progress script (no progress dialog opens; long work still runs as in the program). No printer is installed: a test
// that prints installs the PDF stand-in (report::PdfPrinterSource).
class AppFixture : public ::testing::Test {
public:
    // The database the fixture opened for this test (the session's connection): tests and the
    // helpers they call are handed it rather than reaching for the session.
    db::Database& db() const { return session().database(); }

protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return m_home->path(); }
    // The session the fixture opened: the windows a test makes are handed it.
    static platform::Session& session();

    std::unique_ptr<QTemporaryDir> m_home;
    // This test's program: its session, connection and start-up settings, made with the fixture and
    // gone with it, so nothing of one test's database reaches the next.
    shell::RunningProgram m_program;
    testsupport::DialogScript dialogs;
    testsupport::PickScript picks;
    testsupport::DesktopScript desktop;
    testsupport::ProgressScript progress;
};

// The program of the test running now: the AppFixture's own (its session and start-up settings),
// or, in a test without one, a program of its own that resetGlobals() makes fresh.
shell::RunningProgram& program();
// The session of the test running now: program().session.
platform::Session& session();

// Resets the running test's program (and so every setting the program shares) to its start value.
void resetGlobals();

// Installs a printer source with no printer at all, so nothing a test does reaches the system's
// printers; a test that prints installs the PDF stand-in over it.
void installNoPrinter();

// Saves a picture of a window as <build>/screens/<name>.png, for people to look at, and checks what
// the picture must show: every caption, box and button inside its window and clear of the others.
void saveScreen(class QWidget* window, const QString& name);

} // namespace testsupport
