// No write the program makes lands on a file it holds or on a database backup: every writer (the
// print library's save and print to a file, the order export's workbook, the report files, the
// backup, the template copies) takes the same look at its target first and refuses, with a message,
// and the file stays as it was.

#include "orders/OrderExportTemplate.h"
#include "platform/ShippedFile.h"
#include "platform/WriteTarget.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Maintenance.h"
#include "platform/office/Workbook.h"
#include "printdll/CPrintListView.h"
#include "printdll/Quillon.h"
#include "shell/DatabaseMaintenance.h"
#include "support/AppFixture.h"
#include "support/DialogScript.h"
#include "support/FileLinks.h"
#include "warehouse/stock/GridExport.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/Carriers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::linkedTo;

class HeldFilesTest;

// A writer asked to write `target`; true when it refused (by its refusal or its message).
struct Writer {
    const char* name;
    std::function<bool(HeldFilesTest&, const QString& target)> write;
};

// A target a writer is handed; makes it and returns its path.
struct Target {
    const char* name;
    std::function<QString(HeldFilesTest&)> make;
    bool backup = false;
};

struct Case {
    Writer writer;
    Target target;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.writer.name << " onto " << c.target.name; }

class HeldFilesTest : public testsupport::AppFixture, public ::testing::WithParamInterface<Case> {
public:
    QString inHome(const char* name) const { return home() + QLatin1Char('/') + QLatin1String(name); }

    // The messages the writer showed: one, the refusal naming the target.
    bool refusedWithMessage(const QString& target) const
    {
        return dialogs.messages.size() == 1 && dialogs.messages[0].text.contains(target)
            && dialogs.messages[0].text.contains(QStringLiteral("不能写入"));
    }

    // Runs a writer that refuses by throwing; anything else it throws is a failure to write.
    static bool throwsRefusal(const std::function<void()>& write, const QString& target)
    {
        try {
            write();
        } catch (const platform::WriteTargetRefused& refusal) {
            return refusal.text().contains(target);
        } catch (const std::exception&) {
        }
        return false;
    }

    testsupport::DialogScript& script() { return dialogs; }
};

struct FileState {
    QByteArray digest;
    ino_t inode = 0;
    bool operator==(const FileState&) const = default;
};
void PrintTo(const FileState& state, std::ostream* out)
{
    *out << state.digest.toHex().constData() << " inode " << state.inode;
}

FileState stateOf(const QString& path)
{
    QFile file(path);
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return { file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                            : QByteArray("<unreadable>"),
        info.st_ino };
}

const Writer Writers[] = {
    { "QuillonSaveToFile",
        [](HeldFilesTest& test, const QString& target) {
            quillon::ClearPrintData();
            quillon::AddPrintData("王芳");
            test.script().fileName(target);
            return quillon::SaveToFile() == 0 && test.refusedWithMessage(target);
        } },
    { "QuillonPrintToFile",
        [](HeldFilesTest& test, const QString& target) {
            quillon::PrintDataBuffer buffer;
            buffer.setColumnCount(1);
            buffer.AddCell("王芳");
            QString title = QStringLiteral("表");
            quillon::CPrintListView view(nullptr, buffer, title);
            view.OnInitialUpdate();
            test.script().modal = [&target](QDialog& d) {
                auto& dialog = dynamic_cast<QPrintDialog&>(d);
                dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog.printer()->setOutputFileName(target);
                return int(QDialog::Accepted);
            };
            view.OnPrintButton();
            test.script().modal = nullptr;
            return test.refusedWithMessage(target);
        } },
    { "OrderExportWorkbook",
        [](HeldFilesTest&, const QString& target) {
            return HeldFilesTest::throwsRefusal(
                [&] { office::XlsxTemplateWriter(orders::ensureOrderExportTemplate()).save(target); }, target);
        } },
    { "ReportFile",
        [](HeldFilesTest&, const QString& target) {
            return HeldFilesTest::throwsRefusal(
                [&] { warehouse::writeExportFile(target, QByteArrayLiteral("a,b\r\n")); }, target);
        } },
    { "Backup",
        [](HeldFilesTest& test, const QString& target) {
            return HeldFilesTest::throwsRefusal([&] { db::backupTo(test.db(), target); }, target);
        } },
    { "OrderTemplateCopy",
        [](HeldFilesTest&, const QString& target) {
            return HeldFilesTest::throwsRefusal(
                [&] { platform::copyShippedFile(orders::OrderExportTemplateName, target); }, target);
        } },
    { "WaybillTemplate",
        [](HeldFilesTest&, const QString& target) {
            return HeldFilesTest::throwsRefusal(
                [&] { waybill::writeWaybillTemplate(*waybill::carriers::allCarriers().front(), target); }, target);
        } },
};

const Target Targets[] = {
    { "TheDatabase", [](HeldFilesTest&) { return db::databasePath(); } },
    { "ItsLog", [](HeldFilesTest&) { return db::databasePath() + QStringLiteral("-wal"); } },
    { "ItsSharedMemory", [](HeldFilesTest&) { return db::databasePath() + QStringLiteral("-shm"); } },
    { "ASymbolicLinkToIt",
        [](HeldFilesTest& test) { return linkedTo(db::databasePath(), test.inHome("table.pdf"), true); } },
    { "AHardLinkToIt",
        [](HeldFilesTest& test) { return linkedTo(db::databasePath(), test.inHome("table.txt"), false); } },
    { "TheNewestBackup",
        [](HeldFilesTest& test) {
            return shell::backupDatabase(test.db(), QDateTime(QDate(2026, 12, 14), QTime(3, 0)));
        },
        true },
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Writer& writer : Writers) {
        for (const Target& target : Targets) {
            // The hour's backup is the backup's own to replace (it renames its copy over it).
            if (target.backup && QLatin1String(writer.name) == QLatin1String("Backup"))
                continue;
            all.push_back({ writer, target });
        }
    }
    return all;
}

TEST_P(HeldFilesTest, TheWriterRefusesAndTheFileStaysAsItWas)
{
    // The shared connection reads and writes in log mode: the log and the shared memory exist.
    db().execute(QStringLiteral("CREATE TABLE 记录(值 TEXT); INSERT INTO 记录 VALUES('王芳 13800000000')"));
    const QString target = GetParam().target.make(*this);
    ASSERT_FALSE(target.isEmpty());
    ASSERT_TRUE(QFile::exists(target));
    const QString database = db::databasePath();
    const FileState before = stateOf(target);
    const FileState databaseBefore = stateOf(database);
    dialogs.messages.clear();

    EXPECT_TRUE(GetParam().writer.write(*this, target)) << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(stateOf(target), before);
    EXPECT_EQ(stateOf(database), databaseBefore);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 值 FROM 记录"))->toString(), QStringLiteral("王芳 13800000000"));
}

INSTANTIATE_TEST_SUITE_P(
    WritersAndTargets, HeldFilesTest, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case>& c) {
        return std::string(c.param.writer.name) + "Onto" + c.param.target.name;
    });

// A file the program holds no descriptor of, outside the backup folder, is written as before.
TEST_F(HeldFilesTest, AnOrdinaryFileIsWritten)
{
    const QString target = inHome("table.txt");
    quillon::AddPrintData("王芳");
    dialogs.fileName(target);
    EXPECT_EQ(quillon::SaveToFile(), 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(platform::writeTargetRefusal(target), QString());
    quillon::ClearPrintData();
}

// The refusals' words: the held file and the backup each say what the file is.
TEST_F(HeldFilesTest, TheRefusalsSayWhatTheFileIs)
{
    db().execute(QStringLiteral("CREATE TABLE 记录(值 TEXT)"));
    const QString backup = shell::backupDatabase(db(), QDateTime(QDate(2026, 12, 14), QTime(3, 0)));
    EXPECT_EQ(platform::writeTargetRefusal(db::databasePath()),
        QStringLiteral("%1 是本软件正在使用的文件（数据库文件或正在读取的文件），不能写入。请选择其他文件。")
            .arg(db::databasePath()));
    EXPECT_EQ(platform::writeTargetRefusal(backup),
        QStringLiteral("%1 是数据库的备份文件，不能写入。请选择其他文件。").arg(backup));
    // The backup writer replaces the hour's backup, even while a history query reads it.
    const auto history = db::openHistoryDatabase(QFileInfo(backup).fileName());
    EXPECT_EQ(platform::writeTargetRefusal(backup, platform::BackupTarget::Allowed), QString());
}

} // namespace
