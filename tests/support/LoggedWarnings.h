// The warnings the program logs while a test looks, from whichever thread logs them.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <mutex>

namespace testsupport {

// Keeps the warnings logged while one lives (the serving thread of a sandbox logs its own); the
// handler before it is put back at its end.
class LoggedWarnings {
public:
    LoggedWarnings()
    {
        {
            const std::lock_guard lock(mutex());
            kept().clear();
        }
        m_before = qInstallMessageHandler(keep);
    }
    ~LoggedWarnings() { qInstallMessageHandler(m_before); }
    LoggedWarnings(const LoggedWarnings&) = delete;
    LoggedWarnings& operator=(const LoggedWarnings&) = delete;

    static QStringList warnings()
    {
        const std::lock_guard lock(mutex());
        return kept();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex held;
        return held;
    }
    static QStringList& kept()
    {
        static QStringList warnings;
        return warnings;
    }
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtWarningMsg)
            return;
        const std::lock_guard lock(mutex());
        kept() << message;
    }
    QtMessageHandler m_before = nullptr;
};

} // namespace testsupport
