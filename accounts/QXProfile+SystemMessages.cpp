/*
 * Turns a system message event from the server into an alert and acts on its button. Event data
 * that does not parse, or lacks a text it needs, is dropped without an alert. Otherwise the
 * message, its id and its force-close flag stay in the profile until
 * alertViewClickedButtonAtIndex() reports it as read, signs out if asked to, and clears them.
 */
#include "accounts/QXProfile.h"

#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/AlertView.h"
#include "protocol/QXClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

// A text of the message in Polish: dictionary → "pl" → key.
QString systemMessagePolishText(const QVariantMap& message, const QString& section, const QString& key)
{
    // toMap() gives an empty map for a missing or differently typed level, so a broken path ends
    // in a null string, which the caller rejects.
    const QVariant value = message.value(section).toMap().value(QStringLiteral("pl")).toMap().value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

std::optional<QXProfile::SystemMessage> QXProfile::systemMessageOfEventData(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    SystemMessage out;
    out.message = document.object().toVariantMap();
    out.plain = systemMessagePolishText(out.message, QStringLiteral("message"), QStringLiteral("plain"));
    out.caption = systemMessagePolishText(out.message, QStringLiteral("confirmButton"), QStringLiteral("caption"));
    if (out.plain.isNull() || out.caption.isNull())
        return std::nullopt;
    // Missing flags give an empty list and so false.
    out.forceClose = out.message.value(QStringLiteral("flags")).toStringList().contains(QStringLiteral("FORCE_CLOSE"));
    return out;
}

void QXProfile::clientDidReceiveSystemMessageEventDataWithId(QXClient& /*client*/, const QByteArray& data, qint32 eventId)
{
    std::optional<SystemMessage> message = systemMessageOfEventData(data);
    if (!message)
        return;
    systemMessage_ = std::move(message->message);
    systemMessageId_ = eventId;
    systemMessageForceClose_ = message->forceClose;
    auto* alert = new ui::AlertView(QString(), message->plain, alertDelegate(), message->caption, {});
    alert->setTag(kSystemMessageAlertTag);
    alert->show();
}

void QXProfile::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype /*index*/)
{
    // The profile's other alerts can share this delegate, so the tag picks out the system message.
    if (!alert || alert->tag() != kSystemMessageAlertTag)
        return;
    // An id of 0 is the cleared state, for which no read report is sent.
    if (systemMessageId_ >= 1) {
        if (const auto session = client())
            session->sendMessageReadOfType(quint64(systemMessageId_), 6);
    }
    if (systemMessageForceClose_) {
        logout();
        // The block captures nothing and looks the application up when it runs, so it does not
        // need the profile to be alive still.
        fnd::dispatchAfter(fnd::seconds(0.1), [] {
            if (const auto application = QXContextMutable::application())
                application->showLoginView();
        });
    }
    systemMessage_.clear();
    systemMessageId_ = 0;
    systemMessageForceClose_ = false;
}
