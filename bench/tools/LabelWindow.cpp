// The start-up benchmark's yardstick: the least a Qt Widgets program does to put a window on the
// screen. It makes the application, shows one window holding one label (a Chinese caption, so the
// fonts are looked up as the login window's are) and ends once that window has been painted, as
// the program ends with --quit-after-login-shown. Nothing else: no database, no style, no
// pictures.
//
//   label_window

#include "shell/QuitAfterFirstPaint.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("欢迎使用，请登录"), &window));
    window.installEventFilter(new shell::QuitAfterFirstPaint(&window));
    window.show();
    return QApplication::exec();
}
