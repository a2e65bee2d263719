#pragma once
// The place names list file: plain text, one name per line in list order,
// without numbers, quotes or header. Lines end at CR, CR LF or LF (files come
// from Windows editors and from Linux ones); the writer separates names with
// CR LF, which every reader of such lists takes. Text is written UTF-8 and
// read UTF-8, falling back to Windows-1252 for files made on Windows.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kartavel {

// A typed name, a name read from a file, and the names a worksheet takes.
inline constexpr int kMaxTypedPlaceName = 30;
inline constexpr int kMaxFilePlaceName = 40;
inline constexpr int kMaxListPlaceNames = 100;
// Larger files are not lists of names (100 names of 40 characters take 4 KB).
inline constexpr qint64 kMaxPlaceNamesFileBytes = 1024 * 1024;

inline const QString kPlaceNamesFilter = QStringLiteral("Place Names List (*.txt)");
inline const QString kPlaceNamesExtension = QStringLiteral("txt");

enum class ListFileProblem {
    None,
    NotText,     // NUL bytes, or not a regular file
    TooLarge,    // over kMaxPlaceNamesFileBytes
    NameTooLong, // a name over kMaxFilePlaceName characters
};

struct PlaceNamesListFile {
    QStringList names;
    ListFileProblem problem = ListFileProblem::None;
};

// The lines of a file's bytes: a last line without a line end counts; an
// initial UTF-8 byte-order mark is dropped.
QStringList SplitPlaceNameLines(const QByteArray &bytes);

// Judges and splits file bytes: names are trimmed, blank lines dropped.
PlaceNamesListFile ParsePlaceNamesList(const QByteArray &bytes);

// Reads a list file. File errors raise a KartavelError (util/error.h); a file
// that is no list comes back with its problem and no names.
PlaceNamesListFile ReadPlaceNamesList(const QString &path);

// The file's bytes for `names`, and writing them through a temporary file
// (an existing file stays as it was when writing fails; raises on failure).
QByteArray EncodePlaceNamesList(const QStringList &names);
void WritePlaceNamesList(const QString &path, const QStringList &names);

// The message that explains a problem to the user ("" for None).
QString ListFileProblemText(ListFileProblem problem, const QString &path);

// Characters as the user counts them (an accented letter or a symbol outside
// the basic plane is one).
int PlaceNameLength(const QString &name);

} // namespace kartavel
