/*
 * Holds one account's settings in memory behind a single path, where GET reads them and PUT
 * changes them. Both end in answer(), which builds the reply from the current map and answer mode,
 * so a write is answered with the updated settings. The token is fixed in the routes at
 * construction. A PUT stores its fields before the mode is looked at, so a write answered with an
 * error has still taken effect.
 */
#include "tests/peer/AccountSettingsService.h"

#include "tests/peer/TestCertificateAuthority.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace peer {

AccountSettingsService::AccountSettingsService(QString number, QString token)
    : AccountSettingsService(std::move(number), std::move(token), TestCertificateAuthority::shared())
{
}

// number_ is set in the initializer list because path() needs it when the routes are added.
AccountSettingsService::AccountSettingsService(QString number, QString token, const TestCertificateAuthority& authority)
    : fixture_(WebServiceFixture::https(authority)), number_(std::move(number))
{
    settings_ = {{QStringLiteral("im_read_status"), QStringLiteral("ON")},
                 {QStringLiteral("im_text_message"), QStringLiteral("ON")},
                 {QStringLiteral("aol_enabled"), QStringLiteral("ON")}};
    fixture_->route(QStringLiteral("GET"), path(),
                    WebServiceFixture::requiringToken(token, [this](const WebRequest&) { return answer(); }));
    fixture_->route(QStringLiteral("PUT"), path(), WebServiceFixture::requiringToken(token, [this](const WebRequest& request) {
                        const QUrlQuery form = request.formFields();
                        // A known name is overwritten and a new one added: "aol_enabled=OFF"
                        // changes that setting and leaves the other two ON.
                        for (const auto& [name, value] : form.queryItems(QUrl::FullyDecoded))
                            settings_.insert(name, value);
                        return answer();
                    }));
}

AccountSettingsService::~AccountSettingsService() = default;

QString AccountSettingsService::path() const
{
    return QStringLiteral("/settings/user,%1/slot,mobile-settings").arg(number_);
}

QList<WebRequest> AccountSettingsService::reads() const
{
    // Both methods share one path, so the fixture's record has to be filtered by method.
    QList<WebRequest> found;
    for (const WebRequest& request : fixture_->requestsForPath(path()))
        if (request.method == QLatin1String("GET"))
            found << request;
    return found;
}

QList<WebRequest> AccountSettingsService::writes() const
{
    QList<WebRequest> found;
    for (const WebRequest& request : fixture_->requestsForPath(path()))
        if (request.method == QLatin1String("PUT"))
            found << request;
    return found;
}

WebReply AccountSettingsService::answer() const
{
    if (answerMode_ == Answer::ServerError)
        return WebReply::text(500, "Internal Server Error");
    if (answerMode_ == Answer::WithoutSettings)
        return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0}}}}));
    QJsonArray top;
    QJsonArray others;
    // QMap iterates in key order, so the starting settings go out as aol_enabled, im_read_status,
    // im_text_message, whatever order they were set in.
    for (auto it = settings_.cbegin(); it != settings_.cend(); ++it) {
        // A null string becomes JSON null, while an empty one stays an empty JSON string.
        const QJsonObject entry{{QStringLiteral("name"), it.key()},
                                {QStringLiteral("value"), it.value().isNull() ? QJsonValue() : QJsonValue(it.value())}};
        (nested_.value(it.key()) ? others : top).append(entry);
    }
    // The group comes last and only when it has entries. With aol_enabled nested, the top level
    // holds im_read_status, im_text_message and then others with one item.
    if (!others.isEmpty())
        top.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("others")}, {QStringLiteral("items"), others}});
    const QJsonObject result{{QStringLiteral("status"), 0}, {QStringLiteral("settings"), top}};
    WebReply reply = WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}));
    // The reply is complete but stops before its first body byte.
    if (answerMode_ == Answer::Stalled)
        reply.stallAfter = 0;
    return reply;
}

} // namespace peer
