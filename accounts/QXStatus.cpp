/*
 * Turns status codes, flag words and capability words into text for logs. A code is one value out
 * of a list and is matched whole, while flags and capabilities are sets of bits and share one
 * helper that walks a table of names and reports leftover bits under a label. The functions keep
 * no state, so they can be called in any order.
 */
#include "accounts/QXStatus.h"

#include "accounts/QXStatusCodes.h"

#include <initializer_list>
#include <utility>

namespace {

using NamedBit = std::pair<quint32, const char*>;

// Names in the order logs list them, which is not the order of the bits.
QString bitsDescription(quint32 value, std::initializer_list<NamedBit> names, const char* unknownLabel)
{
    // The text ends at the colon without a space because each part added later brings its own
    // leading space.
    QString text = QString::asprintf("0x%x:", value);
    if (value == 0)
        return text + QStringLiteral(" -");
    // Collects each named bit, set in the value or not, so that its complement leaves just the
    // bits no table entry covers.
    quint32 known = 0;
    for (const auto& [bit, name] : names) {
        known |= bit;
        if (value & bit)
            text += QLatin1Char(' ') + QLatin1String(name);
    }
    // With the flag names, known is 0xe700, so 0x4001 leaves 0x1 and gives "0x4001:
    // STATUS_DESCR_FLAG unknown flags: 0x1".
    if (const quint32 unknown = value & ~known)
        text += QString::asprintf(" %s: 0x%x", unknownLabel, unknown);
    return text;
}

} // namespace

QString QXStatus::statusCodeDebugDescription(qint32 code)
{
    const char* name = "status code unknown value";
    // The code must come without flag bits: 0x4004 matches no case and is logged as "0x4004:status
    // code unknown value".
    switch (code) {
    case STATUS_NOT_AVAIL: name = "STATUS_NOT_AVAIL"; break;
    case STATUS_AVAIL: name = "STATUS_AVAIL"; break;
    case STATUS_BUSY: name = "STATUS_BUSY"; break;
    case STATUS_AVAIL_DESCR: name = "STATUS_AVAIL_DESCR"; break;
    case STATUS_BUSY_DESCR: name = "STATUS_BUSY_DESCR"; break;
    case STATUS_BLOCKED: name = "STATUS_BLOCKED"; break;
    case STATUS_INVISIBLE: name = "STATUS_INVISIBLE"; break;
    case STATUS_NOT_AVAIL_DESCR: name = "STATUS_NOT_AVAIL_DESCR"; break;
    case STATUS_INVISIBLE_DESCR: name = "STATUS_INVISIBLE_DESCR"; break;
    case STATUS_TALK_TO_ME: name = "STATUS_TALK_TO_ME"; break;
    case STATUS_TALK_TO_ME_DESCR: name = "STATUS_TALK_TO_ME_DESCR"; break;
    case STATUS_ADVERT: name = "STATUS_ADVERT"; break;
    case STATUS_ADVERT_DESCR: name = "STATUS_ADVERT_DESCR"; break;
    case STATUS_DND: name = "STATUS_DND"; break;
    case STATUS_DND_DESCR: name = "STATUS_DND_DESCR"; break;
    case STATUS_USE_LAST_STATUS: name = "STATUS_USE_LAST_STATUS"; break;
    case STATUS_MUTED: name = "STATUS_MUTED"; break;
    case STATUS_UNKNOWN: name = "STATUS_UNKNOWN"; break;
    default: break;
    }
    // The cast prints a negative code as its 32-bit pattern, so -1 starts with "0xffffffff:".
    return QString::asprintf("0x%x:", quint32(code)) + QLatin1String(name);
}

QString QXStatus::statusFlagsDebugDescription(quint32 flags)
{
    // Names follow the order of this list: 0x600 gives "0x600: STATUS_DONT_FORCE_STATUS_FLAG
    // STATUS_ADVERT_FLAG", the higher bit first.
    return bitsDescription(flags,
                           {{STATUS_USERBAR_FLAG, "STATUS_USERBAR_FLAG"},
                            {STATUS_DONT_FORCE_STATUS_FLAG, "STATUS_DONT_FORCE_STATUS_FLAG"},
                            {STATUS_USE_LAST_DESCRIPTION_FLAG, "STATUS_USE_LAST_DESCRIPTION_FLAG"},
                            {STATUS_ADVERT_FLAG, "STATUS_ADVERT_FLAG"},
                            {STATUS_DESCR_FLAG, "STATUS_DESCR_FLAG"},
                            {STATUS_FRIENDS_FLAG, "STATUS_FRIENDS_FLAG"}},
                           "unknown flags");
}

QString QXStatus::statusCapabilitiesDebugDescription(quint32 capabilities)
{
    // Capability bits reuse values of flag bits, 0x100 being CAPS_MUTED here and
    // STATUS_USERBAR_FLAG above, so a word passed to the wrong function yields plausible but false
    // names.
    return bitsDescription(capabilities,
                           {{CAPS_SIP_AUDIO, "CAPS_SIP_AUDIO"},
                            {CAPS_BILATERAL_ACQUAINTANCE, "CAPS_BILATERAL_ACQUAINTANCE"},
                            {CAPS_MOBILE_APP, "CAPS_MOBILE_APP"},
                            {CAPS_SIP_VIDEO, "CAPS_SIP_VIDEO"},
                            {CAPS_SSL, "CAPS_SSL"},
                            {CAPS_PING_PONG, "CAPS_PING_PONG"},
                            {CAPS_EXPECT_NO_MESSAGE, "CAPS_EXPECT_NO_MESSAGE"},
                            {CAPS_KEEP_MOBILE_STATUS, "CAPS_KEEP_MOBILE_STATUS"},
                            {CAPS_MOBILE_PHANTOM, "CAPS_MOBILE_PHANTOM"},
                            {CAPS_MUTED, "CAPS_MUTED"},
                            {CAPS_FLASH_MEDIA_AUDIO, "CAPS_FLASH_MEDIA_AUDIO"},
                            {CAPS_FLASH_MEDIA_VIDEO, "CAPS_FLASH_MEDIA_VIDEO"},
                            {CAPS_QXMEDIA_VIDEO, "CAPS_QXMEDIA_VIDEO"},
                            {CAPS_QXMEDIA_AUDIO, "CAPS_QXMEDIA_AUDIO"},
                            {CAPS_WEB_APP, "CAPS_WEB_APP"},
                            {CAPS_MVNO_USER, "CAPS_MVNO_USER"},
                            {CAPS_LC_USER, "CAPS_LC_USER"},
                            {CAPS_ANONYMOUS_USER, "CAPS_ANONYMOUS_USER"},
                            {CAPS_ALLOW_LINKS_FROM_UNKNOWN, "CAPS_ALLOW_LINKS_FROM_UNKNOWN"}},
                           "unknown capabilities");
}
