// One password check, at the program's own work factor: hashing a new password, and the login's
// check of a typed password against the user table for a user with the right and a wrong password,
// a user whose password is Null and a user who does not exist. The work factor is chosen so that
// a check takes about 0.1-0.3 s; the four login cases should take the same time, so the time of a
// refusal tells nothing about the user or the text typed.

#include "BenchDataFolder.h"
#include "platform/accounts/PasswordHash.h"
#include "platform/accounts/UserTable.h"
#include "platform/db/Database.h"
#include "shell/LoginService.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_PasswordHash(benchmark::State& state)
{
    accounts::setWorkFactor(accounts::ProductionWorkFactor);
    for (auto _ : state)
        benchmark::DoNotOptimize(accounts::StoredPassword::hash(QStringLiteral("Abc1-口令")));
}
BENCHMARK(BM_PasswordHash)->Unit(benchmark::kMillisecond)->Iterations(10);

// A data folder holding "zhang" (password "Abc1-口令") and "li" (Null password) besides admin.
QTemporaryDir& usersFolder()
{
    static QTemporaryDir folder;
    static const bool made = [] {
        db::Database& database = benchdata::useDataFolder(folder);
        accounts::insertUser(database, QStringLiteral("1"), QStringLiteral("zhang"),
            accounts::StoredPassword::hash(QStringLiteral("Abc1-口令")), QStringLiteral("普通用户"));
        db::exec(database, QStringLiteral("INSERT INTO 用户管理 VALUES ('2', 'li', NULL, '普通用户')"));
        return true;
    }();
    (void)made;
    return folder;
}

void BM_LoginCheck(benchmark::State& state, const char* name, const char* typed, shell::LoginOutcome expected)
{
    accounts::setWorkFactor(accounts::ProductionWorkFactor);
    db::Database& database = benchdata::useDataFolder(usersFolder());
    const QString user = QString::fromUtf8(name);
    const QString password = QString::fromUtf8(typed);
    for (auto _ : state) {
        if (shell::checkLogin(database, user, password).outcome != expected) {
            state.SkipWithError("the login's outcome is not the expected one");
            return;
        }
    }
}
BENCHMARK_CAPTURE(BM_LoginCheck, right_password, "zhang", "Abc1-口令", shell::LoginOutcome::Success)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_LoginCheck, wrong_password, "zhang", "abc1", shell::LoginOutcome::WrongPassword)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_LoginCheck, null_password, "li", "", shell::LoginOutcome::WrongPassword)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_LoginCheck, missing_user, "nobody", "Abc1-口令", shell::LoginOutcome::UnknownUser)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
