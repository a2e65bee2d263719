/*
 * Builds an uncompressed (stored) ZIP archive in memory. For each file, ZipStored writes a local
 * header, the name and the raw bytes. At the same time it collects a matching central-directory
 * entry, holding that header's offset, in a separate buffer. After all files the directory is
 * appended and closed by an end record giving the entry count, the directory size and its offset.
 * Put16 and Put32 write numbers little-endian.
 */
#include "util/zip_writer.h"

#include <array>

namespace kartavel {

namespace {

void Put16(QByteArray &out, quint32 v)
{
    // Low byte first: 0x1234 is written as 0x34 then 0x12.
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray &out, quint32 v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

quint32 Crc32(QByteArrayView bytes)
{
    // The lookup table is built on the first call only and shared by later calls.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The register starts with all bits set and is inverted at the end, as the ZIP checksum
    // requires.
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray ZipStored(const std::vector<std::pair<QString, QByteArray>> &files, quint16 dosTime,
                     quint16 dosDate)
{
    QByteArray out, directory;
    for (const auto &[path, data] : files) {
        const QByteArray name = path.toUtf8();
        const quint32 crc = Crc32(data);
        // The offset is taken before the header is written, so the directory entry points at the
        // header's start.
        const quint32 offset = quint32(out.size());
        // Local header: version 1.0, flag 11 (names in UTF-8), stored.
        Put32(out, 0x04034b50);
        Put16(out, 10);
        Put16(out, 0x0800);
        Put16(out, 0);
        Put16(out, dosTime);
        Put16(out, dosDate);
        Put32(out, crc);
        // With no compression the compressed and uncompressed sizes are both the data size.
        Put32(out, quint32(data.size()));
        Put32(out, quint32(data.size()));
        Put16(out, quint32(name.size()));
        Put16(out, 0);
        out.append(name).append(data);

        Put32(directory, 0x02014b50);
        Put16(directory, 0x0314); // made on Unix, zip format version 2.0
        Put16(directory, 10);
        Put16(directory, 0x0800);
        Put16(directory, 0);
        Put16(directory, dosTime);
        Put16(directory, dosDate);
        Put32(directory, crc);
        Put32(directory, quint32(data.size()));
        Put32(directory, quint32(data.size()));
        Put16(directory, quint32(name.size()));
        Put16(directory, 0);           // extra
        Put16(directory, 0);           // comment
        Put16(directory, 0);           // disk
        Put16(directory, 0);           // internal attributes
        // The upper 16 bits of the external attributes hold the Unix mode of an entry made on
        // Unix.
        Put32(directory, 0644u << 16); // rw-r--r--
        Put32(directory, offset);
        directory.append(name);
    }
    // The directory starts right after the last file's data, and the end record records this
    // offset.
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    Put32(out, 0x06054b50);
    // Both disk numbers are 0, and the entry count is given for this disk and in total.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, quint32(files.size()));
    Put16(out, quint32(files.size()));
    Put32(out, quint32(directory.size()));
    Put32(out, directoryOffset);
    // The archive comment length is 0, so the archive ends with this field.
    Put16(out, 0);
    return out;
}

} // namespace kartavel
