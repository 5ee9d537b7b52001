/*
 * Runs the real contacts manager against a contact-list service inside the test process, with
 * small substitutes for the application delegate and for the layers above. The fixture first fills
 * process-wide settings (trust, reachability, application, member makers), then opens a profile
 * and finally its context, because each step uses what the one before has set. A test drives the
 * manager, waits with settle(), and compares the list, the service and the recorded calls. Closing
 * and reopening the stores within one test plays a restart of the process, while the service and
 * the recorders live on.
 */
#pragma once

#include "tests/support/OwnStores.h"
#include "modules/contacts/QXContactAttribute.h"
#include "modules/contacts/QXContactCUDOperationDataModel.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactDeleteOperation.h"
#include "modules/contacts/QXContactUpdateOperation.h"
#include "modules/contacts/QXContactsManagerDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/contacts/QXContactsManagerServices.h"
#include "modules/status/QXContactExternals.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextApplication.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXModuleDataModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Paths.h"
#include "platform/net/ManualReachability.h"
#include "platform/net/TrustStore.h"
#include "platform/store/Context.h"
#include "protocol/QXClient.h"
#include "tests/peer/ContactListService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace contacts_test {

using namespace std::chrono_literals;

inline const QString kOwnNumber = QStringLiteral("12345");
inline const QString kToken = QStringLiteral("session-token");

// The application delegate as the contacts need it: the counted network-activity indicator,
// and sign-ins that start at once.
class TestApplication : public QXContextApplication {
public:
    // Goes up by one for a show and down by one for a hide, so it is back at 0 when they balance:
    // two shows and one hide leave 1.
    int indicator = 0;
    void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) override
    {
        // No database is looked at: the client is told to reconnect straight away, with a null
        // device token.
        client->reconnectWithDeviceTokenAndState(QString(), false);
    }
    void setNetworkActivityIndicatorVisible(bool visible) override { indicator += visible ? 1 : -1; }
};

// The services of the layers above, writing down what they are asked.
class RecordingServices : public QXContactsManagerServices {
public:
    // One log for the recording methods, in call order, so a test can also check that one call
    // came before another.
    QStringList calls;
    // Null until a test sets it; the manager is then handed whatever is here at the time it asks.
    std::shared_ptr<QXClientDelegate> messages;
    // Keeps the latest gift alone and leaves no entry in calls.
    std::shared_ptr<QXContactGift> userGift;

    void resetListeningForUnknownInterlocutor(qint64 uin) override { calls << QStringLiteral("resetListening %1").arg(uin); }
    void listenForUnknownInterlocutor(qint64 uin) override { calls << QStringLiteral("listen %1").arg(uin); }
    std::shared_ptr<QXClientDelegate> messagesControllerClientDelegate() override { return messages; }
    void disableContactRemovalObserving() override { calls << QStringLiteral("disableRemovalObserving"); }
    void enableContactRemovalObserving() override { calls << QStringLiteral("enableRemovalObserving"); }
    void removeInvitationWithUserIdAndType(const QString& userId, const QString& type) override
    {
        // Both values go in with a single arg() call, so a "%2" inside userId would not be taken
        // for the place of the type.
        calls << QStringLiteral("removeInvitation %1 %2").arg(userId, type);
    }
    void setAvatarVersionTimestampForUin(quint32 version, const QDateTime& timestamp, const QString& uin) override
    {
        // Version 3 at second 100 for 4321 is logged as "avatar 4321 v3 t100"; fractions of a
        // second are lost.
        calls << QStringLiteral("avatar %1 v%2 t%3").arg(uin).arg(version).arg(timestamp.toSecsSinceEpoch());
    }
    void setUserGift(const std::shared_ptr<QXContactGift>& gift) override { userGift = gift; }
    QStringList callsStartingWith(const QString& prefix) const
    {
        // The match is case-sensitive and on plain text, so "avatar 43" also finds the entry for
        // 4321; end the prefix with a space to pin a whole number.
        QStringList out;
        for (const QString& call : calls)
            if (call.startsWith(prefix))
                out << call;
        return out;
    }
};

// The configuration of a profile whose contact-list service is `base`.
inline std::shared_ptr<QXConfigurator> configuratorWithServices(const QJsonObject& apis)
{
    auto configurator = std::make_shared<QXConfigurator>();
    const QJsonObject config{{QStringLiteral("apis"), apis}};
    // Gives the nesting that loadFromJSON is fed with: result, then a configs array with one
    // entry, then its apis object, which maps a service name to an object with a url.
    const QJsonObject result{{QStringLiteral("status"), 0}, {QStringLiteral("revision"), 1},
                             {QStringLiteral("configs"), QJsonArray{config}}};
    configurator->loadFromJSON(QJsonObject{{QStringLiteral("result"), result}});
    return configurator;
}

inline QJsonObject apiURL(const QString& url)
{
    return QJsonObject{{QStringLiteral("url"), url}};
}

// One signed-out profile (number 12345, with a token) and its context, on an empty data root,
// whose contact-list service is the loopback one; the contacts manager is the real one, made
// by the context with recording services.
class ContactsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp at once and the test body is skipped, but TearDown still
        // runs; that is why closeStores() checks the context before using it.
        ASSERT_TRUE(qxtest::useOwnStores(dataRoot, QStringLiteral("contacts")));
        QXModuleDataModelRegistry::setModules({});
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        net::Reachability::setReachabilityForInternetConnection(reachability);
        QXContextMutable::setApplication(application);
        // The account has the same number and token that the profile is given further down.
        service.addAccount(kOwnNumber, kToken);
        configuration->setShouldReloadConfigurator(false);
        configuration->setCurrentConfigurator(
            configuratorWithServices({{QStringLiteral("unicontacter"), apiURL(service.baseURL().toString())}}));
        QXContextMemberMakers makers;
        // The maker captures the fixture and reads services when it is called, so it must not
        // outlive the fixture; TearDown replaces it.
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker(
            [this](const std::shared_ptr<QXContextMutable>&) { return services; });
        QXContextMutable::setMemberMakers(makers);
        openProfile();
        // Number and token are set before the context is made from this profile. Neither
        // openProfile() nor openContext() sets them again, so a reopened profile has just what the
        // stores kept.
        profile->setQxId(kOwnNumber);
        profile->setAccessToken(kToken);
        openContext();
    }

    void TearDown() override
    {
        // Goes first, while the application, makers and reachability are still in place for work
        // that closing sets off. The process-wide settings are cleared afterwards so that the next
        // test does not inherit them.
        closeStores();
        QXContextMutable::setMemberMakers({});
        QXContextMutable::setApplication({});
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        net::trust::setExtraCAFiles({});
    }

    // What a start of the process makes of the stores: the profiles over the data root and the
    // active one...
    void openProfile()
    {
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
    }
    // ...and its context.
    void openContext()
    {
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
        context->setConfiguratorManager(configuration);
    }
    // All of it let go, as the process's end does; the stores stay.
    void closeStores()
    {
        // The client is disconnected while the context still holds it; after that the objects are
        // released in the reverse of the order they were built in, the root last.
        if (context && context->client())
            context->client()->disconnect();
        context.reset();
        profile.reset();
        registry.reset();
        profiles.reset();
        root.reset();
        // Runs what the disconnect and the releases have queued before the stores are opened
        // again.
        qxtest::drainEvents();
    }

    std::shared_ptr<QXContactsManagerImpl> manager()
    {
        // The cast holds because the member maker in SetUp makes this very class; it needs an open
        // context.
        return std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
    }
    QXClient& client() { return *context->client(); }
    // Returns a reference to the member and not to a temporary. A later call points the same
    // reference at the model of that moment, so copy the pointer to compare two models across a
    // restart.
    const std::shared_ptr<QXContactsManagerDataModel>& list() { return listHolder = manager()->dataModel(); }

    // Waits until neither an import nor an export is under way.
    bool settle()
    {
        // Lets work queued by the preceding call begin; without it, an import that has not started
        // yet would pass for a finished one.
        qxtest::drainEvents();
        const auto m = manager();
        return qxtest::runUntil([&] {
            qxtest::drainEvents();
            return !m->importInProgress() && !m->exportInFlight();
        });
    }
    bool importAndSettle()
    {
        manager()->importContactList();
        return settle();
    }

    // A contact put straight into the list (as an import would), without anything pending.
    std::shared_ptr<QXContactDataModel> addLocalContact(qint64 uin, const QString& showName,
                                                         std::optional<qint64> cid = std::nullopt)
    {
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setCid(cid);
        create->setQxNumber(quint64(uin));
        // A null name leaves the field unset, whereas an empty one is stored as an empty name.
        if (!showName.isNull())
            create->setShowName(showName);
        // The operation acts on the list directly and is never handed to the manager. It must come
        // before the lookup below, which uses the model ID the operation holds afterwards.
        create->performOn(*list());
        return std::dynamic_pointer_cast<QXContactDataModel>(
            manager()->managedObjectContext()->objectWithID(create->contactModelID()));
    }
    std::shared_ptr<QXContactDataModel> contactNamed(const QString& showName)
    {
        // The name must match exactly; of several contacts with one name the first in the
        // manager's order is returned, and null if there is none.
        for (const auto& contact : manager()->contacts())
            if (contact->showName() == showName)
                return contact;
        return nullptr;
    }
    std::size_t pendingCount() { return std::size_t(list()->countForKey(QStringLiteral("cudOperations"))); }
    static QStringList showNames(const QXContactsManager::Contacts& contacts)
    {
        QStringList names;
        for (const auto& contact : contacts)
            names << contact->showName();
        // Sorting frees the comparison from the manager's order. It goes by character code, so
        // "Zoe" comes before "ala", and duplicates stay.
        names.sort();
        return names;
    }

    // Declared first and so destroyed last: the directory is removed after the members that may
    // use it are gone.
    QTemporaryDir dataRoot;
    std::shared_ptr<TestApplication> application = std::make_shared<TestApplication>();
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
    std::shared_ptr<QXConfiguratorManager> configuration = std::make_shared<QXConfiguratorManager>();
    // Not touched by closeStores(), so what the service holds outlasts a restart within the test.
    peer::ContactListService service;
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
    // Backs the reference that list() returns.
    std::shared_ptr<QXContactsManagerDataModel> listHolder;
};

} // namespace contacts_test
