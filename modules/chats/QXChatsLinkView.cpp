/*
 * Builds, parses and classifies the links that stand in chat messages; the code here keeps no
 * state. Building escapes each key and value before joining them, and parsing splits at the raw
 * separators before it unescapes, so an escaped "&" or "=" stays part of its text. Unescaping
 * tries the strict shared decoder first and falls back to a lenient one that keeps what it cannot
 * decode. Classification looks only at how the text begins.
 */
#include "modules/chats/QXChatsLinkView.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include <array>

namespace {

// Gives -1 for anything but a hexadecimal digit, which callers must rule out before combining two
// digits: "4" and "1" make 4 * 16 + 1 = 65.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there form none.
int utf8SequenceLength(const QByteArray& bytes, qsizetype at)
{
    // Past the end this reads 0, which is no continuation byte, so a sequence cut short is
    // rejected without further bounds checks.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : quint8(0); };
    const quint8 b0 = byte(at);
    if (b0 < 0x80)
        return 1;
    int length = 0;
    // Some lead bytes narrow the range of the second byte: E0 and F0 to shut out overlong forms,
    // ED to shut out surrogates, F4 to stay within U+10FFFF. Later bytes have the full range 80 to
    // BF.
    quint8 low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    const quint8 b1 = byte(at + 1);
    if (b1 < low || b1 > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        const quint8 b = byte(at + i);
        if (b < 0x80 || b > 0xBF)
            return 0;
    }
    return length;
}

// Decodes every run of "%XX" escapes whose bytes form UTF-8; a lone "%", a "%" without two
// hexadecimal digits and bytes that form no character stay as they were written.
QString leniently(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        QByteArray bytes;
        qsizetype j = i;
        // Adjacent escapes are gathered before decoding because one character may span several:
        // "%C3%A9" gives two bytes that only together form "é".
        while (j + 2 < n && text[j] == QLatin1Char('%') && hexValue(text[j + 1]) >= 0 && hexValue(text[j + 2]) >= 0) {
            bytes.append(char(hexValue(text[j + 1]) * 16 + hexValue(text[j + 2])));
            j += 3;
        }
        if (bytes.isEmpty()) {
            out.append(text[i]);
            ++i;
            continue;
        }
        qsizetype k = 0;
        while (k < bytes.size()) {
            const int length = utf8SequenceLength(bytes, k);
            if (length > 0) {
                out.append(QString::fromUtf8(bytes.constData() + k, length));
                k += length;
            } else {
                // Byte k of the run came from the three characters at i + 3 * k, so they are
                // copied as written. "%C3%41" becomes "%C3A": C3 lacks its continuation byte,
                // while 41 decodes alone.
                out.append(QStringView(text).mid(i + 3 * k, 3));
                ++k;
            }
        }
        i = j;
    }
    return out;
}

} // namespace

QString QXChatsLinkView::escapedLinkText(const QString& text)
{
    return qxStringByAddingPercentEscapes(text);
}

QString QXChatsLinkView::unescapedLinkText(const QString& text)
{
    QString decoded = qxStringByReplacingPercentEscapes(text);
    // A null result means the strict decoder gave up; an empty but non-null one is a valid
    // decoding and is kept.
    if (decoded.isNull())
        decoded = leniently(text);
    return decoded;
}

QString QXChatsLinkView::linkWithSchemeAndParameters(const QString& scheme, const QVariantMap& parameters)
{
    if (scheme.isEmpty() || parameters.isEmpty())
        return {};
    QString link = scheme + kSchemeSeparator;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
        link += escapedLinkText(it.key()) + QLatin1Char('=') + escapedLinkText(it.value().toString()) + QLatin1Char('&');
    }
    // Drops the "&" after the last pair; the map is not empty here, so there is one to drop.
    link.chop(1);
    return link;
}

QVariantMap QXChatsLinkView::paramsForLink(const QString& link)
{
    QVariantMap params;
    const qsizetype separator = link.indexOf(kSchemeSeparator);
    const QStringView pairs = separator >= 0 ? QStringView(link).mid(separator + kSchemeSeparator.size()) : QStringView(link);
    for (const QStringView piece : pairs.split(QLatin1Char('&'))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        // "a=b=c" and "a" are skipped, while "a=" is kept with an empty value.
        if (equals < 0 || piece.indexOf(QLatin1Char('='), equals + 1) >= 0)
            continue;
        params.insert(unescapedLinkText(piece.left(equals).toString()),
                      unescapedLinkText(piece.mid(equals + 1).toString()));
    }
    return params;
}

QString QXChatsLinkView::plainTextFromMessage(const QString& body)
{
    const QVariantMap params = paramsForLink(body);
    const auto found = params.constFind(kQXLinkViewLocalNotificationBody);
    return found == params.constEnd() ? QString() : found->toString();
}

bool QXChatsLinkView::isMessageHandledExceptionally(const QString& text)
{
    for (const QString* scheme : {&kNotificationScheme, &kEdiscScheme, &kArchiveEdiscScheme, &kConferenceScheme,
                                  &kEmbeddedImageScheme, &kGiftScheme, &kUnknownMessageTypeScheme}) {
        if (text.startsWith(*scheme + kSchemeSeparator))
            return true;
    }
    return false;
}

std::optional<QXChatsLinkKind> QXChatsLinkView::kindForLink(const QString& link)
{
    const QString lower = link.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))
        || lower.startsWith(QLatin1String("www")))
        return QXChatsLinkKind::WebAddress;
    static const std::array<std::pair<const QString*, QXChatsLinkKind>, 7> kinds = {{
        {&kEdiscScheme, QXChatsLinkKind::Edisc},
        {&kNotificationScheme, QXChatsLinkKind::Notification},
        {&kConferenceScheme, QXChatsLinkKind::Conference},
        {&kEmbeddedImageScheme, QXChatsLinkKind::EmbeddedImage},
        {&kGiftScheme, QXChatsLinkKind::Gift},
        {&kArchiveEdiscScheme, QXChatsLinkKind::ArchiveEdisc},
        {&kUnknownMessageTypeScheme, QXChatsLinkKind::UnknownMessageType},
    }};
    for (const auto& [scheme, kind] : kinds) {
        if (link.startsWith(*scheme + kSchemeSeparator))
            return kind;
    }
    return std::nullopt;
}

QString QXChatsLinkView::embeddedImageLinkWithSizeCrc32QxNumber(std::uint32_t size, std::uint32_t crc32, std::int32_t qxNumber)
{
    // Written out by hand because a map would sort the keys as crc32, qx, size. The casts give the
    // signed form: a CRC of 4294967295 appears as -1.
    return QStringLiteral("qx-embedimg://size=%1&crc32=%2&qx=%3")
        .arg(std::int32_t(size))
        .arg(std::int32_t(crc32))
        .arg(qxNumber);
}
