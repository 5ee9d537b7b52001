#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// What a page's bridge call is made of, read and checked without the client around it: the
// call out of the refused navigation's address, its parameters against the patterns the
// handlers need, and the reply as a script for the page.
namespace QXExternalAppCall {

inline const QString kPrefix = QStringLiteral("qx-webapp-msg://?msg=");
// Larger calls are dropped unread, like calls that do not parse.
constexpr qsizetype kMaxCallBytes = 64 * 1024;

// The text after the exact prefix of the navigation's encoded address; none without the prefix.
std::optional<QString> messageFromURLText(const QString& encodedURL);
// The message's percent escapes replaced (UTF-8) and the JSON object read; none when it is too
// large or no JSON object.
std::optional<QVariantMap> callFromMessage(const QString& message);

// A parameter's decimal text: a text as it is, a whole number without fraction or exponent;
// none for any other JSON value (a fractional number yields text no pattern accepts).
std::optional<QString> decimalText(const QVariant& value);
// A text parameter; none for absent, null, a number, an array, an object or a truth value.
std::optional<QString> textValue(const QVariant& value);
// Whole-text matches of the number and the link patterns.
bool isNumberText(const QString& text);
bool isLinkText(const QString& text);

// The reply's JSON text escaped as the content of a single-quoted script literal, so that the
// page receives exactly the reply text.
QString escapedForScriptLiteral(const QString& json);
// "qxrpc.onReceive('…')" with the reply's compact JSON.
QString replyScript(const QVariantMap& reply);

} // namespace QXExternalAppCall
