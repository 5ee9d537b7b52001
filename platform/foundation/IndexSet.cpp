/*
 * Keeps indexes in a sorted vector without duplicates, so lookups are binary searches. Additions
 * go through addIndex(), which upholds that order.
 */
#include "platform/foundation/IndexSet.h"

#include <algorithm>

namespace fnd {

IndexSet::IndexSet(std::initializer_list<qsizetype> indexes)
{
    for (qsizetype index : indexes)
        addIndex(index);
}

IndexSet IndexSet::fromIndex(qsizetype index)
{
    IndexSet set;
    set.addIndex(index);
    return set;
}

IndexSet IndexSet::fromRange(qsizetype location, qsizetype length)
{
    IndexSet set;
    set.addIndexesInRange(location, length);
    return set;
}

void IndexSet::addIndex(qsizetype index)
{
    if (index < 0)
        return;
    // Finds the first element not below index, where a duplicate would stand and where insertion
    // keeps the order: 4 goes before the 5 in {2, 5}.
    auto at = std::lower_bound(indexes_.begin(), indexes_.end(), index);
    if (at == indexes_.end() || *at != index)
        indexes_.insert(at, index);
}

void IndexSet::addIndexesInRange(qsizetype location, qsizetype length)
{
    // The negative part is skipped but still uses up length: location -2 with length 5 adds 0, 1
    // and 2.
    for (qsizetype i = std::max<qsizetype>(location, 0); i < location + length; ++i)
        addIndex(i);
}

void IndexSet::removeIndex(qsizetype index)
{
    auto at = std::lower_bound(indexes_.begin(), indexes_.end(), index);
    if (at != indexes_.end() && *at == index)
        indexes_.erase(at);
}

bool IndexSet::containsIndex(qsizetype index) const
{
    return std::binary_search(indexes_.begin(), indexes_.end(), index);
}

} // namespace fnd
