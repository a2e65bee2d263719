#pragma once
// The numbered place names list above the footer: columns that fill from top
// to bottom, then left to right, the last row ending 80 above the footer line.
namespace kartavel {

class Worksheet;

void WordListLayout(Worksheet &ws);

} // namespace kartavel
