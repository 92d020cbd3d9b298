// Today's date as the code under test read it, so a run across midnight still passes.
#pragma once

// Today's date as the code under test read it. A test does not read the clock apart from that
// code: it reads it just before and just after the step that does, and accepts either day, so a
// run across midnight still passes.

#include <QDate>
#include <functional>
#include <utility>

namespace testsupport {

struct DaysAround {
    QDate before;
    QDate after;

    // True when `check` holds for the day before or the day after the step.
    bool either(const std::function<bool(const QDate&)>& check) const { return check(before) || check(after); }
    // True when `check` holds for both days (something that must hold whichever day the step saw).
    bool both(const std::function<bool(const QDate&)>& check) const { return check(before) && check(after); }
};

// Runs `step` between two reads of today's date.
template <typename Step> DaysAround daysAround(Step&& step)
{
    DaysAround days;
    days.before = QDate::currentDate();
    std::forward<Step>(step)();
    days.after = QDate::currentDate();
    return days;
}

} // namespace testsupport
