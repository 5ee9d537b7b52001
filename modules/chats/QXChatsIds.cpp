/*
 * Turns 64-bit ids into decimal text and reads such text back, with 0 for text that is no id.
 */
#include "modules/chats/QXChatsIds.h"

#include <cerrno>
#include <cstdlib>

QString qxChatsIdText(std::uint64_t id)
{
    return QString::number(id);
}

std::uint64_t qxChatsIdValue(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QByteArray bytes = text.toUtf8();
    const char* start = bytes.constData();
    const char* p = start;
    // strtoull() skips this white space itself, so " -5" must reach the sign test too.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    // The conversion would wrap "-1" round to the largest id.
    if (*p == '-')
        return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(start, &end, 0);
    if (end == start || errno == ERANGE)
        return 0;
    return std::uint64_t(value);
}
