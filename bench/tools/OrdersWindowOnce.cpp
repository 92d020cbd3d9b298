// A million orders imported the way the shop imports them, in one process from the program's start:
// the login window (admin, as the first start leaves it), the main menu, 客户订单登记, "打开Excel文件"
// with the workbook chosen, "读取全部数据" from row 2 with the window's column letters, the list of
// every order the window shows after it, "打开Excel文件" again on the same file, as a shop that
// goes on reading does, and 返回. Every window and dialog is the program's own: the file dialog is
// Qt's own, answered as a shop answers it, the file's path typed into its name field and Enter
// pressed (Qt's test key events, sent to the dialog inside this process); a message box is answered
// with its default button. On an X display with a window manager (QT_QPA_PLATFORM=xcb), the
// windows are real windows of that display.
//
//   orders_window_once prepare HOME             makes the data folder HOME as the first start does,
//                                               with the start's version check switched off (no
//                                               benchmark reaches out to the maker's site)
//   orders_window_once import HOME FILE SHEET   the run above on the data folder HOME
//
// The import prints: the seconds of the import with its list, the orders the list shows, the peak
// resident memory in MiB by then, the seconds of the second opening, the peak after it, and where
// the memory went on the way: what was resident with the windows open before the file was, and the
// peak once the file was opened; then what is resident once the window has closed (the main menu
// still open), the file dialogs answered, and 1 when the windows were on an X display (0 offscreen).

#include "ResidentMemory.h"
#include "orders/Frm_khgl.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Settings.h"
#include "platform/ui/RecordList.h"
#include "shell/Application.h"
#include "shell/Frm_NewMain.h"
#include "shell/Frm_login.h"
#include "shell/MenuActions.h"
#include "shell/RunningProgram.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

using benchmemory::residentMiB;

double peakResidentMiB() { return residentMiB("VmHWM"); }

// Qt's offscreen screen is 800 x 600 unless told otherwise, and on a screen that small the login
// window waits behind the small-screen notice: a desktop's screen instead, unless the caller named
// a platform.
void useDesktopScreen(const QString& home)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QString screen = home + QStringLiteral("/screen.json");
    QFile file(screen);
    if (file.open(QIODevice::WriteOnly))
        file.write(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]})");
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen));
}

int prepare()
{
    shell::registerAllSchemas();
    platform::Session session;
    shell::openAppConnection(session);
    db::replaceSetting(session.database(), db::SettingsTable::Basic_beiyong, QStringLiteral("97"), QStringLiteral("0"));
    return 0;
}

// The shop at the screen while the windows run: looks at the modal dialog in front every 50 ms and
// answers it. Qt's file dialog gets the next queued path typed into its name field, then Enter
// (again, should the name's completion have taken the first); a message box gets its default
// button, its text written to the standard error. A file dialog with no path queued is cancelled.
class ShopAtTheScreen {
public:
    ShopAtTheScreen()
    {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }

    void chooseFile(const QString& path) { paths_.push_back(path); }
    int fileDialogsAnswered() const { return answered_; }

private:
    void look()
    {
        QWidget* front = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(front); box && box->isVisible()) {
            std::fprintf(stderr, "message: %s\n", qPrintable(box->text()));
            QAbstractButton* button = box->defaultButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button)
                button->click();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(front);
        if (!dialog || !dialog->isVisible())
            return;
        if (dialog == typedInto_) {
            // Typed already: Enter once more while the dialog stays (the completion took the first),
            // for a second at most; a dialog that takes none is cancelled.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name && ++returns_ < 20) {
                QTest::keyClick(name, Qt::Key_Return);
                return;
            }
            std::fprintf(stderr, "the file dialog took no name: %s\n", qPrintable(name ? name->text() : QString()));
            dialog->reject();
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (paths_.empty() || !name) {
            std::fprintf(stderr, "a file dialog with nothing to type into it\n");
            dialog->reject();
            return;
        }
        // The shop types into the dialog once it is in front with the name field's caret: before
        // that, the dialog's own selection writes over what is typed.
        if (!name->hasFocus()) {
            dialog->activateWindow();
            name->setFocus();
            return;
        }
        typedInto_ = dialog;
        returns_ = 0;
        QTest::keyClicks(name, paths_.front());
        paths_.pop_front();
        QTest::keyClick(name, Qt::Key_Return);
        ++answered_;
    }

    QTimer timer_;
    std::deque<QString> paths_;
    QPointer<QFileDialog> typedInto_;
    int answered_ = 0;
    int returns_ = 0;
};

// The shown top-level window of the type, as the shop finds it on the screen.
template <typename Window> Window* opened()
{
    QCoreApplication::processEvents();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    }
    throw std::runtime_error(std::string("no window ") + Window::staticMetaObject.className());
}

int import(const QString& file, const QString& sheet)
{
    ShopAtTheScreen shop;
    shell::RunningProgram program;
    if (!shell::showLoginWindow(program))
        throw std::runtime_error("the start-up failed");
    auto* login = opened<shell::Frm_login>();
    login->Combo1->setCurrentIndex(login->Combo1->findText(QStringLiteral("admin")));
    login->XPBut_XTDengLu->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* menu = opened<shell::Frm_NewMain>();
    // The tile's own action, as a click on 客户订单登记 runs it.
    shell::openOrdersWindow(menu, program);
    auto* window = opened<orders::Frm_khgl>();

    const double windowsResident = residentMiB("VmRSS");

    QElapsedTimer timer;
    timer.start();
    window->XPFrame10->Text_sheet->setText(sheet);
    shop.chooseFile(file);
    window->XPFrame10->But读取Excel->click();
    if (!window->holdsWorkbook())
        throw std::runtime_error("the workbook was not opened");
    const double openedPeak = peakResidentMiB();
    window->XPFrame10->setStartRow(2);
    window->XPFrame10->XPBut读取全部->click();
    QCoreApplication::processEvents();
    const double importSeconds = double(timer.nsecsElapsed()) / 1e9;
    const int listed = int(window->ListView1->records()->rowCount());
    const double importPeak = peakResidentMiB();

    timer.start();
    shop.chooseFile(file);
    window->XPFrame10->But读取Excel->click();
    QCoreApplication::processEvents();
    if (!window->holdsWorkbook())
        throw std::runtime_error("the workbook was not opened again");
    const double reopenSeconds = double(timer.nsecsElapsed()) / 1e9;
    const double reopenPeak = peakResidentMiB();

    // 返回: the window closes and goes; what it held goes back once it has (a moment's events).
    const QPointer<orders::Frm_khgl> closing = window;
    window->Command4->click();
    QElapsedTimer closed;
    closed.start();
    while (closed.elapsed() < 1000) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (closing)
        throw std::runtime_error("the window did not close");
    const bool onDisplay = QGuiApplication::platformName() == QLatin1String("xcb");
    std::printf("%.6f %d %.1f %.6f %.1f %.1f %.1f %.1f %d %d\n", importSeconds, listed, importPeak, reopenSeconds,
        reopenPeak, windowsResident, openedPeak, residentMiB("VmRSS"), shop.fileDialogsAnswered(), onDisplay ? 1 : 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool prepareOnly = argc == 3 && std::strcmp(argv[1], "prepare") == 0;
    if (!prepareOnly && !(argc == 5 && std::strcmp(argv[1], "import") == 0)) {
        std::fprintf(stderr, "usage: orders_window_once prepare HOME | import HOME FILE SHEET\n");
        return 2;
    }
    qputenv("QUORVELLA_HOME", argv[2]);
    useDesktopScreen(QString::fromLocal8Bit(argv[2]));
    // The program's own start: the heap set up, the key stretched while Qt starts (nothing to
    // stretch before the data folder is prepared), the application prepared.
    const std::unique_ptr<QApplication> app = shell::startApplication(argc, argv);
    try {
        return prepareOnly ? prepare() : import(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
