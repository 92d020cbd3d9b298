// A handler's failure shown to the operator: one message naming source and description, refusals as such.
#include "platform/ui/HandlerFailure.h"
#include "platform/ErrorText.h"
#include "platform/FolderFiles.h"
#include "platform/db/DbError.h"
#include "platform/office/Workbook.h"
#include "support/AppFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A typed error of a subsystem that names its own source, as the import errors do.
class ImportLikeError : public platform::SourcedError {
public:
    // The source given here has to come back from errorText unchanged, in place of the fallback
    // name that a plain std::runtime_error gets.
    ImportLikeError()
        : SourcedError(QStringLiteral("Excel"), QStringLiteral("起始行不是数字"))
    {
    }
};

// The error is thrown by raise, not stored, so expectText meets it as a handler would: through a
// std::exception reference, with its real type still behind it. The narrow strings hold UTF-8 and
// are decoded with fromUtf8 before comparing.
struct SourceCase {
    const char* name;
    std::function<void()> raise;
    const char* source;
    const char* description;
};

// FAIL returns from this function only, so a case that throws nothing is reported and the caller's
// loop goes on to the next one.
void expectText(const SourceCase& c)
{
    SCOPED_TRACE(c.name);
    try {
        c.raise();
        FAIL() << "nothing thrown";
    } catch (const std::exception& error) {
        const platform::ErrorText text = platform::errorText(error);
        EXPECT_EQ(text.source, QString::fromUtf8(c.source));
        EXPECT_EQ(text.description, QString::fromUtf8(c.description));
        // The label stands between source and description with no separator added, since it ends
        // in its own full-width colon: the workbook case gives "ExcelForm_Load：不是工作簿".
        EXPECT_EQ(platform::labelledErrorMessage(error, QStringLiteral("Form_Load：")),
            QString::fromUtf8(c.source) + QStringLiteral("Form_Load：") + QString::fromUtf8(c.description));
        EXPECT_EQ(platform::plainErrorMessage(error), QString::fromUtf8(c.source) + QString::fromUtf8(c.description));
    }
}

TEST(ErrorTextTest, EachKindOfErrorNamesItsSourceAndDescription)
{
    // Only the message of a DbError is expected as its description; its code 1 and its SQL text
    // must not show. For the refused file, the errno value ENOSPC has to turn into words after the
    // path.
    const SourceCase cases[] = {
        { "database engine",
            [] { throw db::DbError(1, QStringLiteral("no such table: 用户管理"), QStringLiteral("SELECT 1")); },
            "SQLite", "no such table: 用户管理" },
        { "workbook", [] { throw office::WorkbookError(QStringLiteral("不是工作簿")); }, "Excel", "不是工作簿" },
        { "typed error with its own source", [] { throw ImportLikeError(); }, "Excel", "起始行不是数字" },
        { "any other error", [] { throw std::runtime_error("付款时间不是日期"); }, "Quorvella", "付款时间不是日期" },
        { "the system refused a file", [] { throw platform::FolderFileFailure(QStringLiteral("/店/W1.csv"), ENOSPC); },
            "Quorvella", "无法读写文件 /店/W1.csv：磁盘空间不足。" },
    };
    for (const SourceCase& c : cases)
        expectText(c);
}

class HandlerFailureTest : public testsupport::AppFixture { };

TEST_F(HandlerFailureTest, ShowsOneExclamationMessageUnderTheHint)
{
    ui::reportHandlerFailure(
        QStringLiteral("Comd_Del_Click："), db::DbError(19, QStringLiteral("constraint failed")), nullptr);
    // An ASSERT, because the lines below index messages[0], which must not be read from an empty
    // list.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("SQLiteComd_Del_Click：constraint failed"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
}

TEST_F(HandlerFailureTest, ARefusalShowsAsItsOwnMessage)
{
    // The last refusal gives only a text, so its title, icon and buttons are the defaults of
    // Refusal.
    const platform::Refusal refusals[] = {
        platform::Refusal(
            QStringLiteral("物品编号请您填写！"), QStringLiteral("输入提示"), platform::MessageIcon::Exclamation),
        platform::Refusal(QStringLiteral("已经存在编号为00001的记录,请您重新输入！"), QStringLiteral("操作提示"),
            platform::MessageIcon::None, platform::MessageButtons::YesNo),
        platform::Refusal(QStringLiteral("请您输入想要读取数据的起始行!")),
    };
    for (const platform::Refusal& refusal : refusals) {
        // Without this, messages of the previous refusal could remain, and both the count of one
        // and messages[0] would be wrong for this pass.
        dialogs.messages.clear();
        ui::reportHandlerFailure(QStringLiteral("XPBut_BaoC_Click："), refusal, nullptr);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // The whole text must match, so neither the handler's label nor a source name may be put
        // before it.
        EXPECT_EQ(dialogs.messages[0].text, refusal.text());
        EXPECT_EQ(dialogs.messages[0].title, refusal.title());
        EXPECT_EQ(dialogs.messages[0].icon, refusal.icon());
        EXPECT_EQ(dialogs.messages[0].buttons, refusal.buttons());
    }
}

// What the system refused (a full disk, no rights) is no refusal of the rules: it is the handler's
// failure, under its label, as every other failure of the button.
TEST_F(HandlerFailureTest, ASystemFailureWithAFileIsTheHandlersFailure)
{
    ui::reportHandlerFailure(
        QStringLiteral("Com导出_Click："), platform::FolderFileFailure(QStringLiteral("/店/W1.csv"), EACCES), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // EACCES arrives as words at the end of the description, and the label follows the source as
    // in the database case.
    EXPECT_EQ(dialogs.messages[0].text,
        QStringLiteral("QuorvellaCom导出_Click：无法读写文件 /店/W1.csv：没有读写它的权限。"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
}

} // namespace
