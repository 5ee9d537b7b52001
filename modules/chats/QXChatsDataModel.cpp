#include "modules/chats/QXChatsDataModel.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsHTMLMessage.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsRichTextMessage.h"
#include "modules/chats/QXChatsSMSMessage.h"

#include "platform/foundation/Log.h"
#include "platform/store/Entity.h"
#include "platform/store/Model.h"
#include "platform/store/ObjectFactory.h"

#include <mutex>

namespace {

void registerRecordClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        store::ObjectFactory::registerClass<QXChatsChat>(QXChatsChat::className());
        store::ObjectFactory::registerClass<QXChatsChatState>(QXChatsChatState::className());
        store::ObjectFactory::registerClass<QXChatsQXInterlocutor>(QXChatsQXInterlocutor::className());
        store::ObjectFactory::registerClass<QXChatsPlainTextMessage>(QXChatsPlainTextMessage::className());
        store::ObjectFactory::registerClass<QXChatsHTMLMessage>(QXChatsHTMLMessage::className());
        store::ObjectFactory::registerClass<QXChatsRichTextMessage>(QXChatsRichTextMessage::className());
        store::ObjectFactory::registerClass<QXChatsSMSMessage>(QXChatsSMSMessage::className());
    });
}

// Version 1.1 adds the time a person's interlocutor keeps of activity no stored message holds.
void declareVersion(store::Model& model, bool keptActivity)
{
    using store::Attribute;
    using store::AttributeType;
    using store::DeleteRule;
    using M = QXChatsDataModel;

    model.addEntity(M::kChatEntity)
        .setClassName(QXChatsChat::className())
        .addAttribute(Attribute::make(QStringLiteral("conferenceId"), AttributeType::String).setIndexed())
        .addAttribute(QStringLiteral("exportedToAOL"), AttributeType::Boolean)
        .addToMany(QStringLiteral("interlocutors"), M::kInterlocutorEntity, QStringLiteral("chats"))
        .addToMany(QStringLiteral("messages"), M::kMessageEntity, QStringLiteral("chat"), DeleteRule::Cascade)
        .addToOne(QStringLiteral("firstMessage"), M::kMessageEntity)
        .addToOne(QStringLiteral("lastMessage"), M::kMessageEntity)
        .addToOne(QStringLiteral("activeOrLatest"), M::kChatStateEntity, QStringLiteral("chat"), DeleteRule::Cascade);
    model.addEntity(M::kChatStateEntity)
        .setClassName(QXChatsChatState::className())
        .addAttribute(QStringLiteral("timestamp"), AttributeType::Date)
        .addAttribute(QStringLiteral("active"), AttributeType::Boolean)
        .addAttribute(QStringLiteral("input"), AttributeType::String)
        .addToOne(QStringLiteral("chat"), M::kChatEntity, QStringLiteral("activeOrLatest"));
    model.addEntity(M::kInterlocutorEntity)
        .setAbstract(true)
        .addToMany(QStringLiteral("chats"), M::kChatEntity, QStringLiteral("interlocutors"));
    store::Entity& person = model.addEntity(M::kQXInterlocutorEntity)
                                .setParentEntityName(M::kInterlocutorEntity)
                                .setClassName(QXChatsQXInterlocutor::className())
                                .addAttribute(Attribute::make(QStringLiteral("qxNumber"), AttributeType::Integer64).setIndexed());
    if (keptActivity)
        person.addAttribute(QXChatsQXInterlocutor::kKeptActivityTimestampKey, AttributeType::Date);
    model.addEntity(M::kMessageEntity)
        .setAbstract(true)
        .addAttribute(QStringLiteral("body"), AttributeType::String)
        .addAttribute(QStringLiteral("timestamp"), AttributeType::Date)
        .addAttribute(QStringLiteral("order"), AttributeType::Integer64)
        .addAttribute(Attribute::make(QStringLiteral("read"), AttributeType::Boolean).setDefaultValue(false))
        .addAttribute(Attribute::make(QStringLiteral("acked"), AttributeType::Boolean).setDefaultValue(false))
        .addAttribute(Attribute::make(QStringLiteral("waiting"), AttributeType::Boolean).setDefaultValue(false))
        .addAttribute(Attribute::make(QStringLiteral("messageId"), AttributeType::String).setIndexed())
        .addAttribute(QStringLiteral("conversationId"), AttributeType::String)
        .addAttribute(QStringLiteral("attachments"), AttributeType::Array)
        .addToOne(QStringLiteral("chat"), M::kChatEntity, QStringLiteral("messages"))
        .addToOne(QStringLiteral("interlocutor"), M::kInterlocutorEntity)
        // A chat's unread messages (counts, read marks, the sound decision) without going
        // through the chat's read ones.
        .addIndex({QStringLiteral("chat"), QStringLiteral("read")});
    model.addEntity(M::kPlainTextMessageEntity)
        .setParentEntityName(M::kMessageEntity)
        .setClassName(QXChatsPlainTextMessage::className());
    model.addEntity(M::kHTMLMessageEntity)
        .setParentEntityName(M::kMessageEntity)
        .setClassName(QXChatsHTMLMessage::className());
    model.addEntity(M::kRichTextMessageEntity)
        .setParentEntityName(M::kMessageEntity)
        .setClassName(QXChatsRichTextMessage::className());
    model.addEntity(M::kSMSMessageEntity)
        .setParentEntityName(M::kMessageEntity)
        .setClassName(QXChatsSMSMessage::className());
}

std::shared_ptr<store::Model> makeVersion(bool keptActivity)
{
    registerRecordClasses();
    auto model = store::Model::create();
    declareVersion(*model, keptActivity);
    if (const auto error = model->finalize()) {
        qCCritical(lcQXStore) << "The chats model is inconsistent:" << error->debugDescription();
        return nullptr;
    }
    return model;
}

std::shared_ptr<store::Model> makeVersion10()
{
    return makeVersion(false);
}

std::shared_ptr<store::Model> makeVersion11()
{
    return makeVersion(true);
}

} // namespace

std::shared_ptr<store::Model> QXChatsDataModel::managedObjectModel()
{
    return makeVersion11();
}

QXModuleDataModel QXChatsDataModel::dataModel()
{
    return QXModuleDataModel(kName, {{kFirstVersionName, makeVersion10}, {kCurrentVersionName, makeVersion11}}, kCurrentVersionName);
}

QXModuleDataModelEntry QXChatsDataModel::moduleDataModelEntry()
{
    return {kModuleControllerClassName, kURLScheme, dataModel()};
}

void QXChatsDataModel::registerInProfileStore()
{
    for (const QXModuleDataModelEntry& module : QXModuleDataModelRegistry::modules()) {
        if (module.urlScheme == kURLScheme)
            return;
    }
    QXModuleDataModelRegistry::registerModule(moduleDataModelEntry());
}
