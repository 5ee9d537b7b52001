#include "tests/peer/DemoEdiscTraces.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace peer {

int highestPublicLinkIn(QStringView text)
{
    int highest = 0;
    for (qsizetype at = text.indexOf(u"/p/"); at >= 0; at = text.indexOf(u"/p/", at + 1)) {
        qsizetype end = at + 3;
        while (end < text.size() && text[end].isDigit() && end - at < 13)
            ++end;
        bool ok = false;
        const qint64 number = text.mid(at + 3, end - at - 3).toLongLong(&ok);
        if (ok && number <= std::numeric_limits<int>::max())
            highest = std::max(highest, int(number));
    }
    return highest;
}

} // namespace peer
