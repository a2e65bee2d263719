// The place names list file: line ends from any editor, the length limit,
// files that are no list, the text encodings, and writing through a
// temporary file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "content/place_names_file.h"
#include "test_support.h"
#include "util/error.h"

using namespace kartavel;

namespace {

// Writes the bytes to a new file in the temporary folder and returns its path; the QFile closes
// and flushes when it goes out of scope, so the file is complete before the caller reads it.
QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

TEST(PlaceNamesFile, LineEnds)
{
    const QStringList three{QStringLiteral("Oslo"), QStringLiteral("Bern"), QStringLiteral("Riga")};
    struct Case {
        const char *what;
        QByteArray bytes;
        QStringList names;
    };
    // In the last case, "\n\r" counts as two line ends with an empty line between them, and that
    // blank line is dropped. So "Oslo\n\rBern" gives two names, not three.
    const Case cases[] = {
        {"CR", "Oslo\rBern\rRiga", three},
        {"CR LF", "Oslo\r\nBern\r\nRiga\r\n", three},
        {"LF", "Oslo\nBern\nRiga\n", three},
        {"mixed", "Oslo\r\nBern\nRiga\r", three},
        {"last line without an end", "Oslo\r\nBern\r\nRiga", three},
        {"blank lines dropped, names trimmed", "\r\n  Oslo \r\n\r\n\tBern\n \nRiga", three},
        {"empty file", "", {}},
        {"LF CR is two line ends", "Oslo\n\rBern", {QStringLiteral("Oslo"), QStringLiteral("Bern")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PlaceNamesListFile f = ParsePlaceNamesList(c.bytes);
        EXPECT_EQ(f.problem, ListFileProblem::None);
        EXPECT_EQ(f.names, c.names);
    }
    // The splitter keeps empty lines, so "a\r\n\r\nb" gives three entries. Blank lines are dropped
    // only by ParsePlaceNamesList.
    EXPECT_EQ(SplitPlaceNameLines("a\r\n\r\nb"),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

TEST(PlaceNamesFile, NameLengthAndFilesThatAreNoList)
{
    const QByteArray forty(40, 'x');
    const QByteArray fortyOne(41, 'x');
    // Exactly 40 characters is still accepted, and here it is the second name. The cases below
    // show that 41 is refused.
    EXPECT_EQ(ParsePlaceNamesList("Oslo\r\n" + forty).names.value(1), QString::fromLatin1(forty));
    // 40 accented letters are 40 characters, though 80 bytes.
    const QString accented = QString(40, QChar(0x00E9));
    EXPECT_EQ(ParsePlaceNamesList(accented.toUtf8()).problem, ListFileProblem::None);

    struct Case {
        const char *what;
        QByteArray bytes;
        ListFileProblem problem;
    };
    // Every problem case must leave names empty, so a caller never gets part of a list. Each
    // problem must also have its own message text.
    const Case cases[] = {
        {"41 characters", "Oslo\r\n" + fortyOne + "\r\nBern", ListFileProblem::NameTooLong},
        {"41 characters between line feeds", fortyOne + "\n" + fortyOne, ListFileProblem::NameTooLong},
        {"NUL bytes", QByteArray("Oslo\0Bern", 9), ListFileProblem::NotText},
        {"over 1 MB", QByteArray(kMaxPlaceNamesFileBytes + 1, 'a'), ListFileProblem::TooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PlaceNamesListFile f = ParsePlaceNamesList(c.bytes);
        EXPECT_EQ(f.problem, c.problem);
        EXPECT_TRUE(f.names.isEmpty());
        EXPECT_FALSE(ListFileProblemText(c.problem, QStringLiteral("/x/list.txt")).isEmpty());
    }
    // The name-too-long message does not depend on the path, so an empty path still gives the full
    // text.
    EXPECT_EQ(ListFileProblemText(ListFileProblem::NameTooLong, {}),
              QStringLiteral("Characters in place name exceeds maximum of 40. Please adjust the file before "
                             "attempting import."));
}

TEST(PlaceNamesFile, Encodings)
{
    // UTF-8 (with or without its byte-order mark) and Windows-1252 from older files.
    EXPECT_EQ(ParsePlaceNamesList("Z\xC3\xBCrich\r\nK\xC3\xB8"
                                  "benhavn")
                  .names,
              (QStringList{QStringLiteral("Zürich"), QStringLiteral("København")}));
    EXPECT_EQ(ParsePlaceNamesList("\xEF\xBB\xBFQu\xC3\xA9"
                                  "bec")
                  .names,
              QStringList{QStringLiteral("Québec")});
    // These bytes are not valid UTF-8, so the file is read as Windows-1252: 0xFC becomes ü, 0xE3
    // becomes ã and 0x80 becomes the euro sign.
    EXPECT_EQ(ParsePlaceNamesList("Z\xFCrich\r\nS\xE3o Paulo\r\n\x80").names,
              (QStringList{QStringLiteral("Zürich"), QStringLiteral("São Paulo"), QStringLiteral("€")}));

    // Found by fuzzing: marks left inside lists joined together, twice over or
    // after spaces, made names of an invisible mark (or kept one before a
    // name) that the saved list then lost. None is part of a name, and what
    // is read is saved and read again the same.
    const QByteArray bom = "\xEF\xBB\xBF";
    // Marks appear at a line start, repeated, after blanks, and alone on a line. The line made
    // only of a mark must disappear, just like a blank line.
    const QByteArray joined =
        "Rhine\n" + bom + "Danube\n" + bom + bom + "\n  " + bom + " Volga\n" + bom + bom + "Elbe\n";
    const QStringList rivers{QStringLiteral("Rhine"), QStringLiteral("Danube"), QStringLiteral("Volga"),
                             QStringLiteral("Elbe")};
    const PlaceNamesListFile read = ParsePlaceNamesList(joined);
    EXPECT_EQ(read.names, rivers);
    // Writing the parsed names and parsing them again must give the same list.
    EXPECT_EQ(ParsePlaceNamesList(EncodePlaceNamesList(read.names)).names, rivers);
}

TEST(PlaceNamesFile, SaveAndReopen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capitals.txt"));
    const QStringList names{QStringLiteral("Reykjavík"), QStringLiteral("Dublin"), QStringLiteral("Łódź"),
                            QStringLiteral("Athens")};
    WritePlaceNamesList(path, names);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved form is UTF-8 without a byte-order mark, with CR LF between names and none after
    // the last one.
    EXPECT_EQ(f.readAll(), QStringLiteral("Reykjavík\r\nDublin\r\nŁódź\r\nAthens").toUtf8());
    EXPECT_EQ(ReadPlaceNamesList(path).names, names);

    // Replacing a list that exists; a failed write leaves the old file whole.
    WritePlaceNamesList(path, {QStringLiteral("Lima")});
    EXPECT_EQ(ReadPlaceNamesList(path).names, QStringList{QStringLiteral("Lima")});
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/list.txt"));
    EXPECT_THROW(WritePlaceNamesList(missingFolder, names), KartavelError);
    // Without write permission on the folder, the temporary file cannot be created there. The
    // write must then throw and leave the existing "Lima" file untouched.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(dir.path()).isWritable()) { // not when the tests run as root
        EXPECT_THROW(WritePlaceNamesList(path, names), KartavelError);
        EXPECT_EQ(ReadPlaceNamesList(path).names, QStringList{QStringLiteral("Lima")});
    }
    // Write permission is given back so that QTemporaryDir can delete the folder when the test
    // ends.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(PlaceNamesFile, ReadingRefusesWhatIsNoList)
{
    QTemporaryDir dir;
    EXPECT_EQ(ReadPlaceNamesList(
                  Write(dir, QStringLiteral("big.txt"), QByteArray(kMaxPlaceNamesFileBytes + 10, 'a')))
                  .problem,
              ListFileProblem::TooLarge);
    // A folder and /dev/zero come back as a NotText problem, not as a thrown error.
    EXPECT_EQ(ReadPlaceNamesList(dir.path()).problem, ListFileProblem::NotText); // a folder
    EXPECT_EQ(ReadPlaceNamesList(QStringLiteral("/dev/zero")).problem, ListFileProblem::NotText);
    // A missing file is different: it throws KartavelError carrying err::kFileNotFound.
    // ADD_FAILURE is reached only if nothing is thrown.
    try {
        ReadPlaceNamesList(dir.filePath(QStringLiteral("missing.txt")));
        ADD_FAILURE() << "no error for a missing file";
    } catch (const KartavelError &e) {
        EXPECT_EQ(e.error().number, err::kFileNotFound);
    }
}

} // namespace
