#include "content/riddles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>

#include "util/error_reporting.h"
#include "util/ansi_text.h"
#include "util/error.h"

namespace kartavel {
namespace {

QStringList &CustomList()
{
    static QStringList list;
    return list;
}

DrawSeedSource &SeedSource()
{
    static DrawSeedSource source;
    return source;
}

quint64 ClockSeed()
{
    return static_cast<quint64>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// floor(n * r) with r uniform in [0, 1), from a generator seeded for this draw alone.
qsizetype DrawIndex(qsizetype n)
{
    const DrawSeedSource &source = SeedSource();
    const quint64 seed = source ? source() : ClockSeed();
    const quint32 words[2] = {static_cast<quint32>(seed), static_cast<quint32>(seed >> 32)};
    QRandomGenerator generator(words, 2);
    const auto index = static_cast<qsizetype>(static_cast<double>(n) * generator.generateDouble());
    return std::min(index, n - 1); // rounding must never reach n
}

QString Draw(const QStringList &list)
{
    if (list.isEmpty())
        return {};
    return list.at(DrawIndex(list.size()));
}

[[noreturn]] void RaiseFileError(const QFile &file, const QString &path)
{
    throw KartavelError(FromFileError(file.error(), path));
}

} // namespace

QString RandomRiddle()
{
    return Draw(BuiltInRiddles());
}

QString RandomQuotation()
{
    return Draw(BuiltInQuotations());
}

QString RandomCustomQuote()
{
    return Draw(CustomList());
}

std::optional<QString> RandomTextFor(const QString &source)
{
    if (source == kSourceRiddle)
        return RandomRiddle();
    if (source == kSourceQuotation)
        return RandomQuotation();
    if (source == kSourceCustom)
        return RandomCustomQuote();
    return std::nullopt;
}

const QStringList &CustomQuotes()
{
    return CustomList();
}

QString CustomQuotesPath(const QString &userDataFolder)
{
    return QDir(userDataFolder).filePath(kCustomQuotesFileName);
}

QStringList SplitCustomQuoteLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.append(DecodeAnsiText(bytes.sliced(start, i - start)));
        i += (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n') ? 2 : 1;
        start = i;
    }
    if (start < n)
        lines.append(DecodeAnsiText(bytes.sliced(start)));
    // A byte-order mark some editors put in front of UTF-8 text is no part of the first entry.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    return lines;
}

void OpenCustomQuotes(const QString &userDataFolder)
{
    ErrorScope es(QStringLiteral("modRiddles"), QStringLiteral("OpenCustomQuotes"));
    QString path;
    QByteArray bytes;
    const bool named = es.step([&] {
        if (userDataFolder.isEmpty()) // never a file in whatever the current folder is
            Raise(err::kPathNotFound, DescriptionOf(err::kPathNotFound) + QStringLiteral(": no data folder"));
        path = CustomQuotesPath(userDataFolder);
    });
    const bool present = named && es.step([&] {
        if (QFileInfo::exists(path))
            return;
        // The teacher has no list yet: start an empty one for the editor to fill.
        if (!QFileInfo(path).dir().exists())
            Raise(err::kPathNotFound,
                  DescriptionOf(err::kPathNotFound) + QStringLiteral(": ") + userDataFolder);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            RaiseFileError(file, path);
    });
    // A file that could not be made cannot be read either: one report is enough.
    if (present)
        es.step([&] {
            const QFileInfo fi(path);
            if (fi.isDir())
                Raise(err::kPathFileAccess,
                      DescriptionOf(err::kPathFileAccess) + QStringLiteral(": ") + path);
            // A pipe would block start-up and a device never ends: only a
            // regular file (also behind a link) is read, and only a small one.
            if (!fi.isFile())
                Raise(err::kBadFileFormat,
                      QStringLiteral("The custom quotations file is not a regular file: ") + path);
            const auto tooLarge = [&] {
                Raise(err::kBadFileFormat,
                      QStringLiteral("The custom quotations file is larger than %1 MB: %2")
                          .arg(kMaxCustomQuotesBytes >> 20)
                          .arg(path));
            };
            if (fi.size() > kMaxCustomQuotesBytes)
                tooLarge();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                RaiseFileError(file, path);
            bytes = file.read(kMaxCustomQuotesBytes + 1);
            if (file.error() != QFileDevice::NoError)
                RaiseFileError(file, path);
            if (bytes.size() > kMaxCustomQuotesBytes) {
                bytes.clear();
                tooLarge();
            }
        });
    // Replaced whole, also when reading failed: what was read before is gone.
    es.step([&] { CustomList() = SplitCustomQuoteLines(bytes); });
}

DrawSeedSource SetDrawSeedSource(DrawSeedSource source)
{
    DrawSeedSource old = std::move(SeedSource());
    SeedSource() = std::move(source);
    return old;
}

} // namespace kartavel
