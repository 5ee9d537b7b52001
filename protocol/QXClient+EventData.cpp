// The payload of a generic server event.
#include "protocol/QXClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

const QString kAppEventOpen = QStringLiteral("<app_event>");
const QString kAppEventClose = QStringLiteral("</app_event>");
const QString kCDataOpen = QStringLiteral("<![CDATA[");
constexpr qsizetype kCDataCloseLength = 3; // "]]>"

// The JSON object or array a text holds; undefined for anything else.
QJsonValue eventJsonValue(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

QJsonValue QXClient::parseEventDataWithType(QByteArrayView data, const QString& type)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return QJsonValue(QJsonValue::Undefined);
    if (!type.isEmpty())
        return eventJsonValue(text);

    // Events of the old format wrap their JSON in an application-event element.
    const qsizetype open = text.indexOf(kAppEventOpen);
    if (open < 0)
        return QJsonValue(QJsonValue::Undefined);
    const qsizetype contentStart = open + kAppEventOpen.size();
    const qsizetype close = text.lastIndexOf(kAppEventClose);
    if (close < contentStart)
        return QJsonValue(QJsonValue::Undefined);
    const QString content = text.mid(contentStart, close - contentStart);
    QString payload = content;
    if (content.contains(kCDataOpen)) {
        // The wrapper is taken to enclose the whole content.
        const qsizetype wrapper = kCDataOpen.size() + kCDataCloseLength;
        payload = content.size() < wrapper ? QString() : content.mid(kCDataOpen.size(), content.size() - wrapper);
    }
    const QJsonValue value = eventJsonValue(payload);
    if (!value.isUndefined())
        return value;
    return eventJsonValue(text);
}
