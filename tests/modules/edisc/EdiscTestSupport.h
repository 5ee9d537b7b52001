/*
 * Fixtures that build one signed-in profile with an e-disc manager, and on top of that a loopback
 * service the manager can send files to. The base fixture registers the member makers, creates
 * profile and context from them, and takes the manager from the context. The second fixture hands
 * the context a configurator naming the service's address and records each chat message as a line
 * of text. Derived fixtures must call the base SetUp first for anything that uses the profile or
 * manager, and the base TearDown last.
 */
#pragma once

#include "tests/support/OwnStores.h"
#include "modules/edisc/QXEdiscManager.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Paths.h"
#include "platform/net/TrustStore.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace edisc_test {

// One signed-in profile (number 1000) with its context and e-disc manager on an empty data root.
class EdiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qxtest::useOwnStores(dataRoot, QStringLiteral("edisc")));
        // The makers have to be installed before the context exists, because the context obtains
        // its e-disc manager through them.
        QXContextMemberMakers makers;
        QXEdiscManager::registerMemberMaker(makers);
        // SetUp runs after construction, so the virtual call reaches a derived fixture's override.
        extraMakers(makers);
        QXContextMutable::setMemberMakers(makers);
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
        profile->setQxId(QStringLiteral("1000"));
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
        manager = context->ediscManager();
        ASSERT_TRUE(manager);
    }

    // Releases in the reverse order of creation, then drains the event loop while the data root
    // still exists.
    void TearDown() override
    {
        manager.reset();
        context.reset();
        profile.reset();
        registry.reset();
        profiles.reset();
        root.reset();
        QXContextMutable::setMemberMakers({});
        qxtest::drainEvents();
    }

    // Members a fixture's tests need beside the e-disc manager.
    virtual void extraMakers(QXContextMemberMakers&) {}

    QTemporaryDir dataRoot;
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
    std::shared_ptr<QXEdiscManager> manager;
};

inline const QString kToken = QStringLiteral("edisc-token");

// The manager of profile 1000 on the loopback e-disc service, its chat messages recorded.
class EdiscSendingTest : public EdiscTest {
protected:
    void SetUp() override
    {
        // The test authority is trusted before the base set-up, so it is in place when the manager
        // is created.
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        EdiscTest::SetUp();
        auto configurator = std::make_shared<QXConfigurator>();
        const QJsonObject apis{{QStringLiteral("edisc"), QJsonObject{{QStringLiteral("url"), service.baseURL().toString()}}}};
        configurator->loadFromJSON(QJsonObject{
            {QStringLiteral("result"),
             QJsonObject{{QStringLiteral("status"), 0},
                         {QStringLiteral("revision"), 1},
                         {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("apis"), apis}}}}}}});
        // Reloading is switched off so that the configurator built here stays the current one.
        configuration->setShouldReloadConfigurator(false);
        configuration->setCurrentConfigurator(configurator);
        context->setConfiguratorManager(configuration);
        // The sink captures the fixture, so TearDown must remove it. A line reads 1000>2000
        // followed by the link, with a dash for a missing partner.
        QXEdiscManager::setChatMessageSink([this](const std::shared_ptr<QXContextMutable>&, const QString& link, qint64 author,
                                                  std::optional<qint64> partner, const QDateTime&) {
            messages << QStringLiteral("%1>%2 %3").arg(author).arg(partner ? QString::number(*partner) : QStringLiteral("-"), link);
            return std::shared_ptr<store::Object>();
        });
    }
    void TearDown() override
    {
        QXEdiscManager::setChatMessageSink(nullptr);
        EdiscTest::TearDown();
        net::trust::setExtraCAFiles({});
    }
    // Waits for exactly this many tickets and for content in the last one. The count is cumulative
    // and must be at least 1.
    bool uploaded(int count)
    {
        return qxtest::runUntil([&] {
            return service.tickets().size() == count && !service.tickets().back().file.isEmpty();
        });
    }
    QString temporaryIdOfMessage(int index) const
    {
        // Takes the text between index_ticketId= and the next ampersand; an index past the end
        // gives an empty string.
        return messages.value(index).section(QStringLiteral("index_ticketId="), 1).section(QLatin1Char('&'), 0, 0);
    }

    std::shared_ptr<QXConfiguratorManager> configuration = std::make_shared<QXConfiguratorManager>();
    peer::EdiscService service{kToken, QStringLiteral("1000")};
    QStringList messages;
};

} // namespace edisc_test
