#include "platform/ui/ApplicationSetup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include <utility>

namespace ui {

namespace {

    // Qt presses a focused push button with Enter only inside dialogs; windows of this program
    // that are not dialogs expect it too (Enter on the login button logs in).
    class EnterPressesFocusedButton : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
                return false;
            if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
                return false;
            auto* button = qobject_cast<QPushButton*>(watched);
            if (!button || !button->isEnabled() || !button->hasFocus())
                return false;
            // Holding the key down presses the button once.
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
    };

    // The words of Qt's file lists that its Chinese catalog (6.4) lacks: a folder's type showed as
    // "Folder" in the file dialog. Asked before the catalog; every other text is left to it.
    class FileListWords : public QTranslator {
    public:
        using QTranslator::QTranslator;

        QString translate(const char* context, const char* source, const char*, int) const override
        {
            if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
                return {};
            static const std::pair<const char*, const char16_t*> words[] = { { "Drive", u"驱动器" },
                { "Folder", u"文件夹" }, { "Shortcut", u"快捷方式" }, { "Unknown", u"未知" } };
            for (const auto& [english, chinese] : words) {
                if (qstrcmp(source, english) == 0)
                    return QString::fromUtf16(chinese);
            }
            return {};
        }
        bool isEmpty() const override { return false; }
    };

} // namespace

bool loadQtChineseTranslations(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator) && QApplication::installTranslator(new FileListWords(&app));
}

void prepareApplication(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    loadQtChineseTranslations(app);
    app.installEventFilter(new EnterPressesFocusedButton(&app));
}

} // namespace ui
