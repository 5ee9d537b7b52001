/*
 * Describes the root store's object model in code and ties its class names to C++ types. The model
 * has two halves, the profiles with what belongs to them and the catalog of packages, bundles and
 * modules, and rootDataModel() joins them before finalising. Entities refer to each other by name,
 * and each relation is declared at both ends with the other end as its inverse, so a rename has to
 * be made on both sides. The two public models differ only in whether qxPassword is transient.
 * registerClasses() has to know the class names used here before records of those entities are
 * made.
 */
#include "accounts/QXRootDataModel.h"

#include "accounts/QXMessageModel.h"
#include "accounts/QXNotificationModel.h"
#include "accounts/QXProfileManagerModel.h"
#include "accounts/QXProfileModel.h"
#include "accounts/catalog/QXActiveBundleModel.h"
#include "accounts/catalog/QXBundleModel.h"
#include "accounts/catalog/QXBundlesArrayModel.h"
#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXModuleNotificationAlertModel.h"
#include "accounts/catalog/QXModuleNotificationConditionModel.h"
#include "accounts/catalog/QXModuleNotificationModel.h"
#include "accounts/catalog/QXModulesArrayModel.h"
#include "accounts/catalog/QXPackageModel.h"
#include "accounts/catalog/QXPackagesArrayModel.h"
#include "accounts/catalog/QXToolboxModuleModel.h"

#include "Framework/QXFramework/QXJSONModel/QXIconManagerVersions.h"
#include "platform/foundation/Log.h"
#include "platform/store/Model.h"
#include "platform/store/ObjectFactory.h"

#include <mutex>

namespace {

using store::AttributeType;
using store::DeleteRule;

// Leaving out the default passes an invalid QVariant, which is not the same as 0: a list's
// "version" starts at 0, while a package's "identifier" is given no starting value.
store::Attribute rootAttribute(const char* name, AttributeType type, QVariant defaultValue = {})
{
    return store::Attribute::make(QLatin1String(name), type).setDefaultValue(std::move(defaultValue));
}

// Ownership in the catalog runs through the three list records: their items cascade, so deleting a
// list deletes its entries. The links from package to bundles and from bundle to modules name no
// delete rule and take the default of addToMany().
void declareCatalog(store::Model& model)
{
    for (const char* list : {"PackagesArrayModel", "BundlesArrayModel", "ModulesArrayModel"}) {
        // Derives the item entity from the list's name: "PackagesArrayModel" has 18 characters,
        // dropping the 11 of "sArrayModel" leaves "Package", and adding "Model" gives
        // "PackageModel". A list added to this loop must follow the same pattern, or its items
        // would point to an entity that does not exist.
        const QString item = QLatin1String(list).chopped(int(qstrlen("sArrayModel"))) + QStringLiteral("Model");
        model.addEntity(QLatin1String(list))
            .setClassName(QStringLiteral("QX") + QLatin1String(list))
            .addAttribute(rootAttribute("version", AttributeType::Integer32, 0))
            .addToMany(QStringLiteral("items"), item, QStringLiteral("array"), DeleteRule::Cascade);
    }
    // A package groups bundles but does not own them; they are the items of the BundlesArrayModel
    // record. The identifier is indexed for lookups by it.
    model.addEntity(QStringLiteral("PackageModel"))
        .setClassName(QStringLiteral("QXPackageModel"))
        .addAttribute(rootAttribute("identifier", AttributeType::Integer32).setIndexed())
        .addAttribute(rootAttribute("appstoreID", AttributeType::Integer64))
        .addToOne(QStringLiteral("array"), QStringLiteral("PackagesArrayModel"), QStringLiteral("items"))
        .addToMany(QStringLiteral("bundles"), QStringLiteral("BundleModel"), QStringLiteral("package"));
    // Only the names cascade, because they mean nothing without their bundle. The modules are
    // owned by their own list and the "actives" by profiles, so neither link asks for them to be
    // deleted here.
    model.addEntity(QStringLiteral("BundleModel"))
        .setClassName(QStringLiteral("QXBundleModel"))
        .addAttribute(rootAttribute("identifier", AttributeType::Integer32).setIndexed())
        .addAttribute(rootAttribute("icon", AttributeType::String))
        .addToOne(QStringLiteral("array"), QStringLiteral("BundlesArrayModel"), QStringLiteral("items"))
        .addToMany(QStringLiteral("names"), QStringLiteral("BundleName"), QStringLiteral("bundle"), DeleteRule::Cascade)
        .addToOne(QStringLiteral("package"), QStringLiteral("PackageModel"), QStringLiteral("bundles"))
        .addToMany(QStringLiteral("modules"), QStringLiteral("ModuleModel"), QStringLiteral("bundle"))
        .addToMany(QStringLiteral("actives"), QStringLiteral("ActiveBundleModel"), QStringLiteral("bundle"));
    // One text for one locale, so a bundle has as many of these as it has translations. The entity
    // sets no class name, as with ModuleName and ProfileAttribute, and registerClasses() therefore
    // has no entry for these three.
    model.addEntity(QStringLiteral("BundleName"))
        .addAttribute(rootAttribute("localeIdentifier", AttributeType::String))
        .addAttribute(rootAttribute("string", AttributeType::String))
        .addToOne(QStringLiteral("bundle"), QStringLiteral("BundleModel"), QStringLiteral("names"));
    // Names and notifications go with the module. "toolboxes" leads to the places profiles have
    // given this module; those records belong to the profiles, so no cascade is set for them.
    model.addEntity(QStringLiteral("ModuleModel"))
        .setClassName(QStringLiteral("QXModuleModel"))
        .addAttribute(rootAttribute("identifier", AttributeType::Integer32).setIndexed())
        .addAttribute(rootAttribute("type", AttributeType::Integer32))
        .addAttribute(rootAttribute("content", AttributeType::String))
        .addAttribute(rootAttribute("icon", AttributeType::String))
        .addAttribute(rootAttribute("scheme", AttributeType::String))
        .addAttribute(rootAttribute("state", AttributeType::String))
        .addAttribute(rootAttribute("profileSwitchCntrForState", AttributeType::Integer64))
        .addToOne(QStringLiteral("array"), QStringLiteral("ModulesArrayModel"), QStringLiteral("items"))
        .addToMany(QStringLiteral("names"), QStringLiteral("ModuleName"), QStringLiteral("module"), DeleteRule::Cascade)
        .addToOne(QStringLiteral("bundle"), QStringLiteral("BundleModel"), QStringLiteral("modules"))
        .addToMany(QStringLiteral("notifications"), QStringLiteral("ModuleNotificationModel"), QStringLiteral("module"),
                   DeleteRule::Cascade)
        .addToMany(QStringLiteral("toolboxes"), QStringLiteral("ToolboxModuleModel"), QStringLiteral("module"));
    // The counterpart of BundleName for modules. Its inverse is also called "names", but on
    // ModuleModel, so the two must stay separate entities.
    model.addEntity(QStringLiteral("ModuleName"))
        .addAttribute(rootAttribute("localeIdentifier", AttributeType::String))
        .addAttribute(rootAttribute("string", AttributeType::String))
        .addToOne(QStringLiteral("module"), QStringLiteral("ModuleModel"), QStringLiteral("names"));
    // The middle of a cascade chain: deleting a module deletes its notifications, and each of
    // those takes its conditions and alert models along. Without the two rules here, the chain
    // would not ask for those lower records to be deleted.
    model.addEntity(QStringLiteral("ModuleNotificationModel"))
        .setClassName(QStringLiteral("QXModuleNotificationModel"))
        .addAttribute(rootAttribute("URL", AttributeType::String))
        .addAttribute(rootAttribute("badge", AttributeType::Integer32))
        .addAttribute(rootAttribute("sound", AttributeType::String))
        .addAttribute(rootAttribute("alert", AttributeType::Boolean))
        .addAttribute(rootAttribute("message", AttributeType::String))
        .addAttribute(rootAttribute("imageURL", AttributeType::String))
        .addToOne(QStringLiteral("module"), QStringLiteral("ModuleModel"), QStringLiteral("notifications"))
        .addToMany(QStringLiteral("conditions"), QStringLiteral("ModuleNotificationConditionModel"),
                   QStringLiteral("moduleNotification"), DeleteRule::Cascade)
        .addToMany(QStringLiteral("alertModels"), QStringLiteral("ModuleNotificationAlertModel"),
                   QStringLiteral("moduleNotification"), DeleteRule::Cascade);
    // The "value" is text whatever the key path leads to, so code that compares it with a number
    // or a flag has to convert one side.
    model.addEntity(QStringLiteral("ModuleNotificationConditionModel"))
        .setClassName(QStringLiteral("QXModuleNotificationConditionModel"))
        .addAttribute(rootAttribute("keypath", AttributeType::String))
        .addAttribute(rootAttribute("value", AttributeType::String))
        .addAttribute(rootAttribute("fixedValue", AttributeType::Boolean))
        .addToOne(QStringLiteral("moduleNotification"), QStringLiteral("ModuleNotificationModel"),
                  QStringLiteral("conditions"));
    // The back link has the same name as the one in ModuleNotificationConditionModel but a
    // different inverse, "alertModels" instead of "conditions". Mixing them up would pair the
    // wrong ends.
    model.addEntity(QStringLiteral("ModuleNotificationAlertModel"))
        .setClassName(QStringLiteral("QXModuleNotificationAlertModel"))
        .addAttribute(rootAttribute("imageURL", AttributeType::String))
        .addAttribute(rootAttribute("format", AttributeType::String))
        .addToOne(QStringLiteral("moduleNotification"), QStringLiteral("ModuleNotificationModel"),
                  QStringLiteral("alertModels"));
    // Stands alone, without relations, so no cascade reaches these records and they have to be
    // deleted explicitly. QXRootDataManager::iconManagerVersions() fetches them by this entity
    // name.
    model.addEntity(QStringLiteral("IconManagerVersions"))
        .setClassName(QStringLiteral("QXIconManagerVersions"))
        .addAttribute(rootAttribute("version", AttributeType::Integer32))
        .addAttribute(rootAttribute("url", AttributeType::String).setIndexed())
        .addAttribute(rootAttribute("isUpToDate", AttributeType::Boolean));
}

// The flag reaches a single attribute, qxPassword: false makes it transient, held in memory and
// left out of the file, while true makes it an ordinary stored attribute. Everything else is the
// same for both values, which keeps the two models from drifting apart.
void declareProfiles(store::Model& model, bool passwordInFile)
{
    // The list and the active profile are two separate relations to ProfileModel, each with its
    // own inverse; nothing declared here requires the active profile to be in the list. "profiles"
    // is also the key that QXRootDataManager observes and adds to, so the name must change in both
    // places. Unlike the two counters that start at 0, nextProfileId gets no default, and code has
    // to give a new record its first value.
    model.addEntity(QStringLiteral("ProfileManagerModel"))
        .setClassName(QStringLiteral("QXProfileManagerModel"))
        .addAttribute(rootAttribute("switchCntr", AttributeType::Integer64, 0))
        .addAttribute(rootAttribute("nextProfileId", AttributeType::Integer64))
        .addAttribute(rootAttribute("localVersion", AttributeType::Integer64, 0))
        .addToMany(QStringLiteral("profiles"), QStringLiteral("ProfileModel"), QStringLiteral("manager"))
        .addToOne(QStringLiteral("activeProfile"), QStringLiteral("ProfileModel"), QStringLiteral("activeOfManager"));
    // The profile is the owner of its attributes, toolbox modules, active bundles, messages and
    // notifications: all of them cascade. lastMessage cascades as well, through a relation of its
    // own, so a message held only there is not left behind when the profile goes. The two links to
    // the manager name no delete rule, so deleting a profile does not ask for the manager record
    // to go with it.
    model.addEntity(QStringLiteral("ProfileModel"))
        .setClassName(QStringLiteral("QXProfileModel"))
        .addAttribute(rootAttribute("version", AttributeType::Integer32, 0))
        .addAttribute(rootAttribute("identifier", AttributeType::Integer64).setIndexed())
        .addAttribute(rootAttribute("name", AttributeType::String))
        .addAttribute(rootAttribute("editable", AttributeType::Boolean))
        .addAttribute(rootAttribute("authorized", AttributeType::Boolean))
        .addAttribute(rootAttribute("qxIdentifier", AttributeType::String))
        .addAttribute(rootAttribute("qxPassword", AttributeType::String).setTransient(!passwordInFile))
        .addAttribute(rootAttribute("email", AttributeType::String))
        .addAttribute(rootAttribute("statusCode", AttributeType::Integer32))
        .addAttribute(rootAttribute("statusFlags", AttributeType::Integer32))
        .addAttribute(rootAttribute("statusDescription", AttributeType::String))
        .addAttribute(rootAttribute("localVersion", AttributeType::Integer64, 0))
        .addToMany(QStringLiteral("attributes"), QStringLiteral("ProfileAttribute"), QStringLiteral("profile"),
                   DeleteRule::Cascade)
        .addToMany(QStringLiteral("toolboxModules"), QStringLiteral("ToolboxModuleModel"), QStringLiteral("profile"),
                   DeleteRule::Cascade)
        .addToMany(QStringLiteral("activeBundles"), QStringLiteral("ActiveBundleModel"), QStringLiteral("profile"),
                   DeleteRule::Cascade)
        .addToMany(QStringLiteral("messages"), QStringLiteral("MessageModel"), QStringLiteral("profile"),
                   DeleteRule::Cascade)
        .addToOne(QStringLiteral("lastMessage"), QStringLiteral("MessageModel"), QStringLiteral("lastMessageOf"),
                  DeleteRule::Cascade)
        .addToMany(QStringLiteral("notifications"), QStringLiteral("NotificationModel"), QStringLiteral("profile"),
                   DeleteRule::Cascade)
        .addToOne(QStringLiteral("manager"), QStringLiteral("ProfileManagerModel"), QStringLiteral("profiles"))
        .addToOne(QStringLiteral("activeOfManager"), QStringLiteral("ProfileManagerModel"),
                  QStringLiteral("activeProfile"));
    // Extra name and value pairs of a profile, which need no change of the model when a new name
    // appears. Values are text, so other types have to be converted on the way in and out.
    model.addEntity(QStringLiteral("ProfileAttribute"))
        .addAttribute(rootAttribute("name", AttributeType::String))
        .addAttribute(rootAttribute("value", AttributeType::String))
        .addToOne(QStringLiteral("profile"), QStringLiteral("ProfileModel"), QStringLiteral("attributes"));
    // A message can be tied to a profile in two independent ways, as one of its "messages" and as
    // its "lastMessage"; setting one does not imply the other. Neither link back names a delete
    // rule, so removing a message does not ask for its profile to be removed. Attachments are kept
    // as an array inside the record, not as records of their own.
    model.addEntity(QStringLiteral("MessageModel"))
        .setClassName(QStringLiteral("QXMessageModel"))
        .addAttribute(rootAttribute("from", AttributeType::Integer64))
        .addAttribute(rootAttribute("to", AttributeType::Integer64))
        .addAttribute(rootAttribute("outgoing", AttributeType::Boolean))
        .addAttribute(rootAttribute("plainText", AttributeType::String))
        .addAttribute(rootAttribute("htmlText", AttributeType::String))
        .addAttribute(rootAttribute("isQueued", AttributeType::Boolean))
        .addAttribute(rootAttribute("sendTime", AttributeType::Date))
        .addAttribute(rootAttribute("shouldAppearInNewWindow", AttributeType::Boolean))
        .addAttribute(rootAttribute("seqNumber", AttributeType::Integer64))
        .addAttribute(rootAttribute("order", AttributeType::Integer64))
        .addAttribute(rootAttribute("giftSignature", AttributeType::String))
        .addAttribute(rootAttribute("giftImageURL", AttributeType::String))
        .addAttribute(rootAttribute("giftSecret", AttributeType::Integer64))
        .addAttribute(rootAttribute("isConference", AttributeType::Boolean))
        .addAttribute(rootAttribute("conferenceId", AttributeType::String))
        .addAttribute(rootAttribute("attachments", AttributeType::Array))
        .addAttribute(rootAttribute("messageId", AttributeType::String))
        .addAttribute(rootAttribute("conversationId", AttributeType::String))
        .addToOne(QStringLiteral("profile"), QStringLiteral("ProfileModel"), QStringLiteral("messages"))
        .addToOne(QStringLiteral("lastMessageOf"), QStringLiteral("ProfileModel"), QStringLiteral("lastMessage"));
    // Belongs to a profile and is deleted with it, unlike the similarly named
    // ModuleNotificationModel, which is part of the catalog and belongs to a module. The count
    // starts at 0, so it can be raised without first checking for a missing value.
    model.addEntity(QStringLiteral("NotificationModel"))
        .setClassName(QStringLiteral("QXNotificationModel"))
        .addAttribute(rootAttribute("url", AttributeType::String).setIndexed())
        .addAttribute(rootAttribute("scheme", AttributeType::String))
        .addAttribute(rootAttribute("count", AttributeType::Integer32, 0))
        .addAttribute(rootAttribute("descriptionString", AttributeType::String))
        .addToOne(QStringLiteral("profile"), QStringLiteral("ProfileModel"), QStringLiteral("notifications"));
    // Joins a profile to a module and carries what is particular to that pair, its order and
    // location. Two profiles that show the same module have two records, so each can place it
    // differently; deleting one profile deletes its record and leaves the module and the other
    // profile's record.
    model.addEntity(QStringLiteral("ToolboxModuleModel"))
        .setClassName(QStringLiteral("QXToolboxModuleModel"))
        .addAttribute(rootAttribute("order", AttributeType::Integer32))
        .addAttribute(rootAttribute("location", AttributeType::Integer32))
        .addToOne(QStringLiteral("module"), QStringLiteral("ModuleModel"), QStringLiteral("toolboxes"))
        .addToOne(QStringLiteral("profile"), QStringLiteral("ProfileModel"), QStringLiteral("toolboxModules"));
    // Has no attributes: that the record exists, linking a profile to a bundle, is all it says. To
    // end the link, delete the record; the bundle stays in the catalog.
    model.addEntity(QStringLiteral("ActiveBundleModel"))
        .setClassName(QStringLiteral("QXActiveBundleModel"))
        .addToOne(QStringLiteral("bundle"), QStringLiteral("BundleModel"), QStringLiteral("actives"))
        .addToOne(QStringLiteral("profile"), QStringLiteral("ProfileModel"), QStringLiteral("activeBundles"));
}

// Makes a fresh model on each call, so the two variants share no entities.
std::shared_ptr<store::Model> rootDataModel(bool passwordInFile)
{
    auto model = store::Model::create();
    declareProfiles(*model, passwordInFile);
    // Both halves must be in before finalize(), because they name each other's entities:
    // ToolboxModuleModel points to ModuleModel and ActiveBundleModel to BundleModel, with the
    // inverses pointing back. Which half comes first does not matter for that.
    declareCatalog(*model);
    // A failure is logged and the model is returned all the same, so a caller cannot tell it from
    // the result. After changing an entity, look for this message in the log.
    if (auto error = model->finalize())
        qCCritical(lcQXStore) << "The RootData model does not finalise:" << error->description;
    return model;
}

} // namespace

// The model for everyday use, on which QXRootDataManager builds its coordinator; passwords do not
// reach a file written through it.
std::shared_ptr<store::Model> QXRootDataModel::model()
{
    return rootDataModel(false);
}

// Describes a file in which qxPassword is a stored attribute, so that a password kept there can be
// reached. A store written through this model would put passwords into the file, so it must not
// take the place of model().
std::shared_ptr<store::Model> QXRootDataModel::modelKeepingPasswordsInFile()
{
    return rootDataModel(true);
}

// May be called any number of times and from several threads: the first call registers, and the
// others wait for it and then do nothing. Each string has to match a setClassName() above exactly,
// and an entity given a new class needs a line here too.
void QXRootDataModel::registerClasses()
{
    // Static, so that all calls share the one flag; a local flag would run the registration again
    // every time.
    static std::once_flag registered;
    std::call_once(registered, [] {
        using store::ObjectFactory;
        ObjectFactory::registerClass<QXProfileManagerModel>(QStringLiteral("QXProfileManagerModel"));
        ObjectFactory::registerClass<QXProfileModel>(QStringLiteral("QXProfileModel"));
        ObjectFactory::registerClass<QXMessageModel>(QStringLiteral("QXMessageModel"));
        ObjectFactory::registerClass<QXNotificationModel>(QStringLiteral("QXNotificationModel"));
        ObjectFactory::registerClass<QXToolboxModuleModel>(QStringLiteral("QXToolboxModuleModel"));
        ObjectFactory::registerClass<QXActiveBundleModel>(QStringLiteral("QXActiveBundleModel"));
        // These three class names are put together from "QX" and the list name in
        // declareCatalog(), so a search for the full name does not lead to the entity.
        ObjectFactory::registerClass<QXPackagesArrayModel>(QStringLiteral("QXPackagesArrayModel"));
        ObjectFactory::registerClass<QXBundlesArrayModel>(QStringLiteral("QXBundlesArrayModel"));
        ObjectFactory::registerClass<QXModulesArrayModel>(QStringLiteral("QXModulesArrayModel"));
        ObjectFactory::registerClass<QXPackageModel>(QStringLiteral("QXPackageModel"));
        ObjectFactory::registerClass<QXBundleModel>(QStringLiteral("QXBundleModel"));
        ObjectFactory::registerClass<QXModuleModel>(QStringLiteral("QXModuleModel"));
        ObjectFactory::registerClass<QXModuleNotificationModel>(QStringLiteral("QXModuleNotificationModel"));
        ObjectFactory::registerClass<QXModuleNotificationConditionModel>(
            QStringLiteral("QXModuleNotificationConditionModel"));
        ObjectFactory::registerClass<QXModuleNotificationAlertModel>(QStringLiteral("QXModuleNotificationAlertModel"));
        // This class comes from the framework's JSON models and not from the accounts folder, but
        // its entity is part of this model, so it is registered with the rest.
        ObjectFactory::registerClass<QXIconManagerVersions>(QStringLiteral("QXIconManagerVersions"));
    });
}
