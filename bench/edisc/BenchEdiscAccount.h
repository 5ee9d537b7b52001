/*
 * Builds a signed-in account in memory, with no login exchange: root data, a profile manager on
 * it, that manager's active profile with an id and token, and a context over the profile. A
 * configuration put together as JSON then gives the context its e-disc address. The order matters,
 * as the context is made from the profile and the registry, and the profile comes from the
 * manager.
 */
#pragma once

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <memory>

// A profile signed in with an access token whose configuration points the e-disc at `ediscBase`:
// what the e-disc benchmarks run against. The member makers are set by the caller first.
struct BenchEdiscAccount {
    // Held here so that they live as long as this struct, whatever the context itself keeps hold
    // of.
    std::shared_ptr<QXRootDataManager> data;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;

    void signIn(const QUrl& ediscBase, const QString& token)
    {
        data = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(data);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
        // The list benchmark makes its loopback e-disc with this same id, so the two change
        // together.
        profile->setQxId(QStringLiteral("1000"));
        profile->setAccessToken(token);
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(data);
        auto configurator = std::make_shared<QXConfigurator>();
        // Nested below, the address ends up at result.configs[0].apis.edisc.url.
        const QJsonObject apis{{QStringLiteral("edisc"), QJsonObject{{QStringLiteral("url"), ediscBase.toString()}}}};
        configurator->loadFromJSON(QJsonObject{
            {QStringLiteral("result"),
             QJsonObject{{QStringLiteral("status"), 0},
                         {QStringLiteral("revision"), 1},
                         {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("apis"), apis}}}}}}});
        auto configuration = std::make_shared<QXConfiguratorManager>();
        configuration->setShouldReloadConfigurator(false);
        configuration->setCurrentConfigurator(configurator);
        context->setConfiguratorManager(configuration);
    }
};
