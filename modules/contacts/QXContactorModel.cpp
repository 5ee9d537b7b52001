/*
 * Describes the contact store's four entities in code and ties each to the class that represents
 * its records. The classes are registered first, then the entities are added with their
 * attributes, relations and delete rules, and finalize() checks the whole. The finished model is
 * built on the first request and shared by all later callers.
 */
#include "modules/contacts/QXContactorModel.h"

#include "modules/contacts/QXContactAttribute.h"
#include "modules/contacts/QXContactCUDOperationDataModel.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerDataModel.h"

#include "platform/foundation/Log.h"
#include "platform/store/Model.h"
#include "platform/store/ObjectFactory.h"

namespace {

std::shared_ptr<const store::Model> makeContactorModel()
{
    using store::AttributeType;
    using store::DeleteRule;
    // The names registered here are the ones given to setClassName() below and have to match them.
    // They are not always the entity names: the entity "Contact" is represented by
    // QXContactDataModel.
    store::ObjectFactory::registerClass<QXContactsManagerDataModel>(QStringLiteral("QXContactsManagerDataModel"));
    store::ObjectFactory::registerClass<QXContactDataModel>(QStringLiteral("QXContactDataModel"));
    store::ObjectFactory::registerClass<QXContactAttribute>(QStringLiteral("QXContactAttribute"));
    store::ObjectFactory::registerClass<QXContactCUDOperationDataModel>(QStringLiteral("QXContactCUDOperationDataModel"));

    auto model = store::Model::create();
    // Each relation names its target entity and the inverse relation there, so renaming one means
    // changing both ends. The list's uin is text, while a contact's uin is a 64-bit integer.
    model->addEntity(QXContactorModel::kListEntity)
        .setClassName(QStringLiteral("QXContactsManagerDataModel"))
        .addAttribute(store::Attribute::make(QStringLiteral("uin"), AttributeType::String).setIndexed())
        .addAttribute(store::Attribute::make(QStringLiteral("listVersion"), AttributeType::Integer64).setDefaultValue(0))
        .addToMany(QStringLiteral("contacts"), QXContactorModel::kContactEntity, QStringLiteral("contactsManager"),
                   DeleteRule::Cascade)
        .addToMany(QStringLiteral("cudOperations"), QXContactorModel::kOperationEntity,
                   QStringLiteral("contactsManager"), DeleteRule::Cascade);
    // Only the attributes cascade. cudOperations is left without that rule, so a pending delete is
    // still there to be sent once its contact is gone.
    model->addEntity(QXContactorModel::kContactEntity)
        .setClassName(QStringLiteral("QXContactDataModel"))
        .addAttribute(store::Attribute::make(QStringLiteral("cid"), AttributeType::Integer64).setIndexed())
        .addAttribute(store::Attribute::make(QStringLiteral("uin"), AttributeType::Integer64).setIndexed())
        .addToMany(QStringLiteral("attributes"), QXContactorModel::kAttributeEntity, QStringLiteral("contact"),
                   DeleteRule::Cascade)
        .addToOne(QStringLiteral("contactsManager"), QXContactorModel::kListEntity, QStringLiteral("contacts"))
        .addToMany(QStringLiteral("cudOperations"), QXContactorModel::kOperationEntity, QStringLiteral("contact"));
    // A record can hang on a contact or on a pending operation, hence the two relations to an
    // owner; both owners cascade to it.
    model->addEntity(QXContactorModel::kAttributeEntity)
        .setClassName(QStringLiteral("QXContactAttribute"))
        .addAttribute(QStringLiteral("type"), AttributeType::String)
        .addAttribute(QStringLiteral("value"), AttributeType::String)
        .addAttribute(QStringLiteral("aid"), AttributeType::Integer64)
        .addToOne(QStringLiteral("contact"), QXContactorModel::kContactEntity, QStringLiteral("attributes"))
        .addToOne(QStringLiteral("cudOperation"), QXContactorModel::kOperationEntity, QStringLiteral("attributes"));
    model->addEntity(QXContactorModel::kOperationEntity)
        .setClassName(QStringLiteral("QXContactCUDOperationDataModel"))
        .addAttribute(QStringLiteral("identifier"), AttributeType::Integer64)
        .addAttribute(QStringLiteral("kind"), AttributeType::Integer16)
        .addAttribute(QStringLiteral("cid"), AttributeType::Integer64)
        .addToMany(QStringLiteral("attributes"), QXContactorModel::kAttributeEntity, QStringLiteral("cudOperation"),
                   DeleteRule::Cascade)
        .addToOne(QStringLiteral("contact"), QXContactorModel::kContactEntity, QStringLiteral("cudOperations"))
        .addToOne(QStringLiteral("contactsManager"), QXContactorModel::kListEntity, QStringLiteral("cudOperations"));
    // An inconsistent model is logged and given up as a whole, so callers get null and not a
    // partly usable model.
    if (const auto error = model->finalize()) {
        qCCritical(lcQXStore) << "the contact store's model is inconsistent:" << error->debugDescription();
        return nullptr;
    }
    return model;
}

} // namespace

std::shared_ptr<const store::Model> QXContactorModel::managedObjectModel()
{
    // Initialised once, even when several threads ask at the same time. A null result is kept as
    // well: later calls return it without another attempt.
    static const std::shared_ptr<const store::Model> model = makeContactorModel();
    return model;
}
