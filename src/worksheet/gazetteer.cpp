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
constexpr qsizetype kMaxPlaces = 10000;
constexpr qsizetype kMaxLines = 100000;
constexpr qsizetype kMaxNameLength = 400;
constexpr double kMaxCoordinate = 1e9;
const QByteArray kFirstLine = "Kartavel gazetteer 1";

[[noreturn]] void Damaged(int line, const QString &what)
{
    Raise(err::kBadFileFormat, QStringLiteral("The gazetteer is damaged: line %1 %2.").arg(line).arg(what));
}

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

} // namespace

QString GazetteerPathForMap(const QString &mapPath)
{
    const QFileInfo info(mapPath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".mwg");
}

std::vector<GazetteerPlace> ParseGazetteer(const QByteArray &bytes)
{
    if (bytes.size() > kMaxFileSize)
        Raise(err::kBadFileFormat, QStringLiteral("The gazetteer is too large."));
    // Line by line in place: splitting first made one array per line, 400 MB
    // for a file of line ends.
    qsizetype at = 0;
    const auto nextLine = [&] {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        const QByteArray line = QByteArray::fromRawData(bytes.constData() + at, end - at);
        at = end + 1;
        return line;
    };
    if (nextLine().trimmed() != kFirstLine)
        Raise(err::kBadFileFormat, QStringLiteral("The file is not a map gazetteer."));
    std::vector<GazetteerPlace> places;
    for (qsizetype i = 1; at <= bytes.size(); ++i) {
        if (i >= kMaxLines)
            Raise(err::kBadFileFormat, QStringLiteral("The gazetteer holds too many places."));
        QByteArray text = nextLine();
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        const int number = int(i + 1);
        const QList<QByteArray> f = text.split('\t');
        if (f.size() != 8)
            Damaged(number, QStringLiteral("does not have 8 fields"));
        GazetteerPlace place;
        if (f[0] == "country")
            place.kind = GazetteerPlace::Kind::Country;
        else if (f[0] == "capital")
            place.kind = GazetteerPlace::Kind::Capital;
        else if (f[0] == "city")
            place.kind = GazetteerPlace::Kind::City;
        else if (f[0] == "county")
            place.kind = GazetteerPlace::Kind::County;
        else
            Damaged(number, QStringLiteral("names no known kind of place"));
        place.name = QString::fromUtf8(f[1]);
        if (place.name.trimmed().isEmpty() || place.name.size() > kMaxNameLength)
            Damaged(number, QStringLiteral("has no usable name"));
        place.country = QString::fromUtf8(f[2]);
        const double population = Number(f[3], number, 1e11);
        if (population < 0)
            Damaged(number, QStringLiteral("has a negative population"));
        place.population = qint64(population);
        place.position = QPointF(Number(f[4], number, kMaxCoordinate), Number(f[5], number, kMaxCoordinate));
        place.longitude = Number(f[6], number, 360);
        place.latitude = Number(f[7], number, 90);
        places.push_back(std::move(place));
        if (qsizetype(places.size()) > kMaxPlaces)
            Raise(err::kBadFileFormat, QStringLiteral("The gazetteer holds too many places."));
    }
    return places;
}

std::vector<GazetteerPlace> LoadGazetteer(const QString &path)
{
    // Only a regular file: opening a FIFO would wait for a writer forever.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        Raise(err::kBadFileFormat, QStringLiteral("The gazetteer is not a regular file: %1").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        const Error e = FromFileError(f.error(), path);
        Raise(e.number, e.description);
    }
    if (f.size() > kMaxFileSize)
        Raise(err::kBadFileFormat, QStringLiteral("The gazetteer is too large: %1").arg(path));
    const QByteArray bytes = f.read(kMaxFileSize + 1);
    if (f.error() != QFileDevice::NoError) {
        const Error e = FromFileError(f.error(), path);
        Raise(e.number, e.description);
    }
    try {
        return ParseGazetteer(bytes);
    } catch (const KartavelError &e) {
        Raise(e.error().number, e.error().description + QStringLiteral(" (") + path + u')');
    }
}

QString FoldForSearch(const QString &text)
{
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
    return folded.toCaseFolded().simplified();
}

std::vector<int> SearchGazetteer(const std::vector<GazetteerPlace> &places, const QString &query, int limit)
{
    const QString wanted = FoldForSearch(query);
    std::vector<int> found;
    if (wanted.isEmpty() || limit <= 0)
        return found;
    std::vector<char> whole;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const QString name = FoldForSearch(places[i].name);
        bool match = name.startsWith(wanted);
        // A word inside the name: "york" finds "New York", "congo" finds "Democratic Republic of the Congo".
        for (qsizetype at = 0; !match && (at = name.indexOf(wanted, at + 1)) > 0;) {
            const QChar before = name.at(at - 1);
            match = !before.isLetterOrNumber();
        }
        if (match) {
            found.push_back(int(i));
            whole.push_back(name == wanted);
        }
    }
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const GazetteerPlace &pa = places[std::size_t(found[a])], &pb = places[std::size_t(found[b])];
        if (whole[a] != whole[b])
            return whole[a] > whole[b];
        if (pa.kind != pb.kind)
            return pa.kind < pb.kind;
        return pa.population > pb.population;
    });
    std::vector<int> result;
    for (std::size_t i = 0; i < order.size() && int(result.size()) < limit; ++i)
        result.push_back(found[order[i]]);
    return result;
}

} // namespace kartavel
