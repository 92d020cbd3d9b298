// The print library's settings dialog: start values, fields refused out of range, grid, colours and fonts.
#include "printdll/PrintSettingsDialog.h"
#include "printdll/CPrintFrame.h"
#include "printdll/CPrintListView.h"
#include "printdll/QuillonFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

class PrintSettingsDialogTest : public quillontest::QuillonFixture {
protected:
    // Opens a preview titled `title` and runs its settings dialog through `work`, which returns
    // the dialog's answer.
    CPrintFrame* runSettings(const std::function<int(PrintSettingsDialog&)>& work, const char* title = "库存查询")
    {
        if (previews().isEmpty()) {
            EXPECT_EQ(ShowPrint(title), 1);
        }
        auto* frame = qobject_cast<CPrintFrame*>(previews().value(0));
        if (!frame)
            return nullptr;
        dialogs.modal = [&work](QDialog& d) { return work(dynamic_cast<PrintSettingsDialog&>(d)); };
        frame->settingsButton->click();
        dialogs.modal = nullptr;
        return frame;
    }
};

} // namespace

TEST_F(PrintSettingsDialogTest, AFreshPreviewShowsTheStartValues)
{
    QStringList shown;
    const CPrintFrame* frame = runSettings([&](PrintSettingsDialog& d) {
        shown << d.windowTitle() << d.leftMarginEdit->text() << d.topMarginEdit->text() << d.rightMarginEdit->text()
              << d.bottomMarginEdit->text() << d.lineSpacingList->currentText()
              << d.swatch->palette().color(QPalette::Window).name() << QString::number(d.gridCheck->isChecked())
              << QString::number(d.dateCheck->isChecked()) << d.indentEdit->text() << d.titleEdit->text();
        EXPECT_EQ(d.lineSpacingList->count(), 4);
        EXPECT_EQ(d.lineSpacingList->itemText(3), QStringLiteral("三倍间距"));
        EXPECT_FALSE(d.indentEdit->isReadOnly());
        return int(QDialog::Rejected);
    });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(shown,
        (QStringList { QStringLiteral("设置"), "100", "100", "100", "100", QStringLiteral("单倍间距"), "#ffffff", "1",
            "1", "5", QStringLiteral("库存查询") }));
}

// A margin outside 0 to 1000, or a field that is not a whole number, is refused: a message, the
// focus on the field, the dialog stays open; the fields before it are taken, those after it not.
TEST_F(PrintSettingsDialogTest, FieldsOutsideTheirRangeAreRefused)
{
    struct Case {
        const char* name;
        QLineEdit* PrintSettingsDialog::*field;
        const char* text;
        const char* message;
        int leftTaken; // the left margin after the refusal (typed 200; 100 when not taken)
        int bottomTaken; // the bottom margin after the refusal (typed 300)
    };
    const Case cases[] = {
        { "left margin 1500", &PrintSettingsDialog::leftMarginEdit, "1500", "请输入一个介于 0 和 1000 之间的整数。",
            100, 100 },
        { "right margin 1500", &PrintSettingsDialog::rightMarginEdit, "1500", "请输入一个介于 0 和 1000 之间的整数。",
            200, 100 },
        { "empty bottom margin", &PrintSettingsDialog::bottomMarginEdit, "", "请输入一个整数。", 200, 100 },
        { "empty indent", &PrintSettingsDialog::indentEdit, "", "请输入一个整数。", 100, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        PrintSettingsDialog dialog;
        dialog.setValues(PrintSettings {}, QStringLiteral("t"));
        dialog.show();
        dialog.leftMarginEdit->setText(QStringLiteral("200"));
        dialog.bottomMarginEdit->setText(QStringLiteral("300"));
        (dialog.*c.field)->setText(QString::fromUtf8(c.text));
        dialog.okButton->click();
        EXPECT_NE(dialog.result(), int(QDialog::Accepted));
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(dialog.focusWidget(), dialog.*c.field);
        EXPECT_EQ(dialog.settings().leftMargin, c.leftTaken);
        EXPECT_EQ(dialog.settings().bottomMargin, c.bottomTaken);
    }
    // 0 and 1000 are in range.
    PrintSettingsDialog dialog;
    dialog.show();
    dialog.leftMarginEdit->setText(QStringLiteral("0"));
    dialog.rightMarginEdit->setText(QStringLiteral("1000"));
    dialogs.messages.clear();
    dialog.okButton->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialog.settings().leftMargin, 0);
    EXPECT_EQ(dialog.settings().rightMargin, 1000);
}

// "绘制网格" sets the indent to 0 either way and makes the box read-only while the grid is off; a
// dialog opened with the grid off keeps the box editable until the check box is clicked.
TEST_F(PrintSettingsDialogTest, TheGridCheckBoxGovernsTheIndent)
{
    PrintSettingsDialog dialog;
    dialog.show();
    dialog.indentEdit->setText(QStringLiteral("7"));
    dialog.gridCheck->click();
    EXPECT_FALSE(dialog.gridCheck->isChecked());
    EXPECT_EQ(dialog.indentEdit->text(), QStringLiteral("0"));
    EXPECT_TRUE(dialog.indentEdit->isReadOnly());
    dialog.gridCheck->click();
    EXPECT_TRUE(dialog.gridCheck->isChecked());
    EXPECT_EQ(dialog.indentEdit->text(), QStringLiteral("0"));
    EXPECT_FALSE(dialog.indentEdit->isReadOnly());

    PrintSettings gridOff;
    gridOff.drawGrid = false;
    PrintSettingsDialog second;
    second.setValues(gridOff, {});
    second.show();
    EXPECT_FALSE(second.indentEdit->isReadOnly());
    EXPECT_EQ(second.indentEdit->text(), QStringLiteral("5"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The colour dialog starts from black; the swatch shows the choice at once; Cancel takes nothing
// back, OK takes it.
TEST_F(PrintSettingsDialogTest, BackgroundColourIsTakenOnlyOnOk)
{
    struct Case {
        const char* name;
        int answer;
        QColor afterwards;
    };
    for (const Case& c : { Case { "cancel", int(QDialog::Rejected), Qt::white },
             Case { "ok", int(QDialog::Accepted), QColor(255, 255, 224) } }) {
        SCOPED_TRACE(c.name);
        dialogs.colorStarts.clear();
        const CPrintFrame* frame = runSettings([&](PrintSettingsDialog& d) {
            dialogs.color(QColor(255, 255, 224));
            d.changeColorButton->click();
            EXPECT_EQ(d.swatch->palette().color(QPalette::Window), QColor(255, 255, 224));
            if (c.answer == QDialog::Accepted)
                d.accept();
            else
                d.reject();
            return d.result();
        });
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(dialogs.colorStarts, std::vector<QColor> { QColor(Qt::black) });
        EXPECT_EQ(frame->view->settings.backColor, c.afterwards);
        closePreviews();
    }
}

// The font dialog opens on the list's font; the text colour is asked right after it, starting
// from the current one. A cancelled colour keeps the old colour but takes the font.
TEST_F(PrintSettingsDialogTest, FontAndTextColour)
{
    PrintSettingsDialog dialog;
    dialog.setValues(PrintSettings {}, {});
    QFont chosen(QStringLiteral("Noto Sans CJK SC"));
    chosen.setPointSize(15); // 20 pixels at 96 dots an inch
    chosen.setUnderline(true);
    chosen.setBold(true);
    dialogs.font(chosen);
    dialogs.color(QColor(Qt::blue));
    dialog.fontButton->click();
    EXPECT_EQ(dialogs.colorStarts, std::vector<QColor> { QColor(Qt::black) });
    ListFont expected { QStringLiteral("Noto Sans CJK SC"), -20, 700, false, true, false };
    EXPECT_EQ(dialog.settings().logFont, expected);
    EXPECT_EQ(dialog.settings().textColor, QColor(Qt::blue));

    dialogs.font(QFont(QStringLiteral("Noto Serif CJK SC")));
    dialog.fontButton->click(); // the colour dialog is cancelled
    EXPECT_EQ(dialog.settings().logFont.face, QStringLiteral("Noto Serif CJK SC"));
    EXPECT_EQ(dialog.settings().textColor, QColor(Qt::blue));

    dialog.fontButton->click(); // the font dialog is cancelled: no colour dialog
    EXPECT_EQ(dialogs.colorStarts.size(), 2u);
}
