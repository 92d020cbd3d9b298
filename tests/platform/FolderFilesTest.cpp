// Names in the shop's folders: what someone else put at a name the program reads, writes or removes
// (a link, a pipe, a folder) is refused with a message naming it, and nothing it leads to is read,
// written, made, deleted or waited on.
#include "platform/FolderFiles.h"

#include "support/AppFixture.h"
#include "support/CaseName.h"
#include "support/PlantedNames.h"
#include "support/UnixSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using platform::FolderFiles;
using platform::Place;
using testsupport::entriesOf;
using testsupport::kindAt;
using testsupport::Planted;

enum class Operation { Read, Write, ScratchWrite, StreamedWrite, Remove, Claim, MoveOver, KeepAside };

// `bytes` handed to a streamed write `piece` bytes at a time (or less, as the write has room), its
// source stopped (-1) or failing (an exception) once `stopAt` bytes were handed.
FolderFiles::Pieces piecesOf(const QByteArray& bytes, qint64 piece, qint64 stopAt = -1, bool throws = false)
{
    return [bytes, piece, stopAt, throws, done = qint64(0)](char* buffer, qint64 room) mutable -> qint64 {
        if (done == bytes.size())
            return 0;
        if (stopAt >= 0 && done >= stopAt) {
            if (throws)
                throw std::runtime_error("the source could not be read");
            return -1;
        }
        const qint64 given = std::min({ piece, room, qint64(bytes.size()) - done });
        std::memcpy(buffer, bytes.constData() + done, size_t(given));
        done += given;
        return given;
    };
}

struct PlantedCase {
    const char* why;
    Operation operation;
    Planted planted;
};

class FolderFilesTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(QDir(home()).mkdir(QStringLiteral("shop")));
        shop = home() + QStringLiteral("/shop");
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QString database() const { return home() + QStringLiteral("/Vezaz.db"); }

    QString shop;
    testsupport::OutsideFiles outside;
};

class PlantedNameTest : public FolderFilesTest, public ::testing::WithParamInterface<PlantedCase> { };

// A name with Chinese letters shows the name is handed to the system as it is spelled.
TEST_P(PlantedNameTest, IsRefusedWithItsNameAndNothingElseIsTouched)
{
    const PlantedCase& row = GetParam();
    const QString name = QStringLiteral("W1报表20261214.csv");
    const QString path = shop + QLatin1Char('/') + name;
    ASSERT_TRUE(outside.plant(row.planted, path, database()));
    if (row.operation == Operation::MoveOver || row.operation == Operation::KeepAside)
        writeFile(shop + QStringLiteral("/finished.part"), "a,b\r\n");
    const mode_t plantedKind = kindAt(path);
    const auto databaseBefore = testsupport::signatureOf(database());
    const QStringList shopBefore = entriesOf(shop);

    QString refusal = QStringLiteral("<nothing refused>");
    std::optional<QByteArray> read;
    const bool ended = testsupport::runBounded(
        [&] {
            try {
                const FolderFiles folder(shop, Place::ShopFolder);
                switch (row.operation) {
                case Operation::Read:
                    read = folder.read(name);
                    break;
                case Operation::Write:
                    folder.write(name, "a,b\r\nline\r\n");
                    break;
                case Operation::ScratchWrite:
                    folder.write(name, "a,b\r\nline\r\n", FolderFiles::Durability::Scratch);
                    break;
                case Operation::StreamedWrite:
                    folder.writeFrom(name, piecesOf("a,b\r\nline\r\n", 4), FolderFiles::Durability::Synced);
                    break;
                case Operation::Remove:
                    folder.remove(name);
                    break;
                case Operation::Claim:
                    static_cast<void>(folder.openToKeep(name, FolderFiles::Kept::Made));
                    break;
                case Operation::MoveOver:
                    folder.moveOver(QStringLiteral("finished.part"), name);
                    break;
                case Operation::KeepAside:
                    folder.keepAside(QStringLiteral("finished.part"), name);
                    break;
                }
            } catch (const platform::PlantedAtName& planted) {
                refusal = planted.text();
            }
        },
        path);

    EXPECT_TRUE(ended) << "still waiting at " << path.toStdString();
    EXPECT_EQ(refusal, testsupport::plantedRefusal(path, row.planted));
    EXPECT_FALSE(read.has_value());
    EXPECT_EQ(kindAt(path), plantedKind) << "the planted thing was replaced or removed";
    EXPECT_TRUE(outside.unchanged()) << outside.state().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(testsupport::signatureOf(database()), databaseBefore);
    EXPECT_EQ(entriesOf(shop), shopBefore) << "a file left beside the name";
    if (row.planted == Planted::Folder) {
        EXPECT_EQ(entriesOf(path), QStringList { QStringLiteral("inside.txt") });
    }
}

const PlantedCase PlantedCases[] = {
    { "a read does not follow a link to another file", Operation::Read, Planted::LinkToFile },
    { "a read does not follow a link to a missing file", Operation::Read, Planted::LinkToMissing },
    { "a read does not follow a link to the database", Operation::Read, Planted::LinkToDatabase },
    { "a read does not follow a link to a folder", Operation::Read, Planted::LinkToFolder },
    { "a read does not wait on a pipe", Operation::Read, Planted::Pipe },
    { "a read does not read a folder", Operation::Read, Planted::Folder },
    { "a write does not overwrite the file a link leads to", Operation::Write, Planted::LinkToFile },
    { "a write does not make the file a link leads to", Operation::Write, Planted::LinkToMissing },
    { "a write does not replace the database through a link", Operation::Write, Planted::LinkToDatabase },
    { "a write does not write into a folder a link leads to", Operation::Write, Planted::LinkToFolder },
    { "a write does not wait on a pipe", Operation::Write, Planted::Pipe },
    { "a write does not touch a folder", Operation::Write, Planted::Folder },
    { "a scratch write does not overwrite the file a link leads to", Operation::ScratchWrite, Planted::LinkToFile },
    { "a scratch write does not make the file a link leads to", Operation::ScratchWrite, Planted::LinkToMissing },
    { "a scratch write does not wait on a pipe", Operation::ScratchWrite, Planted::Pipe },
    { "a scratch write does not touch a folder", Operation::ScratchWrite, Planted::Folder },
    { "a streamed write does not overwrite the file a link leads to", Operation::StreamedWrite, Planted::LinkToFile },
    { "a streamed write does not replace the database through a link", Operation::StreamedWrite,
        Planted::LinkToDatabase },
    { "a streamed write does not wait on a pipe", Operation::StreamedWrite, Planted::Pipe },
    { "a streamed write does not touch a folder", Operation::StreamedWrite, Planted::Folder },
    { "a removal leaves a link to another file", Operation::Remove, Planted::LinkToFile },
    { "a removal leaves a link to a missing file", Operation::Remove, Planted::LinkToMissing },
    { "a removal leaves a link to the database", Operation::Remove, Planted::LinkToDatabase },
    { "a removal leaves a link to a folder", Operation::Remove, Planted::LinkToFolder },
    { "a removal leaves a pipe", Operation::Remove, Planted::Pipe },
    { "a removal leaves a folder", Operation::Remove, Planted::Folder },
    { "a claim does not open the file a link leads to", Operation::Claim, Planted::LinkToFile },
    { "a claim does not make the file a link leads to", Operation::Claim, Planted::LinkToMissing },
    { "a claim does not open the database through a link", Operation::Claim, Planted::LinkToDatabase },
    { "a claim does not open a folder a link leads to", Operation::Claim, Planted::LinkToFolder },
    { "a claim does not wait on a pipe", Operation::Claim, Planted::Pipe },
    { "a claim does not open a folder", Operation::Claim, Planted::Folder },
    { "a move does not replace a link to another file", Operation::MoveOver, Planted::LinkToFile },
    { "a move does not replace a link to a missing file", Operation::MoveOver, Planted::LinkToMissing },
    { "a move does not replace a link to the database", Operation::MoveOver, Planted::LinkToDatabase },
    { "a move does not replace a link to a folder", Operation::MoveOver, Planted::LinkToFolder },
    { "a move does not replace a pipe", Operation::MoveOver, Planted::Pipe },
    { "a move does not replace a folder", Operation::MoveOver, Planted::Folder },
    { "a second name leaves a link to another file", Operation::KeepAside, Planted::LinkToFile },
    { "a second name leaves a link to a missing file", Operation::KeepAside, Planted::LinkToMissing },
    { "a second name leaves a link to the database", Operation::KeepAside, Planted::LinkToDatabase },
    { "a second name leaves a link to a folder", Operation::KeepAside, Planted::LinkToFolder },
    { "a second name leaves a pipe", Operation::KeepAside, Planted::Pipe },
    { "a second name is not made in a folder", Operation::KeepAside, Planted::Folder },
};

INSTANTIATE_TEST_SUITE_P(Names, PlantedNameTest, ::testing::ValuesIn(PlantedCases),
    [](const ::testing::TestParamInfo<PlantedCase>& row) { return testsupport::caseName(row.param.why); });

class PlantedSocketNameTest : public FolderFilesTest, public ::testing::WithParamInterface<Planted> { };

// A socket's removal is a clean-up in folders others use too (/tmp): what is no socket of the
// account's is left there without a word, and nothing it leads to is touched or waited on.
TEST_P(PlantedSocketNameTest, IsLeftWhereItIs)
{
    const QString path = shop + QStringLiteral("/OSL_PIPE_1000_quorvella_1_1");
    ASSERT_TRUE(outside.plant(GetParam(), path, database()));
    const mode_t plantedKind = kindAt(path);
    bool removed = true;
    const bool ended = testsupport::runBounded(
        [&] {
            removed
                = FolderFiles(shop, Place::ShopFolder).removeOwnSocket(QFileInfo(path).fileName(), [](const QString&) {
                      return false;
                  });
        },
        path);
    EXPECT_TRUE(ended) << "still waiting at " << path.toStdString();
    EXPECT_FALSE(removed);
    EXPECT_EQ(kindAt(path), plantedKind);
    EXPECT_TRUE(outside.unchanged()) << outside.state().join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, PlantedSocketNameTest, ::testing::ValuesIn(testsupport::AllPlanted),
    [](const ::testing::TestParamInfo<Planted>& row) { return std::string(testsupport::plantedName(row.param)); });

// A socket of the account's goes once nothing has it bound; a bound one, and a plain file, stay.
TEST_F(FolderFilesTest, OnlyAnUnboundSocketOfTheAccountIsRemoved)
{
    const QString socketPath = shop + QStringLiteral("/socket");
    ASSERT_TRUE(testsupport::makeSocket(socketPath));
    writeFile(shop + QStringLiteral("/plain"), "kept");
    const FolderFiles folder(shop, Place::ShopFolder);
    QStringList asked;
    const auto boundStill = [&asked](const QString& path) {
        asked << path;
        return true;
    };
    EXPECT_FALSE(folder.removeOwnSocket(QStringLiteral("socket"), boundStill));
    EXPECT_EQ(asked, QStringList { socketPath });
    EXPECT_FALSE(folder.removeOwnSocket(QStringLiteral("plain"), nullptr));
    EXPECT_TRUE(folder.removeOwnSocket(QStringLiteral("socket"), [](const QString&) { return false; }));
    EXPECT_EQ(entriesOf(shop), QStringList { QStringLiteral("plain") });
}

// A claim is held by one open of the file at a time, and a claimed file is made when missing.
TEST_F(FolderFilesTest, AClaimIsHeldByOneOpenAtATime)
{
    const FolderFiles folder(shop, Place::ShopFolder);
    QString missing;
    try {
        static_cast<void>(folder.openToKeep(QStringLiteral("turn"), FolderFiles::Kept::Existing));
    } catch (const platform::FolderFileFailure& failure) {
        missing = failure.text();
    }
    EXPECT_EQ(missing, platform::failureText(shop + QStringLiteral("/turn"), ENOENT));
    const platform::Descriptor first = folder.openToKeep(QStringLiteral("turn"), FolderFiles::Kept::Made);
    const platform::Descriptor second = folder.openToKeep(QStringLiteral("turn"), FolderFiles::Kept::Existing);
    EXPECT_EQ(platform::takeClaim(first), 0);
    EXPECT_EQ(platform::takeClaim(second), EWOULDBLOCK);
    EXPECT_EQ(kindAt(shop + QStringLiteral("/turn")), mode_t(S_IFREG));
}

// The program's own files: written whole with the mode of a file it writes, read back, moved over
// another, removed.
TEST_F(FolderFilesTest, OwnFilesAreWrittenReadAndRemoved)
{
    const FolderFiles folder(shop, Place::ShopFolder);
    EXPECT_FALSE(folder.read(QStringLiteral("pictemp1")).has_value());
    folder.write(QStringLiteral("pictemp1"), "first");
    folder.write(QStringLiteral("pictemp1"), "second, longer");
    EXPECT_EQ(folder.read(QStringLiteral("pictemp1")), QByteArray("second, longer"));
    EXPECT_EQ(folder.read(QStringLiteral("pictemp1"), 6), QByteArray("second"));
    EXPECT_EQ(QFileInfo(shop + QStringLiteral("/pictemp1")).permissions() & 0x7077,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(entriesOf(shop), QStringList { QStringLiteral("pictemp1") });
    EXPECT_TRUE(folder.remove(QStringLiteral("pictemp1")));
    EXPECT_FALSE(folder.remove(QStringLiteral("pictemp1")));
    EXPECT_TRUE(entriesOf(shop).isEmpty());

    folder.write(QStringLiteral("backup.part"), "copied");
    folder.write(QStringLiteral("backup.db"), "older");
    folder.moveOver(QStringLiteral("backup.part"), QStringLiteral("backup.db"));
    EXPECT_EQ(folder.read(QStringLiteral("backup.db")), QByteArray("copied"));
    EXPECT_EQ(entriesOf(shop), QStringList { QStringLiteral("backup.db") });

    // A second name is the same file, and is given only where nothing has the name.
    folder.keepAside(QStringLiteral("backup.db"), QStringLiteral("backup.db.old"));
    folder.write(QStringLiteral("backup.db"), "newer");
    EXPECT_EQ(folder.read(QStringLiteral("backup.db.old")), QByteArray("copied"));
    EXPECT_THROW(
        folder.keepAside(QStringLiteral("backup.db"), QStringLiteral("backup.db.old")), platform::FolderFileFailure);
    EXPECT_EQ(folder.read(QStringLiteral("backup.db.old")), QByteArray("copied"));
}

// A file written piece by piece, as the result of a calculation is copied, is whole at its name or
// not there at all: a source that stops half-way (a cancel, a deadline) or fails leaves the file
// that was there as it was, and nothing beside it.
TEST_F(FolderFilesTest, AStreamedFileIsWholeOrNotWrittenAtAll)
{
    const FolderFiles folder(shop, Place::ShopFolder);
    const QString name = QStringLiteral("计算结果.xlsx");
    folder.write(name, "before");
    QByteArray whole(300000, 'x');
    whole.append("end");

    EXPECT_FALSE(folder.writeFrom(name, piecesOf(whole, 70000, 140000), FolderFiles::Durability::Scratch));
    EXPECT_EQ(folder.read(name), QByteArray("before"));
    EXPECT_EQ(entriesOf(shop), QStringList { name }) << "a file left beside the name";

    EXPECT_THROW(folder.writeFrom(name, piecesOf(whole, 70000, 140000, true), FolderFiles::Durability::Synced),
        std::runtime_error);
    EXPECT_EQ(folder.read(name), QByteArray("before"));
    EXPECT_EQ(entriesOf(shop), QStringList { name }) << "a file left beside the name";

    // Pieces smaller and larger than the write takes at a time.
    for (const qint64 piece : { qint64(7), qint64(1) << 20 }) {
        EXPECT_TRUE(folder.writeFrom(name, piecesOf(whole, piece), FolderFiles::Durability::Scratch));
        EXPECT_TRUE(folder.read(name) == whole) << "the file is not the whole of what was handed";
        EXPECT_EQ(entriesOf(shop), QStringList { name });
    }
    EXPECT_EQ(QFileInfo(shop + QLatin1Char('/') + name).permissions() & 0x7077,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A file the process holds (the database under another name) is looked at as the file the name
// holds now: a hard link to it in the shop's folder is not renamed over.
TEST_F(FolderFilesTest, AFileTheProgramHoldsIsNotReplaced)
{
    const QString held = testsupport::linkedTo(database(), shop + QStringLiteral("/held"), false);
    ASSERT_FALSE(held.isEmpty());
    const FolderFiles folder(shop, Place::ShopFolder);
    QString refusal;
    try {
        folder.write(QStringLiteral("held"), "over");
    } catch (const platform::WriteTargetRefused& refused) {
        refusal = refused.text();
    }
    EXPECT_EQ(refusal,
        held + QStringLiteral(" 是本软件正在使用的文件（数据库文件或正在读取的文件），不能写入。请选择其他文件。"));
    EXPECT_EQ(kindAt(held), mode_t(S_IFREG));
    EXPECT_EQ(entriesOf(shop), QStringList { QStringLiteral("held") });
}

// The new file is made beside the name only as a new file: what already stands at that name (a
// second name of another file of the account's, put there by someone who guessed the name) is
// never written into. The guess is made certain here: the new file's name is fixed for the test.
TEST_F(FolderFilesTest, TheNewFileBesideTheNameIsNeverOneThatWasThere)
{
    // The suffix guessed, for as long as the test runs.
    struct Guessed : platform::BesideSuffixes {
        Guessed() { before = platform::setBesideSuffixes(this); }
        ~Guessed() override { platform::setBesideSuffixes(before); }
        Guessed(const Guessed&) = delete;
        Guessed& operator=(const Guessed&) = delete;
        QByteArray next() override { return "guessed"; }
        platform::BesideSuffixes* before = nullptr;
    } guessed;
    const QString beside = shop + QStringLiteral("/.W1.csv.guessed.new");
    ASSERT_FALSE(testsupport::linkedTo(outside.privateFile(), beside, false).isEmpty());
    const FolderFiles folder(shop, Place::ShopFolder);
    QString failure;
    try {
        folder.write(QStringLiteral("W1.csv"), "a,b\r\n");
    } catch (const platform::FolderFileFailure& failed) {
        failure = failed.text();
    }
    EXPECT_EQ(failure, platform::failureText(shop + QStringLiteral("/W1.csv"), EEXIST));
    EXPECT_TRUE(outside.unchanged()) << outside.state().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(entriesOf(shop), QStringList { QStringLiteral(".W1.csv.guessed.new") });
}

// Where the operator chose the name in a dialog, a link there is the name he chose: it is replaced
// by the file, and the file it led to keeps its words. A file replaced keeps its mode.
TEST_F(FolderFilesTest, AChosenNameReplacesTheLinkNotWhatItLeadsTo)
{
    const QString link = shop + QStringLiteral("/saved.txt");
    ASSERT_FALSE(testsupport::linkedTo(outside.privateFile(), link, true).isEmpty());
    platform::writeFileAt(link, "printed rows", Place::ChosenByOperator);
    EXPECT_EQ(kindAt(link), mode_t(S_IFREG));
    EXPECT_EQ(testsupport::contentOf(link), QByteArray("printed rows"));
    EXPECT_TRUE(outside.unchanged());

    const QString kept = shop + QStringLiteral("/kept.txt");
    writeFile(kept, "old");
    ASSERT_TRUE(QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    platform::writeFileAt(kept, "new", Place::ChosenByOperator);
    EXPECT_EQ(QFileInfo(kept).permissions() & 0x7077,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

// A folder of the shop's is never entered through a link, and a sub-folder's name holding a link or
// a file is refused; a missing one is made.
TEST_F(FolderFilesTest, FoldersAreOpenedOnlyAsThemselves)
{
    const FolderFiles folder(shop, Place::ShopFolder);
    ASSERT_FALSE(testsupport::linkedTo(outside.folder(), shop + QStringLiteral("/OutPut"), true).isEmpty());
    writeFile(shop + QStringLiteral("/Backup"), "a file");
    struct Row {
        QString name;
        QString text;
    };
    for (const Row& row :
        { Row { QStringLiteral("OutPut"), testsupport::plantedRefusal({}, Planted::LinkToFile).mid(1) },
            Row { QStringLiteral("Backup"),
                QStringLiteral("是一个文件，不是本软件自己的文件夹，请把它移走后再试。") } }) {
        QString refusal;
        try {
            folder.subFolder(row.name).write(QStringLiteral("x.csv"), "x");
        } catch (const platform::PlantedAtName& planted) {
            refusal = planted.text();
        }
        EXPECT_EQ(refusal, shop + QLatin1Char('/') + row.name + QLatin1Char(' ') + row.text);
    }
    QString refusal;
    try {
        const FolderFiles linked(shop + QStringLiteral("/OutPut"), Place::ShopFolder);
    } catch (const platform::PlantedAtName& planted) {
        refusal = planted.text();
    }
    EXPECT_EQ(refusal, testsupport::plantedRefusal(shop + QStringLiteral("/OutPut"), Planted::LinkToFile));
    EXPECT_TRUE(outside.unchanged());
    folder.subFolder(QStringLiteral("Made")).write(QStringLiteral("x.csv"), "x");
    EXPECT_EQ(testsupport::contentOf(shop + QStringLiteral("/Made/x.csv")), QByteArray("x"));
}

// A link at a folder further up the way to a name (a colleague's, at a folder of the shared data
// folder, leading to a folder of this account) is refused as one at the last folder is: nothing
// is read, written or removed through it, whoever calls.
TEST_F(FolderFilesTest, ALinkAtAFolderFurtherUpTheWayIsRefused)
{
    const QString root = QFileInfo(outside.folder()).absolutePath();
    ASSERT_TRUE(QDir(home()).mkdir(QStringLiteral("Real")));
    for (const QString& link : { home() + QStringLiteral("/Shared"), home() + QStringLiteral("/Real/Mid") }) {
        ASSERT_FALSE(testsupport::linkedTo(root, link, true).isEmpty());
        const QString file = link + QStringLiteral("/folder/kept.txt");
        const QString expected = testsupport::plantedRefusal(link, Planted::LinkToFile);
        const auto refusalOf = [](const std::function<void()>& call) {
            try {
                call();
            } catch (const platform::PlantedAtName& planted) {
                return planted.text();
            }
            return QStringLiteral("not refused");
        };
        EXPECT_EQ(refusalOf([&] { platform::readFileAt(file); }), expected);
        EXPECT_EQ(refusalOf([&] { platform::writeFileAt(file, "written"); }), expected);
        EXPECT_EQ(refusalOf([&] { platform::removeFileAt(file); }), expected);
        EXPECT_EQ(refusalOf([&] { const FolderFiles opened(link + QStringLiteral("/folder"), Place::ShopFolder); }),
            expected);
    }
    EXPECT_TRUE(outside.unchanged());
}

// A sub-folder of the data folder is made as FolderFiles makes one: a link at its name is refused,
// never followed to make a folder where it leads, and a file there is refused too.
TEST_F(FolderFilesTest, ADataSubFolderIsNeverMadeThroughALink)
{
    const QString data = FolderFiles::dataFolder().path();
    const QString made = outside.folder() + QStringLiteral("/made");
    ASSERT_FALSE(testsupport::linkedTo(made, data + QStringLiteral("/OutPut"), true).isEmpty());
    writeFile(data + QStringLiteral("/Backup"), "a file");
    struct Row {
        QString name;
        platform::PlantedKind kind;
    };
    for (const Row& row : { Row { QStringLiteral("OutPut"), platform::PlantedKind::Link },
             Row { QStringLiteral("Backup"), platform::PlantedKind::FileForFolder } }) {
        QString refusal = QStringLiteral("not refused");
        try {
            platform::dataSubFolder(row.name);
        } catch (const platform::PlantedAtName& planted) {
            refusal = planted.text();
        }
        EXPECT_EQ(refusal, platform::plantedText(data + QLatin1Char('/') + row.name, row.kind));
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(outside.unchanged());
    EXPECT_EQ(platform::dataSubFolder(QStringLiteral("Made")), data + QStringLiteral("/Made"));
    EXPECT_EQ(kindAt(data + QStringLiteral("/Made")), mode_t(S_IFDIR));
}

} // namespace
