/*
 * A small value type holding a row and a section, with the ordering, hashing and debug output that
 * let it serve as a key and be logged. The constructor takes the row first, while comparison,
 * hashing and printing put the section first.
 */
#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QtGlobal>

namespace ui {

// A row in a section of a table.
class IndexPath {
public:
    IndexPath() = default;
    IndexPath(qsizetype row, qsizetype section) : row_(row), section_(section) {}

    static IndexPath indexPathForRowInSection(qsizetype row, qsizetype section) { return IndexPath(row, section); }

    qsizetype row() const { return row_; }
    qsizetype section() const { return section_; }
    bool isValid() const { return row_ >= 0 && section_ >= 0; }

    bool operator==(const IndexPath& other) const = default;
    bool operator<(const IndexPath& other) const
    {
        // The section decides and the row breaks ties: row 9 of section 0 comes before row 0 of
        // section 1.
        return section_ != other.section_ ? section_ < other.section_ : row_ < other.row_;
    }
    bool operator<=(const IndexPath& other) const { return !(other < *this); }
    bool operator>(const IndexPath& other) const { return other < *this; }

private:
    // Negative defaults make a default-constructed path invalid, distinct from row 0 of section 0.
    qsizetype row_ = -1;
    qsizetype section_ = -1;
};

inline size_t qHash(const IndexPath& path, size_t seed = 0)
{
    // Hashes the same two fields that equality compares, so equal paths get equal hashes.
    return qHashMulti(seed, path.section(), path.row());
}

inline QDebug operator<<(QDebug debug, const IndexPath& path)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "IndexPath(" << path.section() << ", " << path.row() << ")";
    return debug;
}

} // namespace ui
