/*
 * Gives any two JSON values a place in one order: the kind decides first, and values are compared
 * only within a kind. The merge relies on this both to sort its two sides and to decide that a
 * model and a dictionary match.
 */
#include "Framework/QXFramework/QXJSONModel/QXJSONMerge.h"

namespace {

// The order of the enumerators is the sort order, since kinds are compared as integers; moving one
// changes how merges sort.
enum class JSONKeyKind { Null, Number, Text, Other };

JSONKeyKind jsonKeyKind(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return JSONKeyKind::Null;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return JSONKeyKind::Number;
    case QMetaType::QString:
        return JSONKeyKind::Text;
    default:
        return JSONKeyKind::Other;
    }
}

template <class T>
QPartialOrdering jsonKeyOrder(const T& a, const T& b)
{
    if (a < b)
        return QPartialOrdering::Less;
    if (b < a)
        return QPartialOrdering::Greater;
    return QPartialOrdering::Equivalent;
}

bool isWholeJSONNumber(const QVariant& value)
{
    const int id = value.metaType().id();
    return id != QMetaType::Double && id != QMetaType::Float;
}

} // namespace

QPartialOrdering qxCompareJSONKeys(const QVariant& left, const QVariant& right)
{
    const JSONKeyKind a = jsonKeyKind(left);
    const JSONKeyKind b = jsonKeyKind(right);
    // A number and a text with the same digits differ here: 5 against "5" is Less, so they do not
    // match in a merge.
    if (a != b)
        return jsonKeyOrder(int(a), int(b));
    switch (a) {
    case JSONKeyKind::Null:
        return QPartialOrdering::Equivalent;
    case JSONKeyKind::Number:
        // Whole numbers compare exactly (identifiers beyond 2^53 stay apart); JSON numbers
        // arrive as doubles and compare by value with them.
        if (isWholeJSONNumber(left) && isWholeJSONNumber(right))
            return jsonKeyOrder(left.toLongLong(), right.toLongLong());
        {
            const double x = left.toDouble();
            const double y = right.toDouble();
            // x == x is false just for NaN, so NaN against 3 compares 0 with 1 and gives Less,
            // while two NaNs are Equivalent.
            if (x != x || y != y) // NaN sorts below every number
                return jsonKeyOrder(int(x == x), int(y == y));
            return jsonKeyOrder(x, y);
        }
    case JSONKeyKind::Text:
        return jsonKeyOrder(left.toString(), right.toString());
    case JSONKeyKind::Other:
        break;
    }
    // Other kinds go by their text form; values without one, such as maps, give an empty text and
    // count as equivalent.
    return jsonKeyOrder(left.toString(), right.toString());
}
