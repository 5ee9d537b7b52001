/*
 * Builds character sets as predicates over whole code points.
 */
#include "Framework/QXFramework/QXStatusText/QXCharacterSet.h"

#include <QChar>
#include <QSet>

QXCharacterSet QXCharacterSet::characterSetWithCharactersInString(const QString& characters)
{
    QSet<char32_t> members;
    // UCS-4 joins surrogate pairs, so a character such as an emoji is one member.
    for (char32_t c : characters.toUcs4())
        members.insert(c);
    return QXCharacterSet([members](char32_t c) { return members.contains(c); });
}

QXCharacterSet QXCharacterSet::newlineCharacterSet()
{
    return QXCharacterSet([](char32_t c) {
        // The range also takes in vertical tab and form feed.
        return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
    });
}

QXCharacterSet QXCharacterSet::whitespaceCharacterSet()
{
    // The space-separator category includes the no-break space.
    return QXCharacterSet([](char32_t c) { return c == u'\t' || QChar::category(c) == QChar::Separator_Space; });
}
