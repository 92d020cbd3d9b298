// A host program for libquillon.so, loaded by name as the main program loads it.
//   quillon_host no-app             ShowPrint without a QApplication; prints its result
//   quillon_host print FILE RECORDS  prints a table through the preview's own print dialog, its
//                                    printer pointed at the PDF file FILE; prints "printed"

#include "printdll/QuillonTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

struct Library {
    std::int32_t (*clear)() = nullptr;
    std::int32_t (*width)(std::int32_t) = nullptr;
    std::int32_t (*add)(const char*) = nullptr;
    std::int32_t (*show)(const char*) = nullptr;
};

bool load(Library& lib)
{
    void* handle = dlopen("libquillon.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        return false;
    }
    lib.clear = reinterpret_cast<std::int32_t (*)()>(dlsym(handle, "ClearPrintData"));
    lib.width = reinterpret_cast<std::int32_t (*)(std::int32_t)>(dlsym(handle, "SetPrintDataWidth"));
    lib.add = reinterpret_cast<std::int32_t (*)(const char*)>(dlsym(handle, "AddPrintData"));
    lib.show = reinterpret_cast<std::int32_t (*)(const char*)>(dlsym(handle, "ShowPrint"));
    return lib.clear && lib.width && lib.add && lib.show;
}

void send(const Library& lib, int records)
{
    quillontest::sendTable(
        records, [&] { lib.clear(); }, [&](int n) { lib.width(n); }, [&](const char* t) { lib.add(t); });
}

QWidget* previewWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QStringLiteral("数据打印"))
            return w;
    }
    return nullptr;
}

// Points the print dialog at the PDF file, as a user picks "print to file" and types its name,
// and accepts it.
void answerPrintDialog(const QString& file, bool& answered)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QPrintDialog*>(w);
        if (!dialog || !dialog->isVisible())
            continue;
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!printers || !fileName) {
            std::fputs("the print dialog has no printer list or file name\n", stderr);
            dialog->reject();
            return;
        }
        // The file printer is the list's last entry.
        printers->setCurrentIndex(printers->count() - 1);
        fileName->setText(file);
        answered = true;
        dialog->accept();
        return;
    }
    QTimer::singleShot(20, [file, &answered] { answerPrintDialog(file, answered); });
}

int printToFile(int argc, char** argv)
{
    QApplication app(argc, argv);
    Library lib;
    if (argc < 4 || !load(lib))
        return 2;
    send(lib, std::atoi(argv[3]));
    if (lib.show(quillontest::tableTitle()) != 1)
        return 3;
    QWidget* window = previewWindow();
    if (!window)
        return 4;
    QPushButton* print = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("打印..."))
            print = b;
    }
    if (!print)
        return 5;
    bool answered = false;
    const QString file = QString::fromLocal8Bit(argv[2]);
    QTimer::singleShot(0, [file, &answered] { answerPrintDialog(file, answered); });
    print->click();
    window->close();
    if (!answered)
        return 6;
    std::puts("printed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "no-app") == 0) {
        Library lib;
        if (!load(lib))
            return 2;
        send(lib, 3);
        std::printf("ShowPrint %d\n", lib.show(quillontest::tableTitle()));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "print") == 0)
        return printToFile(argc, argv);
    std::fputs("usage: quillon_host no-app | print FILE RECORDS\n", stderr);
    return 1;
}
