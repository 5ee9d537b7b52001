#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QMap>
#include <QString>
#include <QUrl>

#include <memory>

namespace peer {

class TestCertificateAuthority;

// The loopback account-settings resource "/settings/user,<number>/slot,mobile-settings":
// answers GET with the stored settings and takes the form fields of a PUT into them, each
// only with "Authorization: IMToken <token>". Settings are "ON" or "OFF"; a setting set to a
// null value is sent as JSON null, and one listed under "others" is sent inside that group.
class AccountSettingsService {
public:
    // How the resource answers a read or write.
    enum class Answer {
        Settings,        // 200 with the stored settings
        Stalled,         // the headers, then nothing until fixture().releaseStalled()
        ServerError,     // 500
        WithoutSettings, // 200 with a result that carries no settings
    };

    AccountSettingsService(QString number, QString token);
    AccountSettingsService(QString number, QString token, const TestCertificateAuthority& authority);
    ~AccountSettingsService();
    AccountSettingsService(const AccountSettingsService&) = delete;
    AccountSettingsService& operator=(const AccountSettingsService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    QString path() const;
    WebServiceFixture& fixture() { return *fixture_; }

    // The stored value of a setting ("ON", "OFF", or a null QString for JSON null).
    QString setting(const QString& name) const { return settings_.value(name); }
    void setSetting(const QString& name, const QString& value) { settings_.insert(name, value); }
    // Sends the setting inside an "others" group rather than at the top.
    void setNestedInOthers(const QString& name) { nested_.insert(name, true); }

    Answer answerMode() const { return answerMode_; }
    void setAnswerMode(Answer mode) { answerMode_ = mode; }

    QList<WebRequest> reads() const;
    QList<WebRequest> writes() const;

private:
    WebReply answer() const;

    std::unique_ptr<WebServiceFixture> fixture_;
    QString number_;
    QMap<QString, QString> settings_;
    QMap<QString, bool> nested_;
    Answer answerMode_ = Answer::Settings;
};

} // namespace peer
