/*
 * Reads, checks, splits and writes place names list files. ReadPlaceNamesList checks the path,
 * reads at most one byte past the size limit and passes the bytes to ParsePlaceNamesList. The
 * parser rejects oversized or NUL-containing data, splits lines with SplitPlaceNameLines, trims
 * each line, strips byte-order marks and measures each name with PlaceNameLength. A list that is
 * not valid comes back as a ListFileProblem with no names, while file-system errors are thrown as
 * KartavelError. Writing joins the names with CR LF, encodes them and writes them through
 * WriteFileAtomically, and ListFileProblemText turns a problem into a user message.
 */
#include "content/place_names_file.h"

#include <QFile>
#include <QFileInfo>

#include "util/atomic_write.h"
#include "util/ansi_text.h"
#include "util/error.h"

namespace kartavel {

// Splits the decoded text at each CR, LF or CR LF, where CR followed by LF counts as a single line
// end. Empty lines are kept, and text that ends in a line end gives no extra empty line:
// "a\r\nb\r\rc\n" gives "a", "b", "", "c".
QStringList SplitPlaceNameLines(const QByteArray &bytes)
{
    const QString text = DecodeAnsiText(bytes);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Only text that follows the last line end and is not empty becomes a final line.
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

// Counts a high surrogate followed by a low surrogate as one character and every other UTF-16 unit
// as one: "A" followed by an emoji outside the basic plane is 3 units but 2 characters. A lone
// surrogate counts as one.
int PlaceNameLength(const QString &name)
{
    int count = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

// The checks run before any decoding: data over kMaxPlaceNamesFileBytes gives TooLarge and any NUL
// byte gives NotText, in both cases with no names.
PlaceNamesListFile ParsePlaceNamesList(const QByteArray &bytes)
{
    PlaceNamesListFile file;
    if (bytes.size() > kMaxPlaceNamesFileBytes) {
        file.problem = ListFileProblem::TooLarge;
        return file;
    }
    if (bytes.contains('\0')) {
        file.problem = ListFileProblem::NotText;
        return file;
    }
    for (const QString &line : SplitPlaceNameLines(bytes)) {
        // Byte-order marks inside the file (lists joined together, perhaps more
        // than once, with spaces around them) are no part of a name.
        QString name = line.trimmed();
        // A line of spaces, a mark, a space and "Rome" becomes "Rome"; the loop also removes marks
        // that repeat.
        while (name.startsWith(QChar(0xFEFF)))
            name = name.mid(1).trimmed();
        // Length is measured after trimming, so surrounding spaces don't count. One name that is
        // too long discards all names read so far, so a list is never loaded in part.
        if (PlaceNameLength(name) > kMaxFilePlaceName) {
            file.problem = ListFileProblem::NameTooLong;
            file.names.clear();
            return file;
        }
        // Lines that are empty after trimming, including lines holding only marks, are dropped.
        if (!name.isEmpty())
            file.names.append(name);
    }
    return file;
}

// A missing path throws as an open error. A path that is not a regular file gives NotText, and a
// file over the limit gives TooLarge, both without opening it.
PlaceNamesListFile ReadPlaceNamesList(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw KartavelError(FromFileError(QFileDevice::OpenError, path));
    // A device or pipe could block the program or never end.
    if (!info.isFile())
        return {{}, ListFileProblem::NotText};
    if (info.size() > kMaxPlaceNamesFileBytes)
        return {{}, ListFileProblem::TooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KartavelError(FromFileError(file.error(), path));
    // One byte more than allowed tells a file that grew since it was measured.
    const QByteArray bytes = file.read(kMaxPlaceNamesFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw KartavelError(FromFileError(file.error(), path));
    return ParsePlaceNamesList(bytes);
}

QByteArray EncodePlaceNamesList(const QStringList &names)
{
    // Names are joined with CR LF and no line end follows the last one, so reading the bytes back
    // gives the same names as long as each name is trimmed and not blank.
    return EncodeAnsiText(names.join(QStringLiteral("\r\n")));
}

void WritePlaceNamesList(const QString &path, const QStringList &names)
{
    // A nonzero error number from WriteFileAtomically is thrown as a KartavelError.
    if (const Error e = WriteFileAtomically(path, EncodePlaceNamesList(names)); e.number)
        throw KartavelError(e);
}

// Messages name only the file, not its folder; None, and any value outside the enum, give an empty
// string.
QString ListFileProblemText(ListFileProblem problem, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    switch (problem) {
    case ListFileProblem::None: return {};
    case ListFileProblem::NotText:
        return QStringLiteral("\"%1\" is not a text file, so it cannot be a place names list. "
                              "Please choose a text file with one place name on each line.")
            .arg(name);
    case ListFileProblem::TooLarge:
        return QStringLiteral("\"%1\" is larger than 1 MB, too large for a place names list. "
                              "Please choose a text file with one place name on each line.")
            .arg(name);
    case ListFileProblem::NameTooLong:
        return QStringLiteral("Characters in place name exceeds maximum of 40. Please adjust the file "
                              "before attempting import.");
    }
    return {};
}

} // namespace kartavel
