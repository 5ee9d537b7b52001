/*
 * Serves one JSON configuration over HTTPS from values the test sets. Each request to the path
 * runs answer(), which builds the body from the current members, so a setter called between two
 * requests shows in the second. The chosen fault alters only its own part: the status in the body,
 * the Date header or the sending of the body.
 */
#include "tests/peer/ConfigurationService.h"

#include "tests/peer/TestCertificateAuthority.h"

#include "platform/foundation/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace peer {

ConfigurationService::ConfigurationService(const TestCertificateAuthority& authority)
    : fixture_(WebServiceFixture::https(authority))
{
    // The handler captures this, which stays valid because the class cannot be copied and owns the
    // fixture.
    fixture_->route(QStringLiteral("GET"), kPath, [this](const WebRequest&) { return answer(); });
}

ConfigurationService::ConfigurationService() : ConfigurationService(TestCertificateAuthority::shared()) {}

ConfigurationService::~ConfigurationService() = default;

void ConfigurationService::setAPIURL(const QString& name, const QString& url)
{
    apis_.insert(name, QJsonObject{{QStringLiteral("url"), url}});
}

QByteArray ConfigurationService::answerBody() const
{
    const QJsonObject config{
        {QStringLiteral("apis"), apis_},
        {QStringLiteral("iapps"), iapps_},
        {QStringLiteral("outlets"), outlets_},
        {QStringLiteral("ads"), ads_},
    };
    const QJsonObject result{
        {QStringLiteral("status"), fault_ == Fault::StatusOne ? 1 : 0},
        {QStringLiteral("argsHash"), argsHash_},
        {QStringLiteral("revision"), revision_},
        {QStringLiteral("configs"), QJsonArray{config}},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact);
}

QByteArray ConfigurationService::httpDate(const QDateTime& date)
{
    // HTTP dates need English day and month names, so the locale is fixed rather than taken from
    // the machine.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " GMT";
}

WebReply ConfigurationService::answer() const
{
    WebReply reply = WebReply::text(200, answerBody(), "application/json");
    if (fault_ != Fault::NoDate)
        // On the clock the peer stamps its texts with, so a client's measured offset is the
        // offset of the times it shows.
        reply.withHeader("Date", httpDate(serverDate_.isValid() ? serverDate_ : fnd::Clock::shared()->now()));
    // The head goes out and the body waits from its first byte.
    if (fault_ == Fault::Slow)
        reply.stallAfter = 0;
    return reply;
}

} // namespace peer
