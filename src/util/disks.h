#pragma once
// Free disk space (CAPIDisks). A caller makes one object, asks it, and lets
// it go.
#include <QString>
#include <optional>

namespace kartavel {

class CAPIDisks {
public:
    // Bytes free and available to this user on the file system that holds
    // the given location: a folder or file path (usually GetPathPart of the
    // file to be written), or a Windows drive such as "C:" where one exists.
    // A location that does not exist yet is measured at its nearest existing
    // parent folder; an empty text measures the current folder. 0 when it
    // cannot be measured. On error: box, 0.
    double DiskFreeSpace(const QString &drive) const;
};

// The same measure, or nothing when it cannot be had: the location's file
// system cannot be reached, or says nothing of its size (a total of 0, as
// network, virtual and unlimited file systems report). A save then simply
// tries, since it never harms the files that are there.
std::optional<double> MeasuredFreeSpace(const QString &location);

} // namespace kartavel
