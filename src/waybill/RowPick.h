#pragma once

// How the waybill window lets the operator choose a row for a picker: the statement and prompt
// go to the selection dialog, and the chosen row's first five texts come back; nothing when the
// operator chose nothing (or a row whose first text is empty).
//
// Tests install a RowPickScript, which records each request and answers it instead.

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace waybill {

std::optional<QStringList> pickRow(const QString& sql, const QString& title, QWidget* parent);

class RowPickScript {
public:
    RowPickScript();
    ~RowPickScript();
    RowPickScript(const RowPickScript&) = delete;
    RowPickScript& operator=(const RowPickScript&) = delete;

    // Answers the next pick with these texts; an unqueued pick chooses nothing.
    void choose(const QStringList& texts) { answers.push_back(texts); }
    void cancel() { answers.push_back({}); }

    struct Request {
        QString sql;
        QString title;
    };
    std::vector<Request> requests;
    std::deque<QStringList> answers;
};

} // namespace waybill
