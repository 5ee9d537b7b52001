#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace peer {

class TestCertificateAuthority;

// The loopback remote-configuration service: "/configs" answers with a configuration whose
// services point where the test says, carrying the set "argsHash" and "revision" and a "Date"
// header; it can also answer with status 1, leave out the Date header, answer slowly, or (made
// with an untrusted CA) present a certificate the client refuses.
class ConfigurationService {
public:
    enum class Fault {
        None,
        StatusOne, // "result"."status" 1
        NoDate,    // no "Date" header
        Slow,      // the body held back until releaseSlowAnswers()
    };

    static inline const QString kPath = QStringLiteral("/configs");

    explicit ConfigurationService(const TestCertificateAuthority& authority);
    ConfigurationService();
    ~ConfigurationService();
    ConfigurationService(const ConfigurationService&) = delete;
    ConfigurationService& operator=(const ConfigurationService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }

    // "apis".<name>."url" of the answers (e.g. "appmsg", "account-settings").
    void setAPIURL(const QString& name, const QString& url);
    // A whole entry of "apis" (such as "authcenter" with its "tokenUrl", or "minfo" with its
    // "version") or of "iapps".
    void setAPIEntry(const QString& name, const QJsonObject& entry) { apis_.insert(name, entry); }
    void setInternalAppEntry(const QString& name, const QJsonObject& entry) { iapps_.insert(name, entry); }
    // A whole entry of "outlets" (such as "auth" with its "embedded" template).
    void setOutletEntry(const QString& name, const QJsonObject& entry) { outlets_.insert(name, entry); }
    // A whole entry of "ads" (such as "chat" with its "label", or "login" with its "banner").
    void setAdsEntry(const QString& name, const QJsonObject& entry) { ads_.insert(name, entry); }
    void setArgsHash(const QString& argsHash) { argsHash_ = argsHash; }
    void setRevision(int revision) { revision_ = revision; }
    void setFault(Fault fault) { fault_ = fault; }
    // The time the "Date" header states (the real time when unset).
    void setServerDate(const QDateTime& date) { serverDate_ = date; }
    void releaseSlowAnswers() { fixture_->releaseStalled(); }

    // The answer the service gives now.
    QByteArray answerBody() const;
    // The requests for "/configs" so far.
    QList<WebRequest> requests() const { return fixture_->requestsForPath(kPath); }
    // "EEE, dd MMM yyyy HH:mm:ss GMT".
    static QByteArray httpDate(const QDateTime& date);

private:
    WebReply answer() const;

    std::unique_ptr<WebServiceFixture> fixture_;
    QJsonObject apis_;
    QJsonObject iapps_;
    QJsonObject outlets_;
    QJsonObject ads_;
    QString argsHash_ = QStringLiteral("global");
    int revision_ = 1;
    Fault fault_ = Fault::None;
    QDateTime serverDate_;
};

} // namespace peer
