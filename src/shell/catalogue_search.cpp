/*
 * Ranks catalogue maps against typed text, and reads the map compiler's index of the places each
 * map shows. The constructor folds each entry's name, and its regions and places joined one per
 * line, exactly once. It also records where words begin in each text, so Search only has to fold
 * the typed text, split it into words and test each entry against those word starts. Search puts
 * every matching entry into one of four tiers, then stable-sorts by tier, and by place count
 * within the two lower tiers. ReadCatalogueIndex opens the file with POSIX calls and passes its
 * bytes to ParseCatalogueIndex, which keeps only lines shaped like index lines.
 */
#include "shell/catalogue_search.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "worksheet/gazetteer.h"

namespace kartavel {
namespace {

// Where the words of a folded text begin: a letter or digit after anything else.
QVector<qsizetype> WordStarts(const QString &text)
{
    QVector<qsizetype> starts;
    // Example: "sao paulo" gives starts 0 and 4; a digit counts like a letter, so "route 66" gives
    // 0 and 6.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).isLetterOrNumber() && (i == 0 || !text.at(i - 1).isLetterOrNumber()))
            starts.push_back(i);
    return starts;
}

// Splits on every character that is neither a letter nor a digit and drops empty pieces, so
// "st.-louis" gives "st" and "louis".
QStringList Words(const QString &folded)
{
    QStringList words;
    QString word;
    for (const QChar c : folded) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.push_back(word);
    return words;
}

// True when the word is a prefix of the text at one of the recorded starts: "york" matches "new
// york", but "ork" does not.
bool BeginsAWord(const QString &text, const QVector<qsizetype> &starts, const QString &word)
{
    for (const qsizetype at : starts)
        if (QStringView(text).mid(at).startsWith(word))
            return true;
    return false;
}

// Larger than any index line needs; a bigger file is not ours.
constexpr qint64 kMostIndexBytes = 8 * 1024 * 1024;

} // namespace

CatalogueSearch::CatalogueSearch(QVector<CatalogueEntry> entries) : mEntries(std::move(entries))
{
    mFolded.reserve(mEntries.size());
    for (const CatalogueEntry &e : std::as_const(mEntries)) {
        Folded f;
        f.name = FoldForSearch(e.text);
        f.nameStarts = WordStarts(f.name);
        // Folded one by one: folding simplifies white space, line breaks included.
        QStringList parts;
        for (const QString &r : e.regions)
            parts << FoldForSearch(r);
        for (const QString &s : e.shows)
            parts << FoldForSearch(s);
        // Joined with line breaks, which are not letters, so one region or place never runs on
        // into the next and each piece's first word counts as a word start.
        f.other = parts.join(u'\n');
        f.otherStarts = WordStarts(f.other);
        // Only the shown places are counted; Search uses the count to put maps that show fewer
        // places first.
        f.places = int(e.shows.size());
        mFolded.push_back(std::move(f));
    }
}

QVector<int> CatalogueSearch::Search(const QString &typed) const
{
    const QString whole = FoldForSearch(typed);
    const QStringList words = Words(whole);
    // Text with no letters or digits, such as " - ", yields no words and so finds nothing.
    if (words.isEmpty())
        return {};
    // The enum order is the ranking order: a lower value sorts first.
    enum Tier { NameBegins, NameWords, WordStartsAnywhere, Inside };
    QVector<int> found;
    QVector<int> tiers(mFolded.size(), 0);
    for (qsizetype i = 0; i < mFolded.size(); ++i) {
        const Folded &f = mFolded[i];
        bool all = true, allInName = true, allStarts = true;
        for (const QString &w : words) {
            // Each word is tried against the name first, then the regions and places; the flags
            // keep the weakest place that any word reached.
            if (BeginsAWord(f.name, f.nameStarts, w))
                continue;
            allInName = false;
            if (BeginsAWord(f.other, f.otherStarts, w))
                continue;
            allStarts = false;
            // Inside a word only when one word is typed ("exas"): of several, a fragment
            // matches too much ("am" inside every "America").
            if (words.size() > 1 || (!f.name.contains(w) && !f.other.contains(w))) {
                all = false;
                break;
            }
        }
        if (!all)
            continue;
        // NameBegins tests the whole folded text, separators included, so "new y" begins "new
        // york", while "york new" only reaches NameWords.
        tiers[i] = f.name.startsWith(whole) ? NameBegins
                   : allInName              ? NameWords
                   : allStarts              ? WordStartsAnywhere
                                            : Inside;
        found.push_back(int(i));
    }
    // The stable sort keeps catalogue order for entries that compare equal.
    std::stable_sort(found.begin(), found.end(), [&](int a, int b) {
        if (tiers[a] != tiers[b])
            return tiers[a] < tiers[b];
        // Place counts break ties only in the two lower tiers: for "texas", a map that shows 1
        // place comes before one that shows 50.
        if (tiers[a] >= WordStartsAnywhere && mFolded[a].places != mFolded[b].places)
            return mFolded[a].places < mFolded[b].places;
        return false;
    });
    return found;
}

QHash<QString, QStringList> ParseCatalogueIndex(const QByteArray &bytes)
{
    QHash<QString, QStringList> index;
    const QList<QByteArray> lines = bytes.split('\n');
    // Without this exact first line (surrounding spaces aside), nothing is read and the hash stays
    // empty.
    if (lines.isEmpty() || lines.front().trimmed() != "Kartavel catalogue 1")
        return index;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = QString::fromUtf8(line).split(u'\t');
        // A line needs a first field ending in "mw0" and at least one tab after it; any other line
        // is passed over.
        if (fields.size() < 2 || !fields.front().endsWith(QLatin1String("mw0")))
            continue;
        QStringList places;
        for (qsizetype k = 1; k < fields.size(); ++k)
            if (!fields[k].trimmed().isEmpty())
                places << fields[k].trimmed();
        // A repeated file name keeps the places of its last line; blank fields are dropped, so
        // "a.mw0\t\tFrance" gives ["France"].
        index.insert(fields.front(), places);
    }
    return index;
}

QHash<QString, QStringList> ReadCatalogueIndex(const QString &path)
{
    // Only a regular file within the limit: opening a FIFO waits for a writer
    // for ever and a device never ends. Opened without waiting, the test is
    // made on what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A path that cannot be opened reads as an empty index.
    if (fd < 0)
        return {};
    struct stat st {};
    QFile file;
    // The type and size tests are made on the descriptor already open. A file over the limit gives
    // nothing at all rather than a truncated read. On this path the QFile has not taken the
    // descriptor, so it is closed by hand.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMostIndexBytes ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    // From here the QFile owns the descriptor and closes it when it is destroyed.
    return ParseCatalogueIndex(file.read(kMostIndexBytes));
}

} // namespace kartavel
