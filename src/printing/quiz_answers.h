#pragma once
// How the web quiz compares what a student typed with the answer: both are
// normalised the same way (here when the page is written, in the page's
// script when it checks), and the page holds only a salted SHA-256 of the
// normalised answer, so the answers cannot be read in its source.
#include <QByteArray>
#include <QString>

namespace kartavel {

// Decomposed (NFD), combining marks dropped, lower case (final sigma as
// sigma), runs of white space
// made one space and trimmed, a leading "the " dropped: "  The  Hague" and
// "hague" match, "São Paulo" and "sao paulo" too. The page's script does the
// same steps in the same order (resources/web_quiz.js, `normalise`).
QString NormaliseAnswer(const QString &typed);

// Lower-case hex SHA-256 of the salt and the normalised answer joined by a
// colon, as the page's script computes it with Web Crypto.
QString AnswerHash(const QString &salt, const QString &answer);

// A fresh random salt for one quiz file (32 hex digits).
QString NewQuizSalt();

} // namespace kartavel
