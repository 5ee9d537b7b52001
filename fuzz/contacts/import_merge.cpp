// Input: the local list on the first line, the contact-list service's answer to an import after
// it. The local list is a JSON array of contacts {"cid": n, "uin": n, "name": text, "pending":
// "edit" | "delete" | "create"} (each field may be left out; "create" is a contact made here and
// not yet sent, without a cid; a list repeating a cid is no list of ours and is passed by). The list is rebuilt from it in a signed-out profile's store, the
// answer is read as the handler reads it and merged as an import merges it. Afterwards the
// manager is idle and ready, no two contacts of the list share a cid, and every contact the
// list shows is in the store.
#include "fuzz/driver/OffscreenApplication.h"
#include "modules/contacts/QXContactCUDOperationDataModel.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactDeleteOperation.h"
#include "modules/contacts/QXContactUpdateOperation.h"
#include "modules/contacts/QXContactsAPIHandler.h"
#include "modules/contacts/QXContactsManagerDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXModuleDataModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Context.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct World {
    QTemporaryDir dataRoot;
    fnd::ScopedManualClock clock; // the import's retry never fires on its own
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
    std::shared_ptr<QXContactsManagerImpl> manager;

    World()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qx.*=false"));
        fnd::paths::setDataRoot(dataRoot.path());
        QXModuleDataModelRegistry::setModules({});
        QXContextMemberMakers makers;
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
        QXContextMutable::setMemberMakers(makers);
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
        // No access token: whatever the merge starts afterwards (an export, a new import) never
        // leaves the engine.
        profile->setQxId(QStringLiteral("1000"));
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
        manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
    }

    // The list as the first line describes it, saved, with its pending changes recorded as a
    // local change records them.
    void rebuildList(const QJsonArray& entries)
    {
        manager->resetContactList();
        const auto list = manager->dataModel();
        for (const QJsonValue& value : entries) {
            const QJsonObject entry = value.toObject();
            const QString pending = entry.value(QStringLiteral("pending")).toString();
            auto create = std::make_shared<QXContactCreateOperation>();
            if (pending != QLatin1String("create") && entry.contains(QStringLiteral("cid")))
                create->setCid(entry.value(QStringLiteral("cid")).toInteger());
            const qint64 uin = entry.value(QStringLiteral("uin")).toInteger();
            if (uin > 0)
                create->setQxNumber(quint64(uin));
            create->setShowName(entry.value(QStringLiteral("name")).toString(QStringLiteral("Ala")));
            create->performOn(*list);
            std::shared_ptr<QXContactCUDOperation> change;
            if (pending == QLatin1String("create")) {
                change = create;
            } else if (pending == QLatin1String("edit") || pending == QLatin1String("delete")) {
                const auto contact = std::dynamic_pointer_cast<QXContactDataModel>(
                    manager->managedObjectContext()->objectWithID(create->contactModelID()));
                if (contact && pending == QLatin1String("edit")) {
                    auto edit = std::make_shared<QXContactUpdateOperation>(*contact);
                    edit->setShowName(QStringLiteral("Alicja"));
                    edit->performOn(*list);
                    change = edit;
                } else if (contact) {
                    change = std::make_shared<QXContactDeleteOperation>(*contact);
                    change->performOn(*list);
                }
            }
            if (change)
                QXContactCUDOperationDataModel::insertForOperationInContactsManagerDataModel(*change, *list);
        }
        manager->saveManagedObjectContext();
    }
};

// A list of ours never holds two contacts under one cid (the merge keeps it so): a first line
// that does describes no list the merge could meet.
bool repeatsACid(const QJsonArray& entries)
{
    QSet<qint64> cids;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("pending")).toString() == QLatin1String("create")
            || !entry.contains(QStringLiteral("cid")))
            continue;
        const qint64 cid = entry.value(QStringLiteral("cid")).toInteger();
        if (cids.contains(cid))
            return true;
        cids.insert(cid);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    static World* world = new World;

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    if (split < 0)
        return 0;
    const QJsonArray local = QJsonDocument::fromJson(input.left(split)).array();
    if (local.size() > 64 || repeatsACid(local))
        return 0;
    world->rebuildList(local);

    QXAPIDataRequest request({}, kQXContactsImport, true);
    request.setResult(QXContactsAPIHandler::resultForStatusBody(200, QByteArrayView(input.constData() + split + 1, input.size() - split - 1)));
    world->manager->handleImportResult(request);
    QCoreApplication::sendPostedEvents();

    if (world->manager->importInProgress() || !world->manager->isDataReady())
        __builtin_trap();
    QSet<qint64> cids;
    const auto& store = world->manager->managedObjectContext();
    for (const auto& contact : world->manager->contacts()) {
        if (!contact || contact->isDeleted() || !store->existingObjectWithID(contact->objectID()).value)
            __builtin_trap();
        if (const auto cid = contact->cid()) {
            if (cids.contains(*cid))
                __builtin_trap();
            cids.insert(*cid);
        }
    }
    return 0;
}
