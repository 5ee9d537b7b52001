#pragma once

#include <QString>

namespace store {

// Orders a fetch by a key path (through to-one relationships: "lastMessage.timestamp").
// Rows without a value come first in ascending order. Rows that compare equal on every
// descriptor keep the store's order (the order in which they were inserted).
struct SortDescriptor {
    QString key;
    bool ascending = true;

    SortDescriptor() = default;
    SortDescriptor(QString key, bool ascending = true) : key(std::move(key)), ascending(ascending) {}
    static SortDescriptor sortDescriptorWithKeyAscending(const QString& key, bool ascending)
    {
        return SortDescriptor(key, ascending);
    }
};

} // namespace store
