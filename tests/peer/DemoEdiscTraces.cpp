#include "tests/peer/DemoEdiscTraces.h"

#include <algorithm>

namespace peer {

int highestPublicLinkIn(QStringView text, QStringView linkBase)
{
    int highest = 0;
    if (linkBase.isEmpty())
        return highest;
    for (qsizetype at = text.indexOf(linkBase); at >= 0; at = text.indexOf(linkBase, at + 1)) {
        const qsizetype from = at + linkBase.size();
        qsizetype end = from;
        // One digit past the longest number is enough to see that it is too long.
        while (end < text.size() && text[end].isDigit() && end - from < 8)
            ++end;
        // "…/p/12x" or "…/p/123/…" names no link; the address ends with its number.
        const bool ends = end == text.size() || !(text[end].isLetterOrNumber() || text[end] == u'_');
        bool ok = false;
        const int number = text.mid(from, end - from).toInt(&ok);
        if (ok && ends && number <= kMostPublicLinks)
            highest = std::max(highest, number);
    }
    return highest;
}

} // namespace peer
