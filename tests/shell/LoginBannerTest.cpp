// The login window's banner: the program's own drawing of a gradient carrying the program's name,
// which must not cost the window a font face that nothing else in its first frame needs, drawn
// once and kept in the data folder.
#include "platform/FontMap.h"
#include "shell/BuiltInPictures.h"
#include "shell/KeptBannerFile.h"
#include "support/CaseName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QImage banner() { return shell::builtInPicture(shell::BuiltInPicture::LoginBanner).toImage(); }

bool isWhite(QRgb pixel) { return qRed(pixel) >= 250 && qGreen(pixel) >= 250 && qBlue(pixel) >= 250; }

TEST(LoginBannerTest, IsAGradientFromBlueToLavender)
{
    const QImage image = banner();
    EXPECT_EQ(image.size(), QSize(454, 89));
    // The left edge carries nothing but the gradient.
    const QColor top = image.pixelColor(2, 0);
    const QColor bottom = image.pixelColor(2, 88);
    EXPECT_LE(std::abs(top.red() - 120) + std::abs(top.green() - 140) + std::abs(top.blue() - 230), 6)
        << top.name().toStdString();
    EXPECT_LE(std::abs(bottom.red() - 192) + std::abs(bottom.green() - 192) + std::abs(bottom.blue() - 255), 6)
        << bottom.name().toStdString();
    for (int y = 1; y < image.height(); ++y)
        EXPECT_GE(image.pixelColor(2, y).red(), image.pixelColor(2, y - 1).red()) << y;
}

TEST(LoginBannerTest, CarriesTheNameInWhiteAtItsTopLeft)
{
    const QImage image = banner();
    // The circles are white seen through; only the name is white itself.
    const QRect nameBox(15, 5, 420, 54);
    int inside = 0;
    int leftmost = image.width();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!isWhite(image.pixel(x, y)))
                continue;
            EXPECT_TRUE(nameBox.contains(x, y)) << x << "," << y;
            ++inside;
            leftmost = std::min(leftmost, x);
        }
    }
    // Nine letters, bold: far more than a stray line of white.
    EXPECT_GT(inside, 800);
    EXPECT_GE(leftmost, 15);
    EXPECT_LE(leftmost, 30);
}

// The font files the process has mapped: every face it has opened stays mapped.
QSet<QString> mappedFontFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QString> files;
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    const QStringList fontSuffixes = { QStringLiteral("ttf"), QStringLiteral("ttc"), QStringLiteral("otf"),
        QStringLiteral("otc"), QStringLiteral("pfb") };
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromUtf8(line.mid(slash)).trimmed();
        if (fontSuffixes.contains(QFileInfo(path).suffix().toLower()))
            files.insert(path);
    }
    return files;
}

// Paints `text` in `font`, as a window's first frame does.
void paintText(const QFont& font, const QString& text)
{
    QImage image(600, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// In a process of its own, so that no other test has opened a face before: the texts of the login
// window's first frame in their fonts (the version label and the name list in the desktop's font,
// the rest in 宋体), then the banner. The banner opens no face of its own; the process ends 0 when
// it opened none and names the files it opened otherwise.
[[noreturn]] void drawBannerAfterTheWindowsTexts()
{
    paintText(QFont(), QStringLiteral("版本：Rwk-Zorq_Ver 8.5"));
    for (const double size : { 9.0, 10.5, 12.0 }) {
        for (const bool bold : { false, true })
            paintText(platform::mappedFont(QStringLiteral("宋体"), size, bold), QStringLiteral("用户姓名登录系统"));
    }
    const QSet<QString> before = mappedFontFiles();
    if (before.isEmpty()) {
        std::fputs("no font file was mapped for the window's texts\n", stderr);
        std::_Exit(2);
    }
    banner();
    const QSet<QString> opened = mappedFontFiles() - before;
    for (const QString& file : opened)
        std::fprintf(stderr, "the banner opened %s\n", qPrintable(file));
    std::_Exit(opened.isEmpty() ? 0 : 1);
}

TEST(LoginBannerTest, OpensNoFontFaceTheWindowsTextsDoNotUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(drawBannerAfterTheWindowsTexts(), testing::ExitedWithCode(0), "");
}

// A data folder of the test's own, in which the banner is kept.
class KeptBannerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        qputenv("QUORVELLA_HOME", QFile::encodeName(m_folder.path()));
    }
    void TearDown() override
    {
        if (m_savedHome.isNull())
            qunsetenv("QUORVELLA_HOME");
        else
            qputenv("QUORVELLA_HOME", m_savedHome);
    }

    QString keptPath() const { return m_folder.filePath(shell::KeptLoginBannerFile); }
    QByteArray keptBytes() const
    {
        QFile file(keptPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeKept(const QByteArray& bytes) const
    {
        QFile file(keptPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private:
    QByteArray m_savedHome = qgetenv("QUORVELLA_HOME");
    QTemporaryDir m_folder;
};

QImage asRgb(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

// A file of the owner's in another folder, which a link in the banner's place leads to.
class OwnersNotes {
public:
    static inline const QByteArray Words = QByteArrayLiteral("the owner's notes\n");

    OwnersNotes()
    {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(Words);
    }
    QString path() const { return m_folder.filePath(QStringLiteral("notes.txt")); }
    QByteArray words() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<gone>");
    }

private:
    QTemporaryDir m_folder;
};

constexpr qsizetype BannerPixelBytes = shelltest::KeptBannerPixelBytes;

TEST_F(KeptBannerTest, TheFirstBannerIsDrawnAndKept)
{
    EXPECT_EQ(asRgb(shell::keptLoginBanner()), asRgb(shell::builtInPicture(shell::BuiltInPicture::LoginBanner)));
    const QByteArray kept = keptBytes();
    ASSERT_GT(kept.size(), BannerPixelBytes);
    EXPECT_TRUE(kept.startsWith("Quorvella login banner ")) << kept.left(80).toStdString();
    // The next start reads the same banner back.
    EXPECT_EQ(asRgb(shell::keptLoginBanner()), asRgb(shell::builtInPicture(shell::BuiltInPicture::LoginBanner)));
}

TEST_F(KeptBannerTest, AKeptBannerIsShownAsKept)
{
    shell::keptLoginBanner();
    QByteArray kept = keptBytes();
    ASSERT_GT(kept.size(), BannerPixelBytes);
    // Every pixel red: what is shown comes from the file, not from drawing.
    QByteArray red;
    for (qsizetype i = 0; i < BannerPixelBytes / 4; ++i)
        red.append(QByteArray::fromHex("0000ffff"));
    writeKept(shelltest::keptBannerWith(kept, red));
    const QImage shown = asRgb(shell::keptLoginBanner());
    EXPECT_EQ(shown.size(), QSize(454, 89));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(453, 88), QColor(255, 0, 0));
}

// A kept file that is not a banner drawn as this run draws it, by how it was made wrong.
struct Spoil {
    const char* how; // the row's name
    QByteArray (*spoil)(const QByteArray& kept);
};

class KeptBannerNotUsed : public KeptBannerTest, public testing::WithParamInterface<Spoil> { };

TEST_P(KeptBannerNotUsed, IsDrawnAgainAndReplaced)
{
    shell::keptLoginBanner();
    const QByteArray good = keptBytes();
    ASSERT_GT(good.size(), BannerPixelBytes);
    QByteArray spoiled = GetParam().spoil(good);
    // Black pixels, so a spoiled file used would show.
    spoiled.replace(
        spoiled.size() - BannerPixelBytes / 2, BannerPixelBytes / 4, QByteArray(BannerPixelBytes / 4, '\0'));
    writeKept(spoiled);
    EXPECT_EQ(asRgb(shell::keptLoginBanner()), asRgb(shell::builtInPicture(shell::BuiltInPicture::LoginBanner)));
    EXPECT_EQ(keptBytes(), good);
}

const Spoil Spoils[] = {
    // As a disk that filled up would leave it.
    { "cut short", [](const QByteArray& kept) { return kept.left(kept.size() - 1); } },
    { "a byte too many", [](const QByteArray& kept) { return kept + 'x'; } },
    // Where the file keeps its length: the black ones the test writes.
    { "pixels damaged", [](const QByteArray& kept) { return kept; } },
    { "drawn by another drawing of the program's",
        [](const QByteArray& kept) {
            QByteArray other = kept;
            return other.replace("banner 2 ", "banner 1 ");
        } },
    // As long as this one's description.
    { "drawn in another desktop font",
        [](const QByteArray& kept) {
            QByteArray other = kept;
            const qsizetype font = other.indexOf("banner 2 ") + 9;
            other[font] = other[font] == 'A' ? 'B' : 'A';
            return other;
        } },
    // Another time of the file, as long as this one's line.
    { "drawn from another file of the font",
        [](const QByteArray& kept) {
            QByteArray other = kept;
            const qsizetype end = other.indexOf('\n');
            other[end - 1] = other[end - 1] == '1' ? '2' : '1';
            return other;
        } },
    // Without the line saying how they were drawn.
    { "pixels alone", [](const QByteArray& kept) { return kept.right(BannerPixelBytes); } },
};

INSTANTIATE_TEST_SUITE_P(KeptBannerTest, KeptBannerNotUsed, testing::ValuesIn(Spoils),
    [](const testing::TestParamInfo<Spoil>& row) { return testsupport::caseName(row.param.how); });

TEST_F(KeptBannerTest, AFolderThatTakesNoFileStillShowsTheBanner)
{
    ASSERT_TRUE(QDir().mkpath(keptPath()));
    EXPECT_EQ(asRgb(shell::keptLoginBanner()), asRgb(shell::builtInPicture(shell::BuiltInPicture::LoginBanner)));
}

// A link in the kept banner's place, as someone sharing the folder could put there, is neither
// read nor written through.
TEST_F(KeptBannerTest, ALinkInItsPlaceIsNotFollowed)
{
    const OwnersNotes notes;
    ASSERT_TRUE(QFile::link(notes.path(), keptPath()));
    EXPECT_EQ(asRgb(shell::keptLoginBanner()), asRgb(shell::builtInPicture(shell::BuiltInPicture::LoginBanner)));
    const QByteArray words = notes.words();
    // Compared whole, but only the length reported: a banner written over it is 160 KB.
    EXPECT_TRUE(words == OwnersNotes::Words) << words.size() << " bytes";
    EXPECT_TRUE(QFileInfo(keptPath()).isSymLink());
}

// A link swapped in at the banner's name while the banner is being kept, as someone sharing the
// folder could race it in between a look at the name and the write: the write replaces whatever
// stands at the name and never writes through a link. A second thread keeps swapping a damaged
// banner (which has the banner drawn and written again) and a link to the owner's notes; the
// notes stay as they were whichever of them each write meets.
TEST_F(KeptBannerTest, ALinkSwappedInWhileItIsKeptIsNotWrittenThrough)
{
    const OwnersNotes notes;
    const QByteArray kept = QFile::encodeName(keptPath());
    const QByteArray spare = kept + ".swap";
    const QByteArray linked = QFile::encodeName(notes.path());
    std::atomic_bool stop = false;
    std::thread swapper([&] {
        while (!stop) {
            // Each swap is one rename, so the name always holds one or the other.
            ::unlink(spare.constData());
            if (const int fd = ::open(spare.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) {
                [[maybe_unused]] const ssize_t written = ::write(fd, "damaged", 7);
                ::close(fd);
                ::rename(spare.constData(), kept.constData());
            }
            ::unlink(spare.constData());
            if (::symlink(linked.constData(), spare.constData()) == 0)
                ::rename(spare.constData(), kept.constData());
        }
    });
    QByteArray words = OwnersNotes::Words;
    for (int attempt = 0; attempt < 2000 && words == OwnersNotes::Words; ++attempt) {
        shell::keptLoginBanner();
        words = notes.words();
    }
    stop = true;
    swapper.join();
    // Compared whole, but only the length reported: a banner written over it is 160 KB.
    EXPECT_TRUE(words == OwnersNotes::Words) << words.size() << " bytes";
}

// A link in its place to a banner kept elsewhere (black, so one read through the link shows) is not
// read: the kept file is opened without following a link.
TEST_F(KeptBannerTest, ALinkToAKeptBannerElsewhereIsNotRead)
{
    shell::keptLoginBanner();
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("banner"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(shelltest::keptBannerWith(keptBytes(), QByteArray(BannerPixelBytes, '\0')));
    }
    ASSERT_TRUE(QFile::remove(keptPath()));
    ASSERT_TRUE(QFile::link(target, keptPath()));
    EXPECT_EQ(asRgb(shell::keptLoginBanner()), asRgb(shell::builtInPicture(shell::BuiltInPicture::LoginBanner)));
    EXPECT_TRUE(QFileInfo(keptPath()).isSymLink());
}

// A pipe in its place that nobody writes to: opening it to read would wait for a writer for ever,
// and the login window with it. A helper stands by as that writer if the banner has not come back
// within a bound, so a fault ends in a failure rather than a hung test.
TEST_F(KeptBannerTest, APipeInItsPlaceIsNotWaitedFor)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(keptPath()).constData(), 0600), 0);
    std::mutex mutex;
    std::condition_variable ended;
    bool shown = false;
    bool rescued = false;
    std::thread writer([&] {
        std::unique_lock lock(mutex);
        if (ended.wait_for(lock, std::chrono::seconds(30), [&] { return shown; }))
            return;
        // Still opening: a writer ends the wait (the pipe then holds nothing).
        const int fd = ::open(QFile::encodeName(keptPath()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        rescued = fd >= 0;
        if (fd >= 0)
            ::close(fd);
    });
    const QImage banner = asRgb(shell::keptLoginBanner());
    {
        std::lock_guard lock(mutex);
        shown = true;
    }
    ended.notify_all();
    writer.join();
    EXPECT_FALSE(rescued) << "the banner waited for a writer to the pipe in its place";
    EXPECT_EQ(banner, asRgb(shell::builtInPicture(shell::BuiltInPicture::LoginBanner)));
    EXPECT_EQ(QFileInfo(keptPath()).isFile(), false);
}

// The desktop's configuration of fonts (fontconfig) gives the desktop's font another file: the
// description Qt keeps of the font is the same, and the banner is drawn again.
TEST_F(KeptBannerTest, AFontFileChangedThroughFontconfigDrawsItAgain)
{
    shell::keptLoginBanner();
    const QByteArray before = keptBytes();
    writeKept(shelltest::keptBannerWith(before, QByteArray(BannerPixelBytes, '\0')));
    QTemporaryDir configFolder;
    const QString configFile = configFolder.filePath(QStringLiteral("fonts.conf"));
    {
        QFile file(configFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                   "<fontconfig><include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>"
                   "<match target=\"pattern\"><edit name=\"family\" mode=\"prepend\" binding=\"strong\">"
                   "<string>DejaVu Serif</string></edit></match></fontconfig>\n");
    }
    FcConfig* changed = FcConfigCreate();
    ASSERT_TRUE(
        FcConfigParseAndLoad(changed, reinterpret_cast<const FcChar8*>(configFile.toUtf8().constData()), FcTrue));
    ASSERT_TRUE(FcConfigBuildFonts(changed));
    FcConfig* saved = FcConfigReference(nullptr);
    ASSERT_TRUE(FcConfigSetCurrent(changed));
    FcConfigDestroy(changed); // the current configuration holds it
    const QImage shown = asRgb(shell::keptLoginBanner());
    const QByteArray after = keptBytes();
    FcConfigSetCurrent(saved);
    FcConfigDestroy(saved);
    EXPECT_NE(shelltest::keptBannerLine(after), shelltest::keptBannerLine(before));
    EXPECT_NE(shown.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_NE(after.right(BannerPixelBytes), QByteArray(BannerPixelBytes, '\0'));
}

// A link to a file that is not there yet: following it would make that file wherever the link
// points, with the banner in it.
TEST_F(KeptBannerTest, ALinkToNoFileInItsPlaceMakesNone)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("made.txt"));
    ASSERT_TRUE(QFile::link(target, keptPath()));
    EXPECT_EQ(asRgb(shell::keptLoginBanner()), asRgb(shell::builtInPicture(shell::BuiltInPicture::LoginBanner)));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(keptPath()).isSymLink());
}

} // namespace
