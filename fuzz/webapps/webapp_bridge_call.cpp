// Input: the address of a page's refused bridge navigation. A call is read only after the exact
// prefix, within the size bound, as a JSON object; its parameters go through the number and
// link checks, and the reply written for the page must come back as the same JSON text.
#include "shell/webapps/QXExternalAppCall.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString unescapedLiteral(const QString& literal)
{
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal[i];
        if (c == u'\'' || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            std::abort(); // would end or break the script's literal
        if (c != u'\\') {
            text += c;
            continue;
        }
        if (++i == literal.size())
            std::abort();
        const QChar next = literal[i];
        if (next == u'n')
            text += u'\n';
        else if (next == u'r')
            text += u'\r';
        else if (next == u'u') {
            text += QChar(literal.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else
            text += next;
    }
    return text;
}

void checkParameter(const QVariant& value)
{
    if (const auto text = QXExternalAppCall::decimalText(value); text && QXExternalAppCall::isNumberText(*text)) {
        bool numeric = false;
        const qint64 number = text->toLongLong(&numeric);
        if (!numeric || number < 1 || text->size() > 11)
            std::abort();
    }
    if (const auto text = QXExternalAppCall::textValue(value); text && QXExternalAppCall::isLinkText(*text))
        if (text->contains(u' ') || text->contains(u'<') || text->contains(u'"'))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString url = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto message = QXExternalAppCall::messageFromURLText(url);
    if (!message)
        return 0;
    const auto call = QXExternalAppCall::callFromMessage(*message);
    if (!call)
        return 0;
    const QVariantMap params = call->value(QStringLiteral("params")).toMap();
    for (auto it = params.begin(); it != params.end(); ++it) {
        checkParameter(it.value());
        for (const QVariant& item : it.value().toList())
            checkParameter(item);
    }
    QVariantMap reply{{QStringLiteral("result"), QVariantMap()}};
    if (call->contains(QStringLiteral("id")))
        reply.insert(QStringLiteral("id"), call->value(QStringLiteral("id")));
    const QString script = QXExternalAppCall::replyScript(reply);
    const QString head = QStringLiteral("qxrpc.onReceive('");
    if (!script.startsWith(head) || !script.endsWith(QStringLiteral("')")))
        std::abort();
    const QString json = unescapedLiteral(script.mid(head.size(), script.size() - head.size() - 2));
    if (json != QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(reply)).toJson(QJsonDocument::Compact)))
        std::abort();
    return 0;
}
