// The catalogue's search as a table: typed text -> the maps it finds, best first.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/catalogue_search.h"
#include "util/atomic_write.h"

using namespace kartavel;

namespace {

// A small catalogue in the tree's order: region by region, as the dialog lists it.
CatalogueSearch Fixture()
{
    const QStringList na{QStringLiteral("Maps of North America")};
    const QStringList us{QStringLiteral("Maps of the United States"),
                         QStringLiteral("Maps of North America")};
    const QStringList eu{QStringLiteral("Maps of Europe")};
    const QStringList sa{QStringLiteral("Maps of South America")};
    return CatalogueSearch({
        {QStringLiteral("North America - Conic Projection"),
         na,
         {QStringLiteral("Canada"), QStringLiteral("United States"), QStringLiteral("Mexico")}},
        {QStringLiteral("United States - Conic Projection"),
         us,
         {QStringLiteral("United States"), QStringLiteral("Ohio"), QStringLiteral("Texas"),
          QStringLiteral("Georgia")}},
        {QStringLiteral("Great Lakes - Conic Projection"),
         us,
         {QStringLiteral("United States"), QStringLiteral("Canada"), QStringLiteral("Ohio")}},
        {QStringLiteral("Texas - Conic Projection"),
         us,
         {QStringLiteral("United States"), QStringLiteral("Texas")}},
        {QStringLiteral("Europe - Conic Projection"),
         eu,
         {QStringLiteral("France"), QStringLiteral("Germany"), QStringLiteral("Georgia"),
          QStringLiteral("Côte d'Ivoire")}},
        {QStringLiteral("Central Europe - Conic Projection"),
         eu,
         {QStringLiteral("Germany"), QStringLiteral("France")}},
        {QStringLiteral("France - Conic Projection"), eu, {QStringLiteral("France")}},
        {QStringLiteral("Frankfurt Area - Mercator Projection"), eu, {QStringLiteral("Germany")}},
        {QStringLiteral("São Paulo - Mercator Projection"), sa, {QStringLiteral("Brazil")}},
        {QStringLiteral("Andes - Mercator Projection"),
         sa,
         {QStringLiteral("Peru"), QStringLiteral("Chile")}},
        {QStringLiteral("Southern Africa - Conic Projection"),
         {QStringLiteral("Maps of Africa")},
         {QStringLiteral("South Africa"), QStringLiteral("Namibia"), QStringLiteral("Zambia")}},
    });
}

QStringList Found(const CatalogueSearch &search, const QString &typed)
{
    QStringList texts;
    for (const int i : search.Search(typed))
        texts << search.entries()[i].text.section(QStringLiteral(" - "), 0, 0);
    return texts;
}

} // namespace

TEST(CatalogueSearch, TypedTextFindsTheBestMapsFirst)
{
    const CatalogueSearch search = Fixture();
    struct Case {
        const char *typed;
        QStringList found; // in this order, and nothing else
    };
    const Case cases[] = {
        // A name that begins with the text first, then maps that show the place.
        {"fra", {"France", "Frankfurt Area", "Central Europe", "Europe"}},
        {"tex", {"Texas", "United States"}},
        // No map of its own: the maps showing it, the one of fewer places first.
        {"ohio", {"Great Lakes", "United States"}},
        // Case and accents are ignored both ways.
        {"SAO", {"São Paulo"}},
        {"são p", {"São Paulo"}},
        {"cote", {"Europe"}},
        // Every word must match, in any order; the name's words before the region's and places'.
        {"europe central", {"Central Europe"}},
        {"america", {"North America", "São Paulo", "Texas", "Andes", "Great Lakes", "United States"}},
        {"states united", {"United States", "Texas", "North America", "Great Lakes"}},
        // Word starts before matches inside a word ("ande" begins "Andes").
        {"ande", {"Andes"}},
        {"exas", {"Texas", "United States"}},
        {"georgia", {"United States", "Europe"}},
        // Of several words each must begin a word: "am" inside "Namibia" and "Zambia" does
        // not make Southern Africa a match for "south am".
        {"south am", {"São Paulo", "Andes"}},
        {"africa south", {"Southern Africa"}},
        {"south ibia", {}},
        {"", {}},
        {"   ", {}},
        {"-", {}},
        {"atlantis", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Found(search, QString::fromUtf8(c.typed)), c.found) << c.typed;
}

TEST(CatalogueSearch, IndexGivesEachMapItsPlacesAndPassesOverDamage)
{
    const QByteArray text = "Kartavel catalogue 1\r\n"
                            "# comment\n"
                            "EUCOFrance.mw0\tFrance\tSpain\t \n"
                            "not an index line\n"
                            "\n"
                            "USCOGreat Lakes.mw0\tOhio\tOntario\n"
                            "NAMEEmpty.mw0\n";
    const QHash<QString, QStringList> index = ParseCatalogueIndex(text);
    EXPECT_EQ(index.size(), 2);
    EXPECT_EQ(index.value(QStringLiteral("EUCOFrance.mw0")), QStringList({"France", "Spain"}));
    EXPECT_EQ(index.value(QStringLiteral("USCOGreat Lakes.mw0")), QStringList({"Ohio", "Ontario"}));
    // Without its first line it is not an index at all.
    EXPECT_TRUE(ParseCatalogueIndex("EUCOFrance.mw0\tFrance\n").isEmpty());
    EXPECT_TRUE(ParseCatalogueIndex(QByteArray()).isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(ReadCatalogueIndex(dir.filePath(QStringLiteral("missing.tsv"))).isEmpty());
    const QString path = dir.filePath(QStringLiteral("catalogue.tsv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    EXPECT_EQ(ReadCatalogueIndex(path), index);
}

// An index that is a FIFO held File > New in open() for ever; a device or a
// huge file is no index either. Each is passed over at once.
TEST(CatalogueSearch, AnIndexThatIsNoRegularFileOrTooLargeIsPassedOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("catalogue.tsv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto reading = std::async(std::launch::async, [&] { return ReadCatalogueIndex(fifo); });
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Release the reader with a writer, so that the test ends.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        ADD_FAILURE() << "reading a FIFO as the index waits for a writer";
    }
    EXPECT_TRUE(reading.get().isEmpty());

    EXPECT_TRUE(ReadCatalogueIndex(QStringLiteral("/dev/zero")).isEmpty());
    EXPECT_TRUE(ReadCatalogueIndex(dir.path()).isEmpty());
    // Past the limit: a sparse file of 64 MB that begins as an index.
    const QString big = dir.filePath(QStringLiteral("big.tsv"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Kartavel catalogue 1\nEUCOFrance.mw0\tFrance\n");
    ASSERT_TRUE(file.resize(64 << 20));
    file.close();
    EXPECT_TRUE(ReadCatalogueIndex(big).isEmpty());
}
