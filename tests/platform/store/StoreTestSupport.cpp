/*
 * Builds the models and opens the stores that the store tests share. A model function adds its
 * entities, finalizes the model and returns it; openCoordinator() then attaches a store file,
 * normally at a path from a TempStore, to a new coordinator. Problems are recorded as test
 * failures with EXPECT, so the functions still return their object and the calling test carries
 * on.
 */
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace store::tests {

// The version acts through two thresholds, below 3 and from 2 up. Version 1 has exportedToAOL and
// SMS messages, version 2 has these plus acked and drafts, and version 3 has only the acked and
// draft additions.
std::shared_ptr<Model> makeChatModel(int version)
{
    auto model = Model::create();
    // Kept as a reference because the next attribute depends on the version and breaks the chain
    // of calls. It is last used before the next entity is added.
    Entity& chat = model->addEntity(QStringLiteral("ChatsChat"))
        .setClassName(QStringLiteral("QXChatsChat"))
        .addAttribute(QStringLiteral("conferenceId"), AttributeType::String);
    if (version < 3)
        chat.addAttribute(QStringLiteral("exportedToAOL"), AttributeType::Boolean);
    // The first and last message have no inverse, unlike messages, whose other end is
    // ChatsMessage.chat. Deleting a chat cascades to its messages and its state, but not to its
    // interlocutors, which other chats may share.
    chat.addToMany(QStringLiteral("interlocutors"), QStringLiteral("ChatsInterlocutor"), QStringLiteral("chats"))
        .addToMany(QStringLiteral("messages"), QStringLiteral("ChatsMessage"), QStringLiteral("chat"), DeleteRule::Cascade)
        .addToOne(QStringLiteral("firstMessage"), QStringLiteral("ChatsMessage"))
        .addToOne(QStringLiteral("lastMessage"), QStringLiteral("ChatsMessage"))
        .addToOne(QStringLiteral("activeOrLatest"), QStringLiteral("ChatsChatState"), QStringLiteral("chat"), DeleteRule::Cascade);
    model->addEntity(QStringLiteral("ChatsChatState"))
        .addAttribute(QStringLiteral("timestamp"), AttributeType::Date)
        .addAttribute(QStringLiteral("active"), AttributeType::Boolean)
        .addAttribute(QStringLiteral("input"), AttributeType::String)
        .addToOne(QStringLiteral("chat"), QStringLiteral("ChatsChat"), QStringLiteral("activeOrLatest"));
    // Abstract, so tests insert the concrete child entity below. The chats relationship is
    // declared here, on the parent, and is what the child uses as its end of the many-to-many.
    model->addEntity(QStringLiteral("ChatsInterlocutor"))
        .setAbstract(true)
        .addToMany(QStringLiteral("chats"), QStringLiteral("ChatsChat"), QStringLiteral("interlocutors"));
    model->addEntity(QStringLiteral("ChatsQXInterlocutor"))
        .setParentEntityName(QStringLiteral("ChatsInterlocutor"))
        .addAttribute(Attribute::make(QStringLiteral("qxNumber"), AttributeType::Integer64).setIndexed());
    // Holds the attributes and relationships common to the message kinds; the plain text kind adds
    // nothing to them.
    model->addEntity(QStringLiteral("ChatsMessage"))
        .setAbstract(true)
        .addAttribute(QStringLiteral("body"), AttributeType::String)
        .addAttribute(QStringLiteral("timestamp"), AttributeType::Date)
        .addAttribute(QStringLiteral("order"), AttributeType::Integer32)
        .addAttribute(Attribute::make(QStringLiteral("read"), AttributeType::Boolean).setDefaultValue(false))
        .addAttribute(QStringLiteral("messageId"), AttributeType::String)
        .addAttribute(QStringLiteral("attachments"), AttributeType::Array)
        .addToOne(QStringLiteral("chat"), QStringLiteral("ChatsChat"), QStringLiteral("messages"))
        .addToOne(QStringLiteral("interlocutor"), QStringLiteral("ChatsInterlocutor"));
    model->addEntity(QStringLiteral("ChatsPlainTextMessage")).setParentEntityName(QStringLiteral("ChatsMessage"));
    if (version < 3) {
        model->addEntity(QStringLiteral("ChatsSMSMessage"))
            .setParentEntityName(QStringLiteral("ChatsMessage"))
            .addAttribute(QStringLiteral("phone"), AttributeType::String);
    }
    if (version >= 2) {
        // ChatsMessage was already added above, and this second call with the same name is there
        // to put acked on it. The attribute is not optional, so the default gives a value to
        // messages that were stored without one.
        model->addEntity(QStringLiteral("ChatsMessage"))
            .addAttribute(Attribute::make(QStringLiteral("acked"), AttributeType::Boolean).setOptional(false).setDefaultValue(false));
        model->addEntity(QStringLiteral("ChatsDraft")).addAttribute(QStringLiteral("text"), AttributeType::String);
    }
    // Comes after the version-dependent parts, so that they are finalized with the rest.
    EXPECT_FALSE(model->finalize().has_value());
    return model;
}

// An attribute record can hang from a contact or from an operation, and both cascade to it. The
// list in turn cascades to its contacts and operations, so deleting a list reaches the records
// through either path.
std::shared_ptr<Model> makeContactModel()
{
    auto model = Model::create();
    model->addEntity(QStringLiteral("QXContactsManagerDataModel"))
        .addAttribute(QStringLiteral("uin"), AttributeType::String)
        .addAttribute(Attribute::make(QStringLiteral("listVersion"), AttributeType::Integer64).setDefaultValue(0))
        .addToMany(QStringLiteral("contacts"), QStringLiteral("Contact"), QStringLiteral("contactsManager"), DeleteRule::Cascade)
        .addToMany(QStringLiteral("cudOperations"), QStringLiteral("ContactCUDOperationDataModel"),
                   QStringLiteral("contactsManager"), DeleteRule::Cascade);
    model->addEntity(QStringLiteral("Contact"))
        .addAttribute(QStringLiteral("cid"), AttributeType::Integer64)
        .addAttribute(Attribute::make(QStringLiteral("uin"), AttributeType::Integer64).setIndexed())
        .addToMany(QStringLiteral("attributes"), QStringLiteral("QXContactAttribute"), QStringLiteral("contact"), DeleteRule::Cascade)
        .addToOne(QStringLiteral("contactsManager"), QStringLiteral("QXContactsManagerDataModel"), QStringLiteral("contacts"));
    model->addEntity(QStringLiteral("QXContactAttribute"))
        .addAttribute(QStringLiteral("type"), AttributeType::String)
        .addAttribute(QStringLiteral("value"), AttributeType::String)
        .addAttribute(QStringLiteral("aid"), AttributeType::Integer64)
        .addToOne(QStringLiteral("contact"), QStringLiteral("Contact"), QStringLiteral("attributes"))
        .addToOne(QStringLiteral("operation"), QStringLiteral("ContactCUDOperationDataModel"), QStringLiteral("attributes"));
    model->addEntity(QStringLiteral("ContactCUDOperationDataModel"))
        .addAttribute(QStringLiteral("identifier"), AttributeType::Integer32)
        .addAttribute(QStringLiteral("kind"), AttributeType::Integer16)
        .addToMany(QStringLiteral("attributes"), QStringLiteral("QXContactAttribute"), QStringLiteral("operation"), DeleteRule::Cascade)
        .addToOne(QStringLiteral("contactsManager"), QStringLiteral("QXContactsManagerDataModel"), QStringLiteral("cudOperations"));
    EXPECT_FALSE(model->finalize().has_value());
    return model;
}

// Fails the test if the folder could not be created. QTemporaryDir removes the folder and its
// contents when the object is destroyed, so it must outlive the stores opened in it.
TempStore::TempStore()
{
    EXPECT_TRUE(dir_.isValid());
}

// Only composes the path and creates no file. The same name gives the same path, which lets a test
// open its store a second time through another coordinator.
QString TempStore::path(const QString& name) const
{
    return dir_.filePath(name);
}

// Each call makes a separate coordinator, even for a path that is already open. Tests use this to
// read back what was really written.
std::shared_ptr<Coordinator> openCoordinator(const std::shared_ptr<const Model>& model, const QString& path, int strategy)
{
    auto coordinator = Coordinator::create(model, strategy);
    auto error = coordinator->addPersistentStore(path);
    // The description is read only if there is an error. The coordinator is returned in either
    // case, without a store when adding it failed.
    EXPECT_FALSE(error.has_value()) << (error ? error->description.toStdString() : std::string());
    return coordinator;
}

} // namespace store::tests
