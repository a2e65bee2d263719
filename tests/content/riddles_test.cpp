// The built-in riddles and quotations, and how an entry is drawn.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "content/riddles.h"

using namespace kartavel;

namespace {

// Every draw takes its seed from here while the guard lives.
class SeedGuard {
public:
    explicit SeedGuard(DrawSeedSource source) : mOld(SetDrawSeedSource(std::move(source))) {}
    ~SeedGuard() { SetDrawSeedSource(std::move(mOld)); }

private:
    DrawSeedSource mOld;
};

// One line of printable text, as the header field shows it.
void ExpectOneCleanLine(const QString &entry)
{
    EXPECT_FALSE(entry.isEmpty());
    EXPECT_EQ(entry, entry.trimmed()) << entry.toStdString();
    EXPECT_LE(entry.size(), 300) << entry.toStdString(); // what the custom editor allows too
    for (const QChar c : entry)
        EXPECT_TRUE(c.isPrint()) << entry.toStdString();
}

const QString kTwister = QStringLiteral("Tongue Twister: ");

} // namespace

TEST(BuiltInTexts, ListSizes)
{
    EXPECT_EQ(BuiltInRiddles().size(), 158);
    EXPECT_EQ(BuiltInQuotations().size(), 102);
}

TEST(BuiltInTexts, RiddlesAreQuestionBlanksAnswer)
{
    // Question, a gap of blanks, answer. Our lists always leave two blanks, so
    // the gap stands out from the single blanks inside a knock-knock question.
    static const QRegularExpression riddle(QStringLiteral(R"(^(\S.*?\?)( {2,3})(\S.*[.!?])$)"));
    static const QRegularExpression knock(
        QStringLiteral(R"(^Knock, knock! Who's there\? ([A-Z][a-z]+)\. \1 who\?  \S)"));
    static const QRegularExpression doubleBlank(QStringLiteral("  "));
    int twisters = 0;
    int knocks = 0;
    for (const QString &entry : BuiltInRiddles()) {
        SCOPED_TRACE(entry.toStdString());
        ExpectOneCleanLine(entry);
        if (entry.startsWith(kTwister)) {
            ++twisters;
            const QString words = entry.mid(kTwister.size());
            EXPECT_FALSE(words.contains(doubleBlank));
            EXPECT_TRUE(words.front().isUpper());
            EXPECT_TRUE(words.endsWith(u'.') || words.endsWith(u'!') || words.endsWith(u'?'));
            continue;
        }
        if (entry.startsWith(QStringLiteral("Knock, knock!"))) {
            ++knocks;
            EXPECT_TRUE(knock.match(entry).hasMatch());
        }
        const QRegularExpressionMatch m = riddle.match(entry);
        ASSERT_TRUE(m.hasMatch());
        EXPECT_FALSE(m.captured(1).contains(doubleBlank));
        EXPECT_FALSE(m.captured(3).contains(doubleBlank));
    }
    EXPECT_GE(twisters, 10);
    EXPECT_GE(knocks, 10);
}

TEST(BuiltInTexts, QuotationsAreAttributed)
{
    // Name or source; then its years, or ", " and a description or a 'title'.
    static const QRegularExpression attribution(QStringLiteral(
        R"(^[A-Z][^()',]*(?: \((?:c\. )?\d{1,4}(?: BC)?-(?:AD )?\d{1,4}(?: BC)?\)|, '[^ ].*[^ ]'|, [^' ][^']*)?$)"));
    int withYears = 0;
    int withTitle = 0;
    for (const QString &entry : BuiltInQuotations()) {
        SCOPED_TRACE(entry.toStdString());
        ExpectOneCleanLine(entry);
        const QStringList parts = entry.split(QStringLiteral(" - "));
        ASSERT_EQ(parts.size(), 2);
        const QString &words = parts[0];
        const QString &who = parts[1];
        EXPECT_TRUE(words.endsWith(u'.') || words.endsWith(u'!') || words.endsWith(u'?'));
        EXPECT_TRUE(attribution.match(who).hasMatch());
        withYears += who.endsWith(u')');
        withTitle += who.endsWith(u'\'');
        // Years read oldest first.
        static const QRegularExpression years(
            QStringLiteral(R"(\((?:c\. )?(\d+)( BC)?-(AD )?(\d+)( BC)?\)$)"));
        if (const QRegularExpressionMatch y = years.match(who); y.hasMatch()) {
            // "470-399 BC": both years are BC; "4 BC-AD 65": only the first.
            const bool diedBC = !y.captured(5).isEmpty();
            const bool bornBC = !y.captured(2).isEmpty() || (diedBC && y.captured(3).isEmpty());
            const int born = y.captured(1).toInt() * (bornBC ? -1 : 1);
            const int died = y.captured(4).toInt() * (diedBC ? -1 : 1);
            EXPECT_LT(born, died);
        }
    }
    EXPECT_GE(withYears, 20);
    EXPECT_GE(withTitle, 20);
}

TEST(BuiltInTexts, NoQuotationOfUnclearStatusOrDoubtfulAuthor)
{
    // Lines from private letters whose copyright is unclear in some
    // countries, and well-known misattributions: none of them is printed.
    const char *const refused[] = {
        "riding a bicycle",     // Einstein, letter of 1930
        "passionately curious", // Einstein, letter of 1952
        "The world is a book",  // not found in Augustine's writings
        "Be the change",        // not Gandhi's words
    };
    for (const QString &q : BuiltInQuotations())
        for (const char *text : refused)
            EXPECT_FALSE(q.contains(QLatin1String(text), Qt::CaseInsensitive)) << q.toStdString();
}

TEST(BuiltInTexts, NoEntryTwice)
{
    const QSet<QString> riddles(BuiltInRiddles().begin(), BuiltInRiddles().end());
    const QSet<QString> quotations(BuiltInQuotations().begin(), BuiltInQuotations().end());
    EXPECT_EQ(riddles.size(), BuiltInRiddles().size());
    EXPECT_EQ(quotations.size(), BuiltInQuotations().size());
    EXPECT_FALSE(riddles.intersects(quotations));
}

TEST(Draws, FixedSeedGivesTheSameEntry)
{
    for (const quint64 seed : {0ull, 1ull, 42ull, 0xFFFFFFFFFFFFFFFFull}) {
        SeedGuard g([seed] { return seed; });
        const QString riddle = RandomRiddle();
        const QString quotation = RandomQuotation();
        EXPECT_TRUE(BuiltInRiddles().contains(riddle));
        EXPECT_TRUE(BuiltInQuotations().contains(quotation));
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(RandomRiddle(), riddle);
            EXPECT_EQ(RandomQuotation(), quotation);
        }
    }
}

TEST(Draws, EveryEntryCanBeDrawn)
{
    quint64 seed = 0;
    SeedGuard g([&seed] { return seed++; });
    QSet<QString> riddles;
    QSet<QString> quotations;
    for (int i = 0; i < 10000; ++i) {
        riddles.insert(RandomRiddle());
        quotations.insert(RandomQuotation());
    }
    EXPECT_EQ(riddles.size(), kRiddleCount);
    EXPECT_EQ(quotations.size(), kQuotationCount);
}

TEST(Draws, ClockSeedsVary)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(RandomRiddle());
    EXPECT_GT(seen.size(), 10);
}

TEST(Draws, BySourceTextExactly)
{
    struct Case {
        const char *source;
        const QStringList *from; // nullptr: nothing drawn
    };
    const Case cases[] = {
        {"Riddle", &BuiltInRiddles()},
        {"Quotation", &BuiltInQuotations()},
        {"riddle", nullptr},
        {"QUOTATION", nullptr},
        {"Riddle ", nullptr},
        {"", nullptr},
        {"Quote", nullptr},
    };
    SeedGuard g([] { return quint64(7); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        const std::optional<QString> text = RandomTextFor(QString::fromUtf8(c.source));
        ASSERT_EQ(text.has_value(), c.from != nullptr);
        if (c.from) {
            EXPECT_TRUE(c.from->contains(*text));
        }
    }
}
