/*
 * Reads a map's gazetteer, a tab-separated text file, into GazetteerPlace records and searches
 * their names. LoadGazetteer checks that the path is a regular file under the size cap, reads it
 * whole and hands the bytes to ParseGazetteer. ParseGazetteer accepts format 1 or 2 from the first
 * line, then walks the rest line by line, raising err::kBadFileFormat with the line number at the
 * first bad field, so the caller gets all places or an error. Each name is folded once while
 * reading, so SearchGazetteer need fold only the query. kKinds serves both parsing and KindName,
 * and IsPhysical and IsWater depend on the order of the Kind enum.
 */
#include "worksheet/gazetteer.h"

#include "util/error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kartavel {

namespace {

// A map's gazetteer holds a few hundred places (the world's about 900) in
// some 60 kB. The caps keep a file nobody on the project wrote from costing
// hundreds of megabytes or making "Label All Countries" crawl.
constexpr qint64 kMaxFileSize = 2 * 1024 * 1024;
// kMaxPlaces counts places kept, while kMaxLines counts every line read, blanks and comments
// included, so a file of empty lines is stopped too.
constexpr qsizetype kMaxPlaces = 10000;
constexpr qsizetype kMaxLines = 100000;
constexpr qsizetype kMaxNameLength = 400;
// Positions and shape points beyond plus or minus a billion picture units are refused as damage.
constexpr double kMaxCoordinate = 1e9;
const QByteArray kFirstLine = "Kartavel gazetteer 1";
// Format 2: the physical kinds and a ninth field, the shape.
const QByteArray kFirstLine2 = "Kartavel gazetteer 2";
// A shape's points, all pieces together: a river's course on the world map
// has a few hundred.
constexpr qsizetype kMaxShapePoints = 20000;

// `file` is the word matched against a line's first field; `shown` is what KindName returns, and
// differs only for Range and Archipelago.
struct KindText {
    GazetteerPlace::Kind kind;
    const char *file; // as the gazetteer names it
    const char *shown;
};
constexpr KindText kKinds[] = {
    {GazetteerPlace::Kind::Country, "country", "country"},
    {GazetteerPlace::Kind::Capital, "capital", "capital"},
    {GazetteerPlace::Kind::City, "city", "city"},
    {GazetteerPlace::Kind::State, "state", "state"},
    {GazetteerPlace::Kind::County, "county", "county"},
    {GazetteerPlace::Kind::Continent, "continent", "continent"},
    {GazetteerPlace::Kind::Ocean, "ocean", "ocean"},
    {GazetteerPlace::Kind::Sea, "sea", "sea"},
    {GazetteerPlace::Kind::Gulf, "gulf", "gulf"},
    {GazetteerPlace::Kind::Bay, "bay", "bay"},
    {GazetteerPlace::Kind::Strait, "strait", "strait"},
    {GazetteerPlace::Kind::Lake, "lake", "lake"},
    {GazetteerPlace::Kind::River, "river", "river"},
    {GazetteerPlace::Kind::Range, "range", "mountain range"},
    {GazetteerPlace::Kind::Peak, "peak", "peak"},
    {GazetteerPlace::Kind::Desert, "desert", "desert"},
    {GazetteerPlace::Kind::Plain, "plain", "plain"},
    {GazetteerPlace::Kind::Plateau, "plateau", "plateau"},
    {GazetteerPlace::Kind::Island, "island", "island"},
    {GazetteerPlace::Kind::Archipelago, "archipelago", "islands"},
    {GazetteerPlace::Kind::Peninsula, "peninsula", "peninsula"},
    {GazetteerPlace::Kind::Cape, "cape", "cape"},
};

[[noreturn]] void Damaged(int line, const QString &what)
{
    Raise(err::kBadFileFormat, QStringLiteral("The gazetteer is damaged: line %1 %2.").arg(line).arg(what));
}

// Accepts any value whose magnitude is at most `limit`: with limit 90, "-90" is kept and "91"
// raises. Only the first 40 bytes of a bad field go into the message.
double Number(const QByteArray &field, int line, double limit)
{
    bool ok = false;
    const double v = field.toDouble(&ok);
    // The comparison also refuses NaN.
    if (!ok || !(std::abs(v) <= limit))
        Damaged(line,
                QStringLiteral("has \"%1\" where a number belongs").arg(QString::fromUtf8(field.left(40))));
    return v;
}

// A shape field: pieces split by ";", points "x,y" split by blanks.
std::vector<std::vector<QPointF>> ParseShape(const QByteArray &field, int line)
{
    // For "1,2 3,4;5,6" the first piece keeps two points and the second, with one point, is
    // dropped. Points count toward kMaxShapePoints across all pieces, dropped ones included, and
    // doubled blanks are skipped.
    std::vector<std::vector<QPointF>> pieces;
    qsizetype points = 0;
    for (const QByteArray &piece : field.split(';')) {
        std::vector<QPointF> line_;
        for (const QByteArray &pair : piece.split(' ')) {
            if (pair.isEmpty())
                continue;
            const qsizetype comma = pair.indexOf(',');
            if (comma < 0)
                Damaged(line, QStringLiteral("has a shape point without a comma"));
            if (++points > kMaxShapePoints)
                Damaged(line, QStringLiteral("has too long a shape"));
            line_.emplace_back(Number(pair.left(comma), line, kMaxCoordinate),
                               Number(pair.mid(comma + 1), line, kMaxCoordinate));
        }
        if (line_.size() >= 2)
            pieces.push_back(std::move(line_));
    }
    return pieces;
}

} // namespace

// "/maps/world.mw0" gives "/maps/world.mwg"; completeBaseName keeps all before the last dot, so
// "a.b.mw0" gives "a.b.mwg".
QString GazetteerPathForMap(const QString &mapPath)
{
    const QFileInfo info(mapPath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".mwg");
}

std::vector<GazetteerPlace> ParseGazetteer(const QByteArray &bytes)
{
    // Checked here as well as in LoadGazetteer because bytes can reach this function directly.
    if (bytes.size() > kMaxFileSize)
        Raise(err::kBadFileFormat, QStringLiteral("The gazetteer is too large."));
    // Line by line in place: splitting first made one array per line, 400 MB
    // for a file of line ends.
    qsizetype at = 0;
    // fromRawData views the bytes without copying, so a line is valid only while `bytes` lives.
    // After the last line `at` is size + 1, which ends the loop; a file ending in '\n' first
    // yields one empty line, which is skipped.
    const auto nextLine = [&] {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        const QByteArray line = QByteArray::fromRawData(bytes.constData() + at, end - at);
        at = end + 1;
        return line;
    };
    const QByteArray first = nextLine().trimmed();
    if (first != kFirstLine && first != kFirstLine2)
        Raise(err::kBadFileFormat, QStringLiteral("The file is not a map gazetteer."));
    const bool physical = first == kFirstLine2;
    std::vector<GazetteerPlace> places;
    for (qsizetype i = 1; at <= bytes.size(); ++i) {
        if (i >= kMaxLines)
            Raise(err::kBadFileFormat, QStringLiteral("The gazetteer holds too many places."));
        QByteArray text = nextLine();
        // Lines ending in CRLF are read like LF ones.
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        const int number = int(i + 1);
        const QList<QByteArray> f = text.split('\t');
        // Format 1 needs exactly eight fields, format 2 eight or nine; the message names eight in
        // both cases.
        if (f.size() != 8 && !(physical && f.size() == 9))
            Damaged(number, QStringLiteral("does not have 8 fields"));
        GazetteerPlace place;
        bool known = false;
        // "state" is refused in both formats, and physical kinds are accepted only under the
        // format 2 header.
        for (const KindText &k : kKinds) {
            // Format 1 knows the four kinds it was written with; no file names a state.
            if (f[0] == k.file && k.kind != GazetteerPlace::Kind::State &&
                (physical || !IsPhysical(k.kind))) {
                place.kind = k.kind;
                known = true;
                break;
            }
        }
        if (!known)
            Damaged(number, QStringLiteral("names no known kind of place"));
        place.name = QString::fromUtf8(f[1]);
        if (place.name.trimmed().isEmpty() || place.name.size() > kMaxNameLength)
            Damaged(number, QStringLiteral("has no usable name"));
        place.country = QString::fromUtf8(f[2]);
        // Any fractional part is dropped by the cast below; Number lets negatives through, so they
        // are refused here.
        const double population = Number(f[3], number, 1e11);
        if (population < 0)
            Damaged(number, QStringLiteral("has a negative population"));
        place.population = qint64(population);
        place.position = QPointF(Number(f[4], number, kMaxCoordinate), Number(f[5], number, kMaxCoordinate));
        place.longitude = Number(f[6], number, 360);
        place.latitude = Number(f[7], number, 90);
        if (f.size() == 9)
            place.shape = ParseShape(f[8], number);
        place.folded = FoldForSearch(place.name);
        places.push_back(std::move(place));
        // Checked after the push, so the place past kMaxPlaces raises and the whole read fails.
        if (qsizetype(places.size()) > kMaxPlaces)
            Raise(err::kBadFileFormat, QStringLiteral("The gazetteer holds too many places."));
    }
    return places;
}

std::vector<GazetteerPlace> LoadGazetteer(const QString &path)
{
    // Only a regular file: opening a FIFO would wait for a writer forever.
    const QFileInfo info(path);
    // A missing path passes this test and fails at open with its file error.
    if (info.exists() && !info.isFile())
        Raise(err::kBadFileFormat, QStringLiteral("The gazetteer is not a regular file: %1").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        const Error e = FromFileError(f.error(), path);
        Raise(e.number, e.description);
    }
    if (f.size() > kMaxFileSize)
        Raise(err::kBadFileFormat, QStringLiteral("The gazetteer is too large: %1").arg(path));
    // Reading at most one byte over the cap means a file that grew after the size check still
    // fails the check in ParseGazetteer.
    const QByteArray bytes = f.read(kMaxFileSize + 1);
    if (f.error() != QFileDevice::NoError) {
        const Error e = FromFileError(f.error(), path);
        Raise(e.number, e.description);
    }
    // A parse error is raised again with the file's path appended in brackets.
    try {
        return ParseGazetteer(bytes);
    } catch (const KartavelError &e) {
        Raise(e.error().number, e.error().description + QStringLiteral(" (") + path + u')');
    }
}

bool IsPhysical(GazetteerPlace::Kind kind)
{
    // Continent and every kind declared after it count as physical.
    return kind >= GazetteerPlace::Kind::Continent;
}

bool IsWater(GazetteerPlace::Kind kind)
{
    // The range Ocean through River covers ocean, sea, gulf, bay, strait, lake and river.
    return kind >= GazetteerPlace::Kind::Ocean && kind <= GazetteerPlace::Kind::River;
}

QString KindName(GazetteerPlace::Kind kind)
{
    for (const KindText &k : kKinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.shown);
    return {};
}

PhysicalGroup GroupOf(GazetteerPlace::Kind kind)
{
    using K = GazetteerPlace::Kind;
    switch (kind) {
    case K::Ocean:
    case K::Sea: return PhysicalGroup::OceansAndSeas;
    case K::Gulf:
    case K::Bay:
    case K::Strait: return PhysicalGroup::GulfsAndStraits;
    case K::Lake: return PhysicalGroup::Lakes;
    case K::River: return PhysicalGroup::Rivers;
    case K::Range: return PhysicalGroup::Ranges;
    case K::Peak: return PhysicalGroup::Peaks;
    case K::Desert:
    case K::Plain:
    case K::Plateau: return PhysicalGroup::Deserts;
    case K::Island:
    case K::Archipelago: return PhysicalGroup::Islands;
    case K::Peninsula:
    case K::Cape: return PhysicalGroup::Peninsulas;
    // The non-physical kinds (Country, Capital, City, State, County) fall here as well.
    default: return PhysicalGroup::Continents;
    }
}

QString GroupName(PhysicalGroup group)
{
    switch (group) {
    case PhysicalGroup::Continents: return QStringLiteral("Continents");
    case PhysicalGroup::OceansAndSeas: return QStringLiteral("Oceans and seas");
    case PhysicalGroup::GulfsAndStraits: return QStringLiteral("Gulfs, bays and straits");
    case PhysicalGroup::Lakes: return QStringLiteral("Lakes");
    case PhysicalGroup::Rivers: return QStringLiteral("Rivers");
    case PhysicalGroup::Ranges: return QStringLiteral("Mountain ranges");
    case PhysicalGroup::Peaks: return QStringLiteral("Peaks");
    case PhysicalGroup::Deserts: return QStringLiteral("Deserts, plains and plateaus");
    case PhysicalGroup::Islands: return QStringLiteral("Islands");
    case PhysicalGroup::Peninsulas: return QStringLiteral("Peninsulas and capes");
    }
    return {};
}

QString FoldForSearch(const QString &text)
{
    // NFKD splits "ü" into "u" and a combining mark, which the loop drops, so "Zürich" becomes
    // "zurich"; it also splits compatibility characters such as ligatures.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
            cat == QChar::Mark_Enclosing)
            continue;
        folded += c;
    }
    // Letters that do not decompose into a base letter and a mark.
    folded.replace(QChar(0x00DF), QStringLiteral("ss"));
    folded.replace(QChar(0x00D8), QLatin1Char('o'));
    folded.replace(QChar(0x00F8), QLatin1Char('o'));
    folded.replace(QChar(0x0141), QLatin1Char('l'));
    folded.replace(QChar(0x0142), QLatin1Char('l'));
    folded.replace(QChar(0x0110), QLatin1Char('d'));
    folded.replace(QChar(0x0111), QLatin1Char('d'));
    folded.replace(QChar(0x00C6), QStringLiteral("ae"));
    folded.replace(QChar(0x00E6), QStringLiteral("ae"));
    folded.replace(QChar(0x2019), QLatin1Char('\''));
    // simplified trims the ends and turns each run of whitespace into one space, so "  new   york"
    // matches "new york".
    return folded.toCaseFolded().simplified();
}

std::vector<int> SearchGazetteer(const std::vector<GazetteerPlace> &places, const QString &query, int limit)
{
    const QString wanted = FoldForSearch(query);
    std::vector<int> found;
    // A query that folds to nothing, such as only blanks or only marks, finds nothing.
    if (wanted.isEmpty() || limit <= 0)
        return found;
    std::vector<char> whole;
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Places built without the reader may have `folded` empty; their names are folded on each
        // search.
        const QString name = places[i].folded.isEmpty() ? FoldForSearch(places[i].name) : places[i].folded;
        bool match = name.startsWith(wanted);
        // A word inside the name: "york" finds "New York", "congo" finds "Democratic Republic of the Congo".
        for (qsizetype at = 0; !match && (at = name.indexOf(wanted, at + 1)) > 0;) {
            const QChar before = name.at(at - 1);
            match = !before.isLetterOrNumber();
        }
        if (match) {
            found.push_back(int(i));
            // `whole` runs parallel to `found`, marking names equal to the whole query.
            whole.push_back(name == wanted);
        }
    }
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Exact names first, then by Kind order (Country, Capital, City ...), then larger population;
    // stable_sort keeps file order among equals.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const GazetteerPlace &pa = places[std::size_t(found[a])], &pb = places[std::size_t(found[b])];
        if (whole[a] != whole[b])
            return whole[a] > whole[b];
        if (pa.kind != pb.kind)
            return pa.kind < pb.kind;
        return pa.population > pb.population;
    });
    std::vector<int> result;
    // The limit applies after sorting, so the best-ranked matches are the ones kept.
    for (std::size_t i = 0; i < order.size() && int(result.size()) < limit; ++i)
        result.push_back(found[order[i]]);
    return result;
}

} // namespace kartavel
