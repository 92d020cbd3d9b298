#pragma once

// What every run of the program's windows needs before the first window opens, in one place that
// the program and the test programs both call right after making the QApplication.

class QApplication;

namespace ui {

// Makes the application Chinese whatever the machine's locale: zh_CN becomes the default locale
// (dates, numbers, calendars) and Qt's own Chinese translations are loaded, so standard buttons
// (确定, 取消, 是, 否) and standard dialogs speak Chinese too. Then lets Enter press the push
// button that has the focus, in every window, as Windows does. Call once.
void prepareApplication(QApplication& app);

// Loads Qt's own Chinese translations into the application; false when they are not installed
// (Debian's qt6-translations-l10n), in which case standard buttons stay in English.
bool loadQtChineseTranslations(QApplication& app);

} // namespace ui
