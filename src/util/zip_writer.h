#pragma once
// A zip archive of a few files, made in memory: each file stored as it is
// (no compression; the packages we write are small text), with its CRC-32,
// readable by any unzip. Qt has no public zip writer.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace kartavel {

// CRC-32 as zip (and PNG, gzip) use it.
quint32 Crc32(QByteArrayView bytes);

// The archive of `files` (path inside the archive in UTF-8, contents), in
// that order, each dated `dosTime`/`dosDate` (MS-DOS format; 0, 0x21 is
// 1980-01-01, so the same files make the same bytes).
QByteArray ZipStored(const std::vector<std::pair<QString, QByteArray>> &files, quint16 dosTime = 0,
                     quint16 dosDate = 0x21);

} // namespace kartavel
