// The teacher's own list: reading customqt.txt and drawing from it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include "content/riddles.h"
#include "test_support.h"
#include "util/message_box.h"

using namespace kartavel;

namespace {

using kartavel::test::BoxRecorder;

// Swaps the draw seed source for the lifetime of one scope. The constructor installs the given
// source and keeps whatever SetDrawSeedSource hands back as the old one, and the destructor puts
// that back. A test's counting seed therefore cannot reach later tests, even when an ASSERT
// returns early.
class SeedGuard {
public:
    explicit SeedGuard(DrawSeedSource source) : mOld(SetDrawSeedSource(std::move(source))) {}
    ~SeedGuard() { SetDrawSeedSource(std::move(mOld)); }

private:
    // The source that was active before construction; it is moved back in the destructor.
    DrawSeedSource mOld;
};

// Writes the bytes to path, replacing any file there, and the ASSERT on the count catches a short
// write. An ASSERT here only returns from this helper, so the calling test records the failure and
// goes on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare equal here. Tests that must tell them apart also check QFileInfo::exists.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a QStringList from UTF-16 literals, e.g. L({u"a", u"b"}) gives two entries. Expected
// values with accented letters, typographic quotes or the euro sign then need no assumption about
// the source file's encoding.
QStringList L(std::initializer_list<const char16_t *> texts)
{
    QStringList l;
    for (const char16_t *t : texts)
        l.append(QString::fromUtf16(t));
    return l;
}

// Leaves the in-memory list empty again for the next test.
void ClearCustomQuotes()
{
    // Opens a fresh, empty temporary folder, which the FileCases table shows gives an empty list
    // and no message. The folder itself is removed when dir goes out of scope.
    QTemporaryDir dir;
    OpenCustomQuotes(dir.path());
}

} // namespace

// Pairs file bytes with the list OpenCustomQuotes must produce. CR LF, lone CR and lone LF each
// end a line, and a last line without an end still counts. The reader keeps empty lines and
// surrounding blanks, and a leading UTF-8 byte-order mark is skipped. Each line is decoded on its
// own, so UTF-8 and Windows-1252 lines can sit in one file.
TEST(CustomQuotes, FileCases)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> bytes; // nullopt: no file at all
        QStringList expected;
    };
    const Case cases[] = {
        {"absent", std::nullopt, {}},
        {"empty file", QByteArray(), {}},
        {"one line", QByteArray("Only this one\r\n"), L({u"Only this one"})},
        {"CR LF", QByteArray("first\r\nsecond\r\nthird\r\n"), L({u"first", u"second", u"third"})},
        {"CR only", QByteArray("first\rsecond\rthird\r"), L({u"first", u"second", u"third"})},
        {"LF only", QByteArray("first\nsecond\nthird\n"), L({u"first", u"second", u"third"})},
        {"no final line end", QByteArray("first\r\nlast"), L({u"first", u"last"})},
        {"empty middle line", QByteArray("first\r\n\r\nthird\r\n"), L({u"first", u"", u"third"})},
        {"only a line end", QByteArray("\r\n"), L({u""})},
        {"CR then CR LF", QByteArray("a\r\r\nb"), L({u"a", u"", u"b"})},
        {"Windows-1252",
         QByteArray("Caf\xe9 \x93"
                    "d\xe9j\xe0 vu\x94 \x80"
                    "5\r\n"),
         L({u"Caf\u00e9 \u201cd\u00e9j\u00e0 vu\u201d \u20ac5"})},
        {"UTF-8", QByteArray("Caf\xc3\xa9\r\n"), L({u"Caf\u00e9"})},
        {"lines of both encodings", QByteArray("Caf\xe9\r\nna\xc3\xafve"), L({u"Caf\u00e9", u"na\u00efve"})},
        {"UTF-8 byte-order mark",
         QByteArray("\xef\xbb\xbf"
                    "first\r\nsecond"),
         L({u"first", u"second"})},
        {"blanks kept", QByteArray("  spaced  \r\n\t"), L({u"  spaced  ", u"\t"})},
    };
    // Each case gets its own folder and its own BoxRecorder, so no file or message from one case
    // can reach the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoxRecorder boxes;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("customqt.txt"));
        // In the absent case nothing is written, so OpenCustomQuotes finds no file at all.
        if (c.bytes)
            WriteFile(path, *c.bytes);

        OpenCustomQuotes(dir.path());

        EXPECT_EQ(CustomQuotes(), c.expected);
        EXPECT_TRUE(boxes.boxes.empty());
        // The file is never changed by reading; a missing one now exists, empty.
        EXPECT_TRUE(QFileInfo::exists(path));
        // value_or yields an empty array for the absent case, which matches the empty file that
        // opening is expected to have created.
        EXPECT_EQ(ReadFile(path), c.bytes.value_or(QByteArray()));

        // Every custom draw comes from the list, or is empty with no list.
        quint64 seed = 0;
        // The seed counts up from 0, one step per draw, so the 50 draws use 50 different seeds.
        // drawn must equal the whole expected set, so every entry has to turn up at least once,
        // not merely stay inside the list.
        SeedGuard g([&seed] { return seed++; });
        QSet<QString> drawn;
        for (int i = 0; i < 50; ++i)
            drawn.insert(RandomCustomQuote());
        // With an empty list the only possible draw is the empty string, so the expected set holds
        // that one value instead of being empty.
        const QSet<QString> expected = c.expected.isEmpty()
                                           ? QSet<QString>{QString()}
                                           : QSet<QString>(c.expected.begin(), c.expected.end());
        EXPECT_EQ(drawn, expected);
    }
    // Empties the global list so that later tests start from nothing.
    ClearCustomQuotes();
}

// The source name is matched by case: "Custom" draws from the list, while "custom" is no known
// source and gives nullopt. Once the list is emptied, "Custom" still answers, with an empty string
// rather than nullopt.
TEST(CustomQuotes, CustomSourceDrawsFromTheList)
{
    QTemporaryDir dir;
    WriteFile(CustomQuotesPath(dir.path()), "mine\r\n");
    OpenCustomQuotes(dir.path());
    EXPECT_EQ(RandomTextFor(QStringLiteral("Custom")), std::optional<QString>(QStringLiteral("mine")));
    EXPECT_EQ(RandomTextFor(QStringLiteral("custom")), std::nullopt);
    ClearCustomQuotes();
    EXPECT_EQ(RandomTextFor(QStringLiteral("Custom")), std::optional<QString>(QString()));
}

// A second OpenCustomQuotes replaces the whole list instead of adding to it. The first check also
// pins the file name and that the file sits directly in the data folder.
TEST(CustomQuotes, ReadingAgainReplacesTheList)
{
    QTemporaryDir dir;
    const QString path = CustomQuotesPath(dir.path());
    EXPECT_EQ(path, dir.path() + QStringLiteral("/customqt.txt"));
    WriteFile(path, "one\r\ntwo\r\nthree\r\n");
    OpenCustomQuotes(dir.path());
    ASSERT_EQ(CustomQuotes().size(), 3);

    // As after the custom editor saved a new list.
    WriteFile(path, "the new one\r\n");
    OpenCustomQuotes(dir.path());
    EXPECT_EQ(CustomQuotes(), QStringList{QStringLiteral("the new one")});
    EXPECT_EQ(RandomCustomQuote(), QStringLiteral("the new one"));
    ClearCustomQuotes();
}

// Each failure must give exactly one error box naming the module, the procedure and an error
// number. It must also empty the list loaded before, not keep stale entries.
TEST(CustomQuotes, FailuresAreReportedAndLeaveTheListEmpty)
{
    QTemporaryDir dir;
    WriteFile(CustomQuotesPath(dir.path()), "kept before\r\n");
    OpenCustomQuotes(dir.path());
    ASSERT_EQ(CustomQuotes().size(), 1);

    struct Case {
        const char *name;
        QString folder;
        const char *number;
    };
    QTemporaryDir other;
    QDir(other.path()).mkdir(QStringLiteral("customqt.txt")); // a folder where the file should be
    const Case cases[] = {
        {"data folder missing", dir.filePath(QStringLiteral("no such folder")), "Error: 76"},
        {"a folder in the file's place", other.path(), "Error: 75"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The good list is reloaded at the start of every case, so the emptiness checked below
        // comes from this case's failure alone.
        OpenCustomQuotes(dir.path());
        ASSERT_EQ(CustomQuotes().size(), 1);

        BoxRecorder boxes;
        OpenCustomQuotes(c.folder);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const QString &text = boxes.boxes[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("Module: modRiddles"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Procedure: OpenCustomQuotes"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.number))) << text.toStdString();
        EXPECT_TRUE(CustomQuotes().isEmpty());
        EXPECT_EQ(RandomCustomQuote(), QString());
    }
    // A failed open does not create a missing data folder, unlike a missing file inside a folder
    // that exists.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no such folder"))));
}

// Splits the starter list kept in the source tree with SplitCustomQuoteLines. Every entry must be
// non-blank and at most 300 characters, the same length the editor's input box allows.
TEST(CustomQuotes, StarterFileBesideTheProgram)
{
    const QByteArray source = ReadFile(test::SourceDir() + QStringLiteral("/data/customqt.txt"));
    const QStringList entries = SplitCustomQuoteLines(source);
    ASSERT_FALSE(entries.isEmpty());
    for (const QString &e : entries) {
        EXPECT_FALSE(e.trimmed().isEmpty());
        EXPECT_LE(e.size(), 300);
    }
    // The build puts a copy beside the executable, where start-up looks for it.
    EXPECT_EQ(ReadFile(test::BinaryDir() + QStringLiteral("/customqt.txt")), source);
}

TEST(CustomQuotes, HostileFilesAreRefusedWithOneMessageNamingTheFile)
{
    // A pipe (reading it would block start-up for ever), a link to a device
    // that never ends, and a file far larger than any teacher's list.
    struct Case {
        const char *name;
        // Creates the hostile object at the list's path. It runs before the BoxRecorder exists, so
        // only messages from opening are counted.
        std::function<void(const QString &path)> make;
        const char *says;
    };
    const Case cases[] = {
        {"pipe", [](const QString &path) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "not a regular file"},
        {"link to /dev/zero",
         [](const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         "not a regular file"},
        {"too large",
         [](const QString &path) { WriteFile(path, QByteArray(kMaxCustomQuotesBytes + 1, '\n')); },
         "larger than 4 MB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = CustomQuotesPath(dir.path());
        c.make(path);
        BoxRecorder boxes;
        OpenCustomQuotes(dir.path());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        // Both the reason and the full path must appear in the one message, so the teacher can
        // find the file.
        EXPECT_TRUE(boxes.boxes[0].text.contains(QLatin1String(c.says))) << boxes.boxes[0].text.toStdString();
        EXPECT_TRUE(boxes.boxes[0].text.contains(path)) << boxes.boxes[0].text.toStdString();
        EXPECT_TRUE(CustomQuotes().isEmpty());
    }
    // Just under the limit is still a list.
    QTemporaryDir dir;
    // kMaxCustomQuotesBytes - 2 bytes plus CR LF come to exactly kMaxCustomQuotesBytes, one byte
    // under the refused "too large" case. The file must still load as one entry, with no message.
    WriteFile(CustomQuotesPath(dir.path()), QByteArray(kMaxCustomQuotesBytes - 2, 'x') + "\r\n");
    BoxRecorder boxes;
    OpenCustomQuotes(dir.path());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(CustomQuotes().size(), 1);
    ClearCustomQuotes();
}
