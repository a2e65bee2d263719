#pragma once
// Version B of a worksheet: the same map and place names with the auto
// numbers dealt out anew, so that neighbours cannot copy. Every auto number
// whose number has a line in the place names list moves together with that
// line, so the copy's answer key is right; the list is numbered in order
// again. Numbers without a line in the list keep their number.
#include <QString>
#include <map>

namespace kartavel {

class Worksheet;

// Whether the worksheet has auto numbers on its map to deal out.
bool HasAutoNumbers(const Worksheet &ws);

inline const QString kVersionBDisabledTip =
    QStringLiteral("Make Version B needs auto numbers on the map: place them with the \"Numbers\" tool, "
                   "\"Add Place...\" or \"Add to the place names list\" first.");

// A seed for a new version (never 0).
quint32 NewVersionBSeed();

// Deals the auto numbers out anew by `seed`: each number n that has a line in
// the list (1 <= n <= the list's length) becomes another such number, and
// line n of the list moves to the new number with it. The same seed and
// worksheet give the same result; with two or more such numbers the result
// is never the worksheet unchanged. Answers old number -> new number for the
// numbers that were dealt. The map's changes are not undo steps.
std::map<int, int> ReassignAutoNumbers(Worksheet &ws, quint32 seed);

// The whole change of a copy into version B: the numbers and the list as
// above, " (B)" after the title, and the list and header laid out again.
std::map<int, int> MakeVersionB(Worksheet &ws, quint32 seed);

// The window caption's tooltip of a version B, naming its seed.
QString VersionBSeedTip(quint32 seed);

} // namespace kartavel
