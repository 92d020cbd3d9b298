// The program's set-up: Chinese dates, numbers and buttons, Enter pressing the focused button, modal seam.
#include "platform/ui/ApplicationSetup.h"
#include "platform/ui/Dialogs.h"
#include "support/AppFixture.h"
#include "support/DialogScript.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// The test programs call ui::prepareApplication as the program does, whatever the machine's locale.

namespace {

// "是(&Y)" as the button shows it: 是.
QString withoutMnemonic(QString text)
{
    // The first alternative removes a bracketed mnemonic whole, the second a bare ampersand:
    // "是(&Y)" becomes 是 and "&Yes" becomes "Yes". The pattern is static, so it is compiled only
    // once.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&"));
    return text.remove(mnemonic);
}

TEST(ChineseEverywhere, DatesAndNumbersAreChinese)
{
    // A default-constructed QLocale takes the application's default locale, so this shows what the
    // set-up chose and not what the machine uses.
    const QLocale locale;
    EXPECT_EQ(locale.name(), QStringLiteral("zh_CN"));
    // Only the start is compared, because the long format may go on with the weekday.
    EXPECT_TRUE(locale.toString(QDate(2026, 12, 12), QLocale::LongFormat).startsWith(QStringLiteral("2026年12月12日")));
    EXPECT_EQ(locale.dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    EXPECT_EQ(locale.monthName(3), QStringLiteral("三月"));
}

// The texts come from the loaded translation, not from the test. Mnemonics are stripped first,
// since they are no part of the wording.
TEST(ChineseEverywhere, StandardButtonsAreChinese)
{
    const struct {
        QDialogButtonBox::StandardButton button;
        QString text;
    } cases[] = {
        { QDialogButtonBox::Ok, QStringLiteral("确定") },
        { QDialogButtonBox::Cancel, QStringLiteral("取消") },
        { QDialogButtonBox::Yes, QStringLiteral("是") },
        { QDialogButtonBox::No, QStringLiteral("否") },
    };
    QDialogButtonBox box;
    for (const auto& c : cases)
        EXPECT_EQ(withoutMnemonic(box.addButton(c.button)->text()), c.text) << int(c.button);
}

// The file dialog's list (Qt's own dialog, as the seam shows it on a desktop without a native one)
// names its columns and a folder's type in Chinese. Qt's catalog lacks some of its words.
TEST(ChineseEverywhere, TheFileDialogsListIsChinese)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("订单")));
    QFileDialog dialog(nullptr, QStringLiteral("打开"), dir.path());
    // A native dialog would have none of the Qt widgets, nor the file model looked up next.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir.path());
    // QFileSystemModel reads folders in the background, so its rows appear some time after index()
    // asks for them. The temporary folder holds just the one subfolder, hence one row; the wait
    // gives up after ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 1; }, 10000));
    QStringList headers;
    for (int column = 0; column < model->columnCount(root); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
        (QStringList {
            QStringLiteral("名称"), QStringLiteral("体积"), QStringLiteral("类型"), QStringLiteral("修改日期") }));
    // Column 2 is the type column, third in the headers above.
    EXPECT_EQ(model->index(0, 2, root).data().toString(), QStringLiteral("文件夹"));
    // A temporary folder lists no drives, so this word is looked up in the catalog directly.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Drive"), QStringLiteral("驱动器"));
}

// One key press on the focused button, and the number of clicks it must cause.
struct EnterCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    bool enabled;
    int clicks;
};

// A window that is no dialog, as most windows of the program are.
class EnterKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window owns the layout and both child widgets, so they go with it when the fixture
        // is destroyed.
        auto* layout = new QVBoxLayout(&window);
        box = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("登录系统"), &window);
        layout->addWidget(box);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        window.activateWindow();
        // Keyboard focus is real only in an active window, and the message test expects this
        // window as its owner. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
    {
        // Built by hand so that the auto-repeat flag can be set. sendEvent delivers it at once and
        // through the application's event filters, so the click count can be read straight after.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(target, &event);
    }

    QWidget window;
    QLineEdit* box = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;
};

// Return and keypad Enter each click once. A held key must not click again and again, so
// auto-repeated presses count for nothing, nor do presses with Ctrl, other keys or a disabled
// button.
TEST_F(EnterKeyTest, EnterPressesTheFocusedPushButton)
{
    const EnterCase cases[] = {
        { "Return", Qt::Key_Return, Qt::NoModifier, false, true, 1 },
        { "keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, true, 1 },
        { "held down", Qt::Key_Return, Qt::NoModifier, true, true, 0 },
        { "with Ctrl", Qt::Key_Return, Qt::ControlModifier, false, true, 0 },
        { "disabled button", Qt::Key_Return, Qt::NoModifier, false, false, 0 },
        { "another key", Qt::Key_A, Qt::NoModifier, false, true, 0 },
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        // Set for each case, since the disabled case would otherwise carry over to the one after
        // it. It comes before setFocus because a disabled widget takes no focus.
        button->setEnabled(c.enabled);
        button->setFocus();
        press(button, c.key, c.modifiers, c.autoRepeat);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(EnterKeyTest, EnterElsewhereLeavesTheButtonAlone)
{
    box->setFocus();
    // Makes sure the press really starts from the edit box, with the button out of focus.
    ASSERT_TRUE(box->hasFocus());
    press(box, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EnterKeyTest, AMessageWithoutParentBelongsToTheActiveWindowAndSpeaksChinese)
{
    QWidget* owner = nullptr;
    QStringList buttons;
    // ui::message blocks until the box is closed, so the timer is set beforehand; it fires inside
    // the box's own event loop, reads what is needed and clicks Cancel to let the call return.
    QTimer::singleShot(0, [&] {
        auto* shownBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(shownBox, nullptr);
        owner = shownBox->parentWidget();
        testsupport::saveScreen(shownBox, QStringLiteral("MessageBox_OkCancel"));
        for (QAbstractButton* b : shownBox->buttons())
            buttons << withoutMnemonic(b->text());
        shownBox->button(QMessageBox::Cancel)->click();
    });

    const ui::Answer answer = ui::message(
        QStringLiteral("确认要删除吗？"), QStringLiteral("警告"), ui::Icon::Question, ui::Buttons::OkCancel);

    EXPECT_EQ(answer, ui::Answer::Cancel);
    EXPECT_EQ(owner, &window);
    // The order of the buttons depends on the platform, so both lists are sorted before they are
    // compared.
    buttons.sort();
    QStringList expected { QStringLiteral("确定"), QStringLiteral("取消") };
    expected.sort();
    EXPECT_EQ(buttons, expected);
}

// A short message keeps its box wide enough for the title bar to show the whole title, which the
// window manager writes with the program's name after it, or the program's name alone.
TEST_F(EnterKeyTest, AShortMessageBoxIsWideEnoughForItsWholeTitle)
{
    // The display name belongs to the whole application, so it is kept here and put back at the
    // end for the tests that follow.
    const QString program = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvella"));
    // With a title, the bar shows title, dash and program name; with an empty one, the program
    // name alone.
    const struct {
        QString title;
        QString shown;
    } cases[] = {
        { QStringLiteral("系统提示"), QStringLiteral("系统提示 \u2014 Quorvella") },
        { QString(), QStringLiteral("Quorvella") },
        { QStringLiteral("操作结果提示"), QStringLiteral("操作结果提示 \u2014 Quorvella") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        int width = 0;
        int needed = 0;
        QTimer::singleShot(0, [&] {
            auto* shownBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(shownBox, nullptr);
            QFont bold = shownBox->font();
            bold.setBold(true);
            // The title in bold, the icon and three buttons of the bar.
            needed = QFontMetrics(bold).horizontalAdvance(c.shown) + 100;
            // Measured while the box is open, before the click below ends it.
            width = shownBox->width();
            shownBox->button(QMessageBox::Ok)->click();
        });
        // The text is only two characters long, so it cannot make the box wide enough by itself;
        // the width has to come from the title.
        ui::message(QStringLiteral("完毕"), c.title, ui::Icon::Information, ui::Buttons::Ok);
        EXPECT_GE(width, needed);
    }
    QApplication::setApplicationDisplayName(program);
}

TEST(ModalDialogSeam, AScriptedModalDialogIsHandedToTheScriptInsteadOfShown)
{
    // The script takes over ui::execModal while it exists, so it has to be created before the
    // call.
    testsupport::DialogScript script;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("数据选择"));
    QStringList seen;
    script.modal = [&](QDialog& d) {
        seen << d.objectName();
        // The dialog arrives unshown; a script that needs visible widgets must show it itself.
        EXPECT_FALSE(d.isVisible());
        return int(QDialog::Accepted);
    };
    // The script's return value becomes the result of execModal, and Accepted differs from the 0
    // of a dialog that was never run.
    EXPECT_EQ(ui::execModal(dialog), int(QDialog::Accepted));
    EXPECT_EQ(seen, QStringList { QStringLiteral("数据选择") });
}

} // namespace
