/*
 * Connects a signed-in profile to a loopback life service and records what the life manager
 * reports. SetUp names the service in the configuration, signs in, sets the token and only then
 * makes the manager. Tests cause traffic through the manager or push(), wait with heard() and look
 * at requests().
 */
#pragma once

#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/life/QXLifeManager.h"
#include "tests/modules/life/RecordingLifeDelegate.h"

#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/LifeService.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace life_test {

using namespace messages_test;

// Shared by the service and the profile, so both sides agree on the token.
inline const QString kToken = QStringLiteral("life-token");

// lifeEvent("e1") gives a "status" event with the message "m e1".
inline QJsonObject lifeEvent(const QString& id, const QString& family = QStringLiteral("status"))
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("family"), family}, {QStringLiteral("message"), QStringLiteral("m ") + id}};
}

// Profile 12345 signed in to the loopback IM server, its configuration naming the loopback life
// service; the manager made as the module makes it.
class LifeTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        configurationService.setAPIURL(QStringLiteral("life"), life.baseURL());
        // If signing in fails, SetUp returns here and `manager` stays null.
        ASSERT_NO_FATAL_FAILURE(signIn());
        profile->setAccessToken(kToken);
        manager = QXLifeManager::initWithContext(context);
        manager->addDelegate(recorder);
    }
    void TearDown() override
    {
        // The manager goes before the base fixture takes down what it was made from.
        manager.reset();
        MessagesTest::TearDown();
    }
    bool heard(qsizetype count)
    {
        // Counts everything heard since SetUp, not just what is new since the last call.
        return qxtest::runUntil([&] { return recorder->heard.size() >= count; });
    }
    QList<peer::WebRequest> requests() const { return web->requests(); }
    void push(const QString& type, const QByteArray& data)
    {
        server->serverNotices().sendEvent(*ownSession, 0, data, type);
    }
    int indicator() const { return accounts_test::SignInTest::application->indicator; }

    // Declared before `life`, which is built on a reference to it and is destroyed first.
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    peer::LifeService life{*web, kToken};
    std::shared_ptr<QXLifeManager> manager;
    std::shared_ptr<RecordingLifeDelegate> recorder = std::make_shared<RecordingLifeDelegate>();
};

} // namespace life_test
