#pragma once

#include "modules/edisc/QXEdiscManager.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Paths.h"
#include "tests/support/EventLoop.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace edisc_test {

// One signed-in profile (number 1000) with its context and e-disc manager on an empty data root.
class EdiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QX_KEYRING_PASSWORD"))
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(dataRoot.isValid());
        fnd::paths::setDataRoot(dataRoot.path());
        QXRootDataManager::setKeychainService(QStringLiteral("pl.qx.test.edisc.")
                                              + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QXContextMemberMakers makers;
        QXEdiscManager::registerMemberMaker(makers);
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

    QTemporaryDir dataRoot;
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
    std::shared_ptr<QXEdiscManager> manager;
};

} // namespace edisc_test
