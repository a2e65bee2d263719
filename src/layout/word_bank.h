#pragma once
// The word bank: the place names printed once more, unnumbered, in a ruled
// box on the students' sheet, so that they pick the answers rather than
// recall them. It takes room beside the numbered list: below it in portrait,
// to its right in landscape (the list then keeps three columns).
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "worksheet/page_elements.h"

namespace kartavel {

class Worksheet;

inline constexpr int kWordBankAlphabetical = 0;
inline constexpr int kWordBankShuffled = 1;
inline const QStringList kWordBankOrderTexts{QStringLiteral("Alphabetical"), QStringLiteral("Shuffled")};

// Where the numbered list and the bank go at the foot of the page.
struct WordListPlan {
    int columns = 4;        // of the numbered list
    int rows = 0;           // of the numbered list
    double entryHeight = 0; // one row of the list and of the bank
    double top = 0;         // top of the list's first entry; the map ends above it
    double listBottom = 0;  // where the list's last row ends
    bool bank = false;      // the plan holds a bank
    QRectF bankBox;         // the ruled box
    int bankColumns = 0;
    int bankRows = 0;
    // Whether it all lies under the map's smallest height below the header.
    bool fits = true;
};

// The plan for `names` at `fontSize` (on-screen points) in the worksheet's
// orientation and the list's face (as its labels carry it); with `bank`,
// room for the word bank too.
WordListPlan PlanWordList(const Worksheet &ws, const QStringList &names, double fontSize, bool bank);

// Whether the worksheet plans room for its bank (on, and a list on the page).
bool WordBankInPlan(const Worksheet &ws);

// The names in the bank's order: alphabetical (letters before case), or
// shuffled by `seed` (the same seed and names give the same order on every
// machine: the shuffle is our own, not the standard library's).
QStringList WordBankOrder(const QStringList &names, int order, quint32 seed);

// A seed for a new shuffled order (never 0, which means "none drawn yet").
qint32 NewWordBankSeed();

struct WordBankEntry {
    QString name;
    double left = 0;
    double top = 0;
};

// The bank as the page draws it: the box and each name's place (twips).
struct WordBankLayout {
    QRectF box;
    PageFont font; // the list's
    std::vector<WordBankEntry> entries;
};
WordBankLayout LayOutWordBank(const Worksheet &ws);

// The one message for names, lines and bank that do not fit.
QString WordBankTooLongMessage(const Worksheet &ws, const QString &sizeText);

// "Word &bank" switched or its order changed: a new shuffle seed when none
// was drawn, the list laid out again and the map kept above it. Switching it
// on is refused (false, after the message) when it would not fit.
bool WordBankChanged(Worksheet &ws, bool on, int order);

} // namespace kartavel
