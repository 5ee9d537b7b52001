#pragma once

#include "tests/modules/chats/NotificationsTestSupport.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsDataModel.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/messages/QXMessagesController.h"

#include "accounts/QXPreferences.h"
#include "platform/foundation/Clock.h"
#include "tests/peer/ConfigurationService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/protocol/ClientTestSupport.h"

#include <functional>
#include <optional>

namespace messages_test {

using namespace std::chrono_literals;

constexpr qint32 kOwn = 12345;  // the profile
constexpr qint32 kAla = 54321;  // another user, on a plain client
constexpr qint32 kBob = 77777;

// The profile (12345) with the messages controller, the notification centre and the chat store,
// signed in through the loopback IM server; Ala (54321) on a plain client of the same server.
// The sound player and the records are the notification centre's (see NotificationsTest).
class MessagesTest : public notifications_test::NotificationsTest {
protected:
    void SetUp() override
    {
        QXChatsDataModel::registerInProfileStore();
        NotificationsTest::SetUp();
        QXChatsDataModel::registerInProfileStore();
        QXContextMemberMakers makers = QXContextMutable::memberMakers();
        QXMessagesController::registerMemberMaker(makers);
        extraMakers(makers);
        QXContextMutable::setMemberMakers(makers);
        preferences = QXPreferences::sharedPreferences();
        preferences->setSoundEnabled(true);
        preferences->setVibrationEnabled(true);
        preferences->setNotificationSoundAndVibrateEveryMessage(false);
    }

    void TearDown() override
    {
        if (ala.client)
            ala.client->disconnect();
        ala.client.reset();
        NotificationsTest::TearDown();
        relay.reset();
        server.reset();
        qxtest::drainEvents();
    }

    virtual void extraMakers(QXContextMemberMakers&) {}

    // The server, the profile signed in to it, and Ala's plain client.
    void signIn()
    {
        server = std::make_unique<peer::IMServer>();
        server->addAccount({kOwn, QString(), QStringLiteral("secret")});
        server->addAccount({kAla, QString(), QStringLiteral("ala")});
        relay = std::make_unique<peer::MessagesRelay>(*server);
        relay->setNextMessageId(kHighId);
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        configurationService.setAPIURL(QStringLiteral("appmsg"), balancer.baseURL());
        configuration->setCurrentConfigurator(nullptr);
        configuration->setShouldReloadConfigurator(true);
        QXConfiguratorManager::setConfigurationServiceBases(configurationService.baseURL(), {});
        configuration->setAcceptedServerDomain(QStringLiteral("localhost"));
        // The server's clock agrees with the test's: the times the tests write are on both.
        configurationService.setServerDate(clock->now());
        accounts_test::fetchConfiguration(*configuration);
        profile->loginByAppWithStatusCode(2);
        ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); })) << accounts_test::SignInTest::application->events.join(", ").toStdString();
        ownSession = server->sessions().back();

        connectPlainClient(ala, alaContext, kAla, QStringLiteral("ala"), alaEvents);
        ASSERT_TRUE(qxtest::runUntil([&] { return alaEvents->events.contains(QStringLiteral("didLogin %1").arg(kAla)); }))
            << alaEvents->events.join(", ").toStdString();
        alaSession = server->sessions().back();
    }

    // The profile signs out and in again, after a restart on the same stores when asked; its
    // new session is ownSession.
    // `signedOut` runs while no session is open, before the stores start again.
    void signInAgain(bool restart, const std::function<void()>& signedOut = {})
    {
        const peer::IMSession* before = ownSession;
        profile->logout();
        ASSERT_TRUE(qxtest::runUntil([&] { return relay->sessionsOf(kOwn).empty(); }));
        if (signedOut)
            signedOut();
        if (restart)
            restartOnTheSameStores();
        profile->setQxPassword(QStringLiteral("secret"));
        profile->loginByAppWithStatusCode(2);
        ASSERT_TRUE(qxtest::runUntil([&] {
            return profile->isLogged() && relay->sessionsOf(kOwn).size() == 1 && relay->sessionsOf(kOwn).front() != before;
        }));
        ownSession = relay->sessionsOf(kOwn).front();
    }
    // The acknowledgements of the given type the server received from the profile's session.
    qsizetype acknowledgements(std::uint32_t type)
    {
        qsizetype count = 0;
        for (const auto& frame : ownSession->receivedOfType(134)) {
            CliAck ack;
            if (ack.ParseFromArray(frame.body.constData(), int(frame.body.size())) && ack.acktype() == type)
                ++count;
        }
        return count;
    }
    // From now on the server loses what the profile acknowledges, or reads it again.
    void loseAcknowledgements(bool lose)
    {
        if (!acknowledge)
            acknowledge = server->handler(134);
        server->setHandler(134, lose ? peer::IMServer::Handler([](peer::IMSession&, const peer::IMFrame&) {}) : acknowledge);
    }

    struct Party {
        std::shared_ptr<QXClient> client;
    };
    // Starts the sign-in of `number` on a plain client of its own, through the profile's
    // balancer, reporting to `delegate`.
    template <typename Delegate>
    void connectPlainClient(Party& party, const std::shared_ptr<client_test::FakeClientContext>& clientContext, qint64 number,
                            const QString& password, const std::shared_ptr<Delegate>& delegate)
    {
        clientContext->qxId = QString::number(number);
        clientContext->balancerBase = balancer.baseURL();
        party.client = QXClient::initWithContext(clientContext);
        party.client->addDelegate(delegate);
        party.client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(number, std::nullopt, password, 2, 0,
                                                                                          std::nullopt);
    }

    QXMessagesController& messages() { return *context->messagesController(); }
    std::shared_ptr<store::Context> store() { return profile->managedObjectContext(); }
    std::shared_ptr<QXChatsChat> activeChatWith(qint64 number)
    {
        const auto person = QXChatsQXInterlocutor::interlocutorForQXNumberInContext(number, *context);
        return person ? QXChatsChat::chatWithInterlocutorsActiveOrLatestInContext({person}, true, *context) : nullptr;
    }
    // Bodies of the chat's messages by order.
    QStringList bodies(const std::shared_ptr<QXChatsChat>& chat)
    {
        QStringList out;
        if (chat)
            for (const auto& message : chat->messagesByOrder())
                out << message->body();
        return out;
    }
    // The read notices the server received from the profile: message ids and types.
    QStringList readNotices()
    {
        QStringList out;
        for (const auto& frame : ownSession->receivedOfType(153)) {
            CliMessageRead read;
            if (read.ParseFromArray(frame.body.constData(), int(frame.body.size())))
                out << QStringLiteral("%1/%2").arg(read.mid()).arg(read.msgtype());
        }
        return out;
    }

    // Events as the client delivers them, for texts given straight to the controller. Each text
    // gets a message id of its own unless one is given: the controller drops a repeated id.
    void receive(const QString& text, qint32 from, const QString& html = QString(), std::optional<quint64> id = std::nullopt)
    {
        messages()
            .clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                *context->client(), text, id.value_or(nextTestMessageId++), 9, html, {}, from, fnd::Clock::shared()->now(),
                1, false, false);
    }
    void receiveForwarded(const QString& text, qint32 to, std::optional<quint64> id = std::nullopt)
    {
        messages()
            .clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                *context->client(), text, id.value_or(nextTestMessageId++), 9, QString(), {}, to,
                fnd::Clock::shared()->now(), 1, false, false);
    }

    static constexpr std::uint64_t kHighId = 0x8000000000000010ull; // above 2^63
    quint64 nextTestMessageId = 1000; // below the relay's ids

    fnd::ScopedManualClock clock;
    std::shared_ptr<QXPreferences> preferences;
    peer::ConfigurationService configurationService;
    peer::LoadBalancer balancer;
    std::unique_ptr<peer::IMServer> server;
    std::unique_ptr<peer::MessagesRelay> relay;
    peer::IMSession* ownSession = nullptr;
    peer::IMSession* alaSession = nullptr;
    peer::IMServer::Handler acknowledge; // the server's own, while lost
    Party ala;
    std::shared_ptr<client_test::FakeClientContext> alaContext = std::make_shared<client_test::FakeClientContext>();
    std::shared_ptr<client_test::RecordingClientDelegate> alaEvents = std::make_shared<client_test::RecordingClientDelegate>();
};

} // namespace messages_test
