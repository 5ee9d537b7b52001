/*
 * Sorts contacts by collation keys computed once per contact, arranging indexes first and then
 * moving the pointers into that order. The list may hold no null pointers.
 */
#include "modules/contacts/list/QXContactsSorting.h"

#include "modules/contacts/QXContactDataModel.h"

#include "platform/ui/IndexedCollation.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

void QXSortContactsByCompare(std::vector<std::shared_ptr<QXContactDataModel>>& contacts)
{
    // The same collation as compare() uses.
    const QCollator collator = ui::IndexedCollation::nameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(contacts.size());
    for (const auto& contact : contacts)
        keys.push_back(collator.sortKey(QXContactSortKey(*contact)));
    std::vector<std::size_t> order(contacts.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::shared_ptr<QXContactDataModel>> sorted;
    sorted.reserve(contacts.size());
    // Each index occurs once in the order, so no pointer is moved from twice.
    for (std::size_t index : order)
        sorted.push_back(std::move(contacts[index]));
    contacts = std::move(sorted);
}
