/*
 * Turns a URL text from a page into a call map, reads typed values out of it and builds the script
 * that carries the reply back. messageFromURLText strips the prefix, callFromMessage decodes what
 * remains, and replyScript covers the return way. Apart from two patterns built on first use
 * nothing is kept between calls, and input that does not fit gives nullopt or false.
 */
#include "shell/webapps/QXExternalAppCall.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace QXExternalAppCall {

namespace {

const QRegularExpression& numberPattern()
{
    // One to eleven digits without a leading zero: "7" and "99999999999" match, "0" and "07" do
    // not. The largest values exceed 32 bits.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,10}")));
    return pattern;
}

// The path part "(/[^<>\"\s]*)*" is written "(/[^<>\"\s]*)?": the same texts (a slash is one of
// the characters the segment takes), without the nested repetition that made a long
// non-matching text take exponential time to refuse.
const QRegularExpression& linkPattern()
{
    // Unicode properties let \w match letters outside ASCII, so host names in other scripts pass.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            QStringLiteral("(((news|nntp|http|ftp|https|ftps|sftp)://)([\\w\\-])+(\\.[\\w\\-]+)*(:\\d{1,5})?(\\/[^<>\"\\s]*)?)")),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

std::optional<QString> messageFromURLText(const QString& encodedURL)
{
    if (!encodedURL.startsWith(kPrefix))
        return std::nullopt;
    return encodedURL.mid(kPrefix.size());
}

std::optional<QVariantMap> callFromMessage(const QString& message)
{
    // Every escape stands for at least one byte of the call: a longer message is too large
    // already, without decoding it.
    if (message.size() > 3 * kMaxCallBytes)
        return std::nullopt;
    const QByteArray json = QUrl::fromPercentEncoding(message.toUtf8()).toUtf8();
    // A message without escapes may pass the first check at three times the limit, so the decoded
    // bytes are measured as well.
    if (json.size() > kMaxCallBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

std::optional<QString> decimalText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Double: {
        const double number = value.toDouble();
        // The bound keeps the cast within qint64, and doubles below it hold whole numbers exactly.
        // 42.0 gives "42", while 0.1 takes the 17-digit form "0.10000000000000001".
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> textValue(const QVariant& value)
{
    // Numbers are refused here, not converted as in decimalText.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool isNumberText(const QString& text)
{
    return numberPattern().match(text).hasMatch();
}

bool isLinkText(const QString& text)
{
    return linkPattern().match(text).hasMatch();
}

QString escapedForScriptLiteral(const QString& json)
{
    QString escaped;
    escaped.reserve(json.size() + json.size() / 8);
    for (const QChar c : json) {
        switch (c.unicode()) {
        // Doubling keeps JSON's own escapes intact: \" is written as \\" and the script engine
        // reads it back as \".
        case u'\\': escaped += QStringLiteral("\\\\"); break;
        case u'\'': escaped += QStringLiteral("\\'"); break;
        case u'\n': escaped += QStringLiteral("\\n"); break;
        case u'\r': escaped += QStringLiteral("\\r"); break;
        // JSON allows this character and the next unescaped, but older script engines end a line
        // there, which would break the literal.
        case 0x2028: escaped += QStringLiteral("\\u2028"); break;
        case 0x2029: escaped += QStringLiteral("\\u2029"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

QString replyScript(const QVariantMap& reply)
{
    const QString json = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(reply)).toJson(QJsonDocument::Compact));
    // With a single arg() call, a "%1" inside the JSON is not replaced in turn.
    return QStringLiteral("qxrpc.onReceive('%1')").arg(escapedForScriptLiteral(json));
}

} // namespace QXExternalAppCall
