#pragma once
// The text of the worksheet header's riddle-or-quotation field: the built-in
// riddles and quotations, and the teacher's own list kept in "customqt.txt" in
// the per-user data folder. No user interface here; page setup and the header
// editor ask for a text, the custom editor writes the file this module reads.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kartavel {

inline constexpr qsizetype kRiddleCount = 158;
inline constexpr qsizetype kQuotationCount = 102;

inline const QString kCustomQuotesFileName = QStringLiteral("customqt.txt");
// A teacher's list is a few kilobytes; anything past this is not one, and
// reading it whole would stall start-up.
inline constexpr qint64 kMaxCustomQuotesBytes = qint64(4) << 20;

// The source selector texts, compared exactly (a worksheet's `mstrComments`).
inline const QString kSourceRiddle = QStringLiteral("Riddle");
inline const QString kSourceQuotation = QStringLiteral("Quotation");
inline const QString kSourceCustom = QStringLiteral("Custom");

// The constant lists, in table order.
const QStringList &BuiltInRiddles();
const QStringList &BuiltInQuotations();

// One entry of a list, chosen afresh at every call; draws keep no memory, so
// two in a row may give the same text. A custom draw from an empty list gives
// the empty text.
QString RandomRiddle();
QString RandomQuotation();
QString RandomCustomQuote();

// The draw for a selector text: "Riddle", "Quotation" or "Custom". Any other
// text (other capitals included) draws nothing, and the caller keeps the
// field's text.
std::optional<QString> RandomTextFor(const QString &source);

// The teacher's list as last read, in file order; empty until first read.
const QStringList &CustomQuotes();

// <folder>/customqt.txt
QString CustomQuotesPath(const QString &userDataFolder);

// Reads <userDataFolder>/customqt.txt into CustomQuotes(), replacing the list
// whole. A missing file is created empty. Other failures are reported (module
// "modRiddles", procedure "OpenCustomQuotes") and leave the list empty.
// Called at start-up and after the custom editor saves.
void OpenCustomQuotes(const QString &userDataFolder);

// The entries of a custom list file: one per line, every line counts (an
// empty one too). A line ends at CR, CR LF or LF; a final line needs no line
// end. Each line is 8-bit text (UTF-8, else Windows-1252).
QStringList SplitCustomQuoteLines(const QByteArray &bytes);

// Where every draw takes its seed. By default a fresh reading of the clock,
// so each draw is reseeded; tests install a fixed source. An empty source
// restores the clock. Returns the source installed before.
using DrawSeedSource = std::function<quint64()>;
DrawSeedSource SetDrawSeedSource(DrawSeedSource source);

} // namespace kartavel
