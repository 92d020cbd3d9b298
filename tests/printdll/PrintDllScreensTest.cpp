// Pictures of the print library's preview window and settings dialog, with what each must show.
#include "printdll/CPrintFrame.h"
#include "printdll/PrintSettingsDialog.h"
#include "printdll/QuillonFixture.h"
#include "printdll/QuillonTable.h"

#include "support/AppFixture.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace quillon;

// Opens the preview on a 30-record table and saves its picture, then clicks the settings button
// and pictures the dialog from inside the script's modal callback, which answers Rejected.
class PrintDllScreensTest : public quillontest::QuillonFixture { };

TEST_F(PrintDllScreensTest, PreviewWindowAndSettingsDialog)
{
    quillontest::sendTable(
        30, [] { ClearPrintData(); }, [](int n) { SetPrintDataWidth(n); }, [](const char* t) { AddPrintData(t); });
    ASSERT_EQ(ShowPrint(quillontest::tableTitle()), 1);
    auto* frame = qobject_cast<CPrintFrame*>(previews().value(0));
    ASSERT_NE(frame, nullptr);
    testsupport::saveScreen(frame, "CPrintFrame");

    bool shown = false;
    dialogs.modal = [&](QDialog& d) {
        d.show();
        testsupport::saveScreen(&d, "PrintSettingsDialog");
        shown = true;
        return int(QDialog::Rejected);
    };
    // The callback runs before click returns, so shown tells whether a dialog came up; without
    // that check a dead button would go unnoticed.
    frame->settingsButton->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs.messages.empty());
}
