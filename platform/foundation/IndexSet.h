#pragma once

#include <QtGlobal>

#include <initializer_list>
#include <vector>

namespace fnd {

// A sorted set of distinct non-negative indexes: the rows of an ordered to-many change, the
// sections a table reloads.
class IndexSet {
public:
    using const_iterator = std::vector<qsizetype>::const_iterator;

    IndexSet() = default;
    IndexSet(std::initializer_list<qsizetype> indexes);
    static IndexSet fromIndex(qsizetype index);
    static IndexSet fromRange(qsizetype location, qsizetype length); // [location, location + length)

    void addIndex(qsizetype index);
    void addIndexesInRange(qsizetype location, qsizetype length);
    void removeIndex(qsizetype index);
    void removeAllIndexes() { indexes_.clear(); }

    bool containsIndex(qsizetype index) const;
    qsizetype count() const { return qsizetype(indexes_.size()); }
    bool isEmpty() const { return indexes_.empty(); }
    // -1 when empty.
    qsizetype firstIndex() const { return indexes_.empty() ? -1 : indexes_.front(); }
    qsizetype lastIndex() const { return indexes_.empty() ? -1 : indexes_.back(); }

    const_iterator begin() const { return indexes_.begin(); }
    const_iterator end() const { return indexes_.end(); }
    const std::vector<qsizetype>& indexes() const { return indexes_; }

    bool operator==(const IndexSet& other) const { return indexes_ == other.indexes_; }

private:
    std::vector<qsizetype> indexes_;
};

} // namespace fnd
