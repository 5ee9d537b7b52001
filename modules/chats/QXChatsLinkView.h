#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// The kinds of message link, numbered as the link view takes them.
enum class QXChatsLinkKind {
    WebAddress = 0,
    Edisc = 1,
    ArchiveEdisc = 2,
    EmbeddedImage = 3,
    Notification = 4,
    Conference = 5,
    Gift = 6,
    UnknownMessageType = 7,
};

// Parameter keys that more than one writer or reader of message links uses.
inline const QString kQXLinkViewLocalNotificationBody = QStringLiteral("kQXLinkViewLocalNotificationBody");

// A message link: "qx-" and the kind's word, "://", and key=value pairs joined by "&", keys and
// values escaped with the shared link escape. It stands in a chat message for something that is
// not plain text (a file, an embedded image, a server notification, a conference line, a gift).
// These class operations are the one definition of the format; the view that draws a link
// belongs here too.
class QXChatsLinkView {
public:
    static inline const QString kSchemeSeparator = QStringLiteral("://");
    static inline const QString kEdiscScheme = QStringLiteral("qx-edisc");
    static inline const QString kArchiveEdiscScheme = QStringLiteral("qx-archiveedisc");
    static inline const QString kEmbeddedImageScheme = QStringLiteral("qx-embedimg");
    static inline const QString kNotificationScheme = QStringLiteral("qx-notification");
    static inline const QString kConferenceScheme = QStringLiteral("qx-conference");
    static inline const QString kGiftScheme = QStringLiteral("qx-gift");
    static inline const QString kUnknownMessageTypeScheme = QStringLiteral("qx-unknownmessagetype");

    // The scheme, "://" and each pair escaped, in the map's order, joined by "&". A null text
    // (and no partial link) for an empty scheme, an empty map, or a key or value that is not text.
    static QString linkWithSchemeAndParameters(const QString& scheme, const QVariantMap& parameters);
    // The pairs after the first "://" (the whole text without one). A piece that is not exactly
    // one key and one value around a single "=" is passed over; a later key replaces an earlier
    // one. Escapes that do not decode stay as written: this never fails and never drops text.
    static QVariantMap paramsForLink(const QString& link);
    // The text of a message's local notification carried in the link, or a null text.
    static QString plainTextFromMessage(const QString& body);
    // Whether the text begins, with exact case, with a scheme the message cell draws as a link.
    static bool isMessageHandledExceptionally(const QString& text);
    // The kind of a link set on a view: a web address ("http://", "https://" or "www", any case)
    // or, with exact case, one of the "qx-" schemes; none for any other text.
    static std::optional<QXChatsLinkKind> kindForLink(const QString& link);
    // "qx-embedimg://size=…&crc32=…&qx=…" with each number as a signed 32-bit decimal (a CRC of
    // 2^31 or more is written negative), in this fixed order.
    static QString embeddedImageLinkWithSizeCrc32QxNumber(std::uint32_t size, std::uint32_t crc32, std::int32_t qxNumber);

    // The link escape and its lenient inverse, as the builder and the parser apply them.
    static QString escapedLinkText(const QString& text);
    static QString unescapedLinkText(const QString& text);
};
