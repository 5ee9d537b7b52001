/*
 * Orders lists element by element and finds a text while ignoring case. The default comparison is
 * the general one run with a QVariant comparator, so both share the rules for pairs and for lists
 * of unequal length.
 */
#include "Framework/QXFramework/QXCategories/NSArray+QXCategory.h"

#include <algorithm>

int lexicographicCompareUsingSelector(const QVariantList& list, const QVariantList& other,
                                      const std::function<int(const QVariant&, const QVariant&)>& compare)
{
    const qsizetype common = std::min(list.size(), other.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int result = compare(list[i], other[i]);
        // Only the sign of the comparator's answer counts: 5 becomes NSOrderedDescending, and
        // later pairs are not looked at.
        if (result != NSOrderedSame)
            return result < 0 ? NSOrderedAscending : NSOrderedDescending;
    }
    // Reached only when the common part has no difference: [1, 2] against [1, 2, 3] is ascending.
    if (list.size() == other.size())
        return NSOrderedSame;
    return list.size() < other.size() ? NSOrderedAscending : NSOrderedDescending;
}

int lexicographicCompare(const QVariantList& list, const QVariantList& other)
{
    return lexicographicCompareUsingSelector(list, other, [](const QVariant& a, const QVariant& b) {
        const QPartialOrdering order = QVariant::compare(a, b);
        if (order == QPartialOrdering::Less)
            return NSOrderedAscending;
        if (order == QPartialOrdering::Greater)
            return NSOrderedDescending;
        // Unordered lands here along with Equivalent, so the next pair decides.
        return NSOrderedSame;
    });
}

qsizetype indexOfObjectByInsensitiveComparison(const QVariantList& list, const QString& text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QVariant& element = list[i];
        // The type is tested first because toString would let the number 5 match the text "5".
        if (element.typeId() == QMetaType::QString
            && element.toString().compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return NSNotFound;
}
