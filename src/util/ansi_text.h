#pragma once
// The program's 8-bit text files (word lists, custom quotations, texts
// inside saved worksheets). Written as UTF-8; read as UTF-8, falling back to
// Windows-1252 when the bytes are not valid UTF-8, so files made on Windows
// keep their accents.
#include <QByteArray>
#include <QString>

namespace kartavel {

QString DecodeAnsiText(const QByteArray &bytes);
QByteArray EncodeAnsiText(const QString &text);

} // namespace kartavel
