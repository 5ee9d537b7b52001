/*
 * Entity models are declared in code, finalised and then questioned about what a store takes from
 * them: inheritance, table and index layout, version hashes, merging and the description data.
 * Declarations are only checked as a whole by finalize(), which answers with an error, so a false
 * answer there is success; merging and reading a description answer with a result that is true
 * when it holds a model. A copy can be extended again and has to be finalised before it is used.
 * The chat and contact models come from the shared test support, and several tests compare
 * variants of the chat model with each other.
 */
#include "StoreTestSupport.h"

#include "platform/store/Errors.h"
#include "platform/store/ModelSchema.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace store::tests {

// Each case declares one contradiction on an empty model. It must come out of finalize() as
// InvalidModel and leave the model unfinalised, since addEntity and the calls chained to it report
// nothing themselves.
TEST(StoreModel, InconsistentDeclarationsDoNotFinalise)
{
    const struct {
        const char* label;
        std::function<void(Model&)> declare;
    } cases[] = {
        {"unknown parent", [](Model& m) { m.addEntity(QStringLiteral("A")).setParentEntityName(QStringLiteral("Nope")); }},
        {"unknown destination", [](Model& m) { m.addEntity(QStringLiteral("A")).addToOne(QStringLiteral("b"), QStringLiteral("B")); }},
        {"unknown inverse",
         [](Model& m) {
             // B exists but has no property a, so only the inverse is at fault here, not the
             // destination.
             m.addEntity(QStringLiteral("A")).addToOne(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"));
             m.addEntity(QStringLiteral("B"));
         }},
        {"inverse leading elsewhere",
         [](Model& m) {
             // A.b names B.c as its inverse, but B.c leads to C instead of back to A. C is
             // declared too, so that no unknown destination can be the cause of the error.
             m.addEntity(QStringLiteral("A")).addToOne(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("c"));
             m.addEntity(QStringLiteral("B")).addToOne(QStringLiteral("c"), QStringLiteral("C"));
             m.addEntity(QStringLiteral("C"));
         }},
        {"property hiding an inherited one",
         [](Model& m) {
             m.addEntity(QStringLiteral("A")).addAttribute(QStringLiteral("x"), AttributeType::String);
             m.addEntity(QStringLiteral("B")).setParentEntityName(QStringLiteral("A")).addAttribute(QStringLiteral("x"), AttributeType::String);
         }},
        {"cycle",
         [](Model& m) {
             // A names B as its parent before B is added: parents are given by name and looked up
             // later. Following them goes from A to B to A and never reaches a root.
             m.addEntity(QStringLiteral("A")).setParentEntityName(QStringLiteral("B"));
             m.addEntity(QStringLiteral("B")).setParentEntityName(QStringLiteral("A"));
         }},
    };
    for (const auto& c : cases) {
        auto model = Model::create();
        c.declare(*model);
        auto error = model->finalize();
        // An assertion, because the next line reads the code out of the error.
        ASSERT_TRUE(error) << c.label;
        EXPECT_EQ(error->code, ErrorCode::InvalidModel) << c.label;
        EXPECT_FALSE(model->isFinalized()) << c.label;
    }
}

TEST(StoreModel, InheritanceSharesPropertyIndexesAndOneTable)
{
    auto model = makeChatModel();
    const Entity* message = model->entityNamed(kMessage);
    const Entity* sms = model->entityNamed(kSms);
    ASSERT_TRUE(message && sms);
    EXPECT_TRUE(message->isAbstract());
    EXPECT_EQ(sms->superentity(), message);
    EXPECT_TRUE(sms->isKindOfEntity(message));
    // An inherited property has the same index in the subentity as in its parent, so an index
    // taken from the message entity also fits an SMS. The subentity's own phone is unknown to the
    // parent, which answers with a negative index.
    EXPECT_EQ(sms->indexOfAttribute(QStringLiteral("body")), message->indexOfAttribute(QStringLiteral("body")));
    EXPECT_EQ(sms->indexOfRelationship(QStringLiteral("chat")), message->indexOfRelationship(QStringLiteral("chat")));
    EXPECT_GE(sms->indexOfAttribute(QStringLiteral("phone")), 0);
    EXPECT_LT(message->indexOfAttribute(QStringLiteral("phone")), 0);
    EXPECT_EQ(sms->tableName(), message->tableName());
    EXPECT_EQ(message->kindEntities().size(), 3u);
    EXPECT_EQ(model->entityNamed(kInterlocutor)->rootEntity()->name(), QStringLiteral("ChatsInterlocutor"));
}

// Of the two indexes declared, the one over chat and read must give one statement on the table.
// The other names a key that does not exist: finalize() still succeeds, and no statement comes of
// it.
TEST(StoreModel, IndexesOverSeveralKeysAreMadeOnTheHierarchysTable)
{
    auto model = Model::create();
    model->addEntity(QStringLiteral("Chat"));
    model->addEntity(QStringLiteral("Message"))
        .setAbstract(true)
        .addAttribute(QStringLiteral("read"), AttributeType::Boolean)
        .addToOne(QStringLiteral("chat"), QStringLiteral("Chat"))
        .addIndex({QStringLiteral("chat"), QStringLiteral("read")})
        .addIndex({QStringLiteral("chat"), QStringLiteral("nothing")});
    model->addEntity(QStringLiteral("Text")).setParentEntityName(QStringLiteral("Message"));
    ASSERT_FALSE(model->finalize());
    const Entity* message = model->entityNamed(QStringLiteral("Message"));
    // Finds the column name for a key, trying attributes first and taking a negative index to mean
    // a relationship. The key must be one of the two, as the result is used to index the columns
    // unchecked.
    const auto column = [&](const char* key) {
        const QString name = QString::fromLatin1(key);
        const int attribute = message->indexOfAttribute(name);
        const int c = attribute >= 0 ? message->attributeColumn(attribute)
                                     : message->relationshipColumn(message->indexOfRelationship(name));
        return message->tableColumns()[std::size_t(c)].name;
    };
    // The columns must stand in the order of the declaration, chat before read, although read was
    // added to the entity first.
    const std::string wanted = " ON " + message->tableName() + "(" + column("chat") + ", " + column("read") + ")";
    int found = 0;
    for (const std::string& statement : ModelSchema::createIndexStatements(*model)) {
        // A comma and a space appear only where a statement lists several columns, so this leaves
        // out the indexes over a single one.
        if (statement.find(", ") == std::string::npos)
            continue; // one column
        ++found;
        EXPECT_NE(statement.find(wanted), std::string::npos) << statement;
    }
    EXPECT_EQ(found, 1) << "one index for the table, none naming an unknown key";

    // A profile's store opens a model merged from the modules' models: their indexes go with it.
    auto merged = Model::modelByMergingModels({model, makeContactModel()});
    ASSERT_TRUE(merged);
    auto copied = model->copy();
    ASSERT_FALSE(copied->finalize());
    for (const auto& other : {merged.value, copied}) {
        const auto statements = ModelSchema::createIndexStatements(*other);
        // Exactly one: the index must neither be lost nor be made twice when a model is merged or
        // copied.
        EXPECT_EQ(std::count_if(statements.begin(), statements.end(),
                                [&](const std::string& statement) { return statement.find(wanted) != std::string::npos; }),
                  1);
    }
}

TEST(StoreModel, VersionHashesFollowTheStoredForm)
{
    // Two models built separately from the same declarations must agree, so the hash depends on
    // what is declared and not on the instance.
    auto one = makeChatModel(1);
    auto same = makeChatModel(1);
    EXPECT_EQ(one->entityVersionHashesByName(), same->entityVersionHashesByName());
    EXPECT_EQ(one->entityNamed(kChat)->versionHash().size(), 32);

    // The second version changes the hash of the message entity and leaves that of the chat alone:
    // a change in one entity does not spread to the others.
    auto two = makeChatModel(2);
    EXPECT_NE(one->entityNamed(kMessage)->versionHash(), two->entityNamed(kMessage)->versionHash());
    EXPECT_EQ(one->entityNamed(kChat)->versionHash(), two->entityNamed(kChat)->versionHash());

    // Transient attributes and configurations do not change how rows are stored.
    auto transient = makeChatModel(1)->copy();
    // Adding an entity under a name the model already has extends the existing one; its hash could
    // not stay equal if its stored attributes were gone.
    transient->addEntity(kChat).addAttribute(Attribute::make(QStringLiteral("cache"), AttributeType::Integer32).setTransient())
        .addConfiguration(QStringLiteral("qx-chats"));
    ASSERT_FALSE(transient->finalize());
    EXPECT_EQ(transient->entityNamed(kChat)->versionHash(), one->entityNamed(kChat)->versionHash());
    // A hash modifier does.
    auto modified = makeChatModel(1)->copy();
    modified->addEntity(kChat).setVersionHashModifier(QStringLiteral("2"));
    ASSERT_FALSE(modified->finalize());
    EXPECT_NE(modified->entityNamed(kChat)->versionHash(), one->entityNamed(kChat)->versionHash());
}

TEST(StoreModel, ModelsMergeAndTheirDescriptionRoundTrips)
{
    auto chats = makeChatModel()->copy();
    // Every entity of the chat model joins the configuration, so asking the merged model for it
    // must give back just these and none of the contact entities.
    for (const QString& name : {kChat, kState, QStringLiteral("ChatsInterlocutor"), kInterlocutor, kMessage, kPlain, kSms})
        chats->addEntity(name).addConfiguration(QStringLiteral("qx-chats"));
    ASSERT_FALSE(chats->finalize());
    auto contacts = makeContactModel();
    auto merged = Model::modelByMergingModels({chats, contacts});
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged.value->entities().size(), chats->entities().size() + contacts->entities().size());
    EXPECT_EQ(merged.value->entitiesForConfiguration(QStringLiteral("qx-chats")).size(), chats->entities().size());
    EXPECT_EQ(merged.value->entityNamed(kChat)->versionHash(), chats->entityNamed(kChat)->versionHash());
    // Merging a model with itself brings each entity name in twice, which is refused instead of
    // being folded into one.
    auto twice = Model::modelByMergingModels({chats, chats});
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error->code, ErrorCode::InvalidModel);

    // The description has to carry all that the hashes cover, and also what they leave out:
    // configurations do not change a hash, so they are compared separately.
    auto described = Model::modelFromDescriptionData(merged.value->descriptionData());
    ASSERT_TRUE(described);
    EXPECT_EQ(described.value->entityVersionHashesByName(), merged.value->entityVersionHashesByName());
    EXPECT_EQ(described.value->configurations(), merged.value->configurations());
    EXPECT_EQ(described.value->entityNamed(QStringLiteral("QXContactsManagerDataModel"))->attributeNamed(QStringLiteral("listVersion"))->defaultValue.toInt(), 0);
    EXPECT_FALSE(Model::modelFromDescriptionData(QByteArray("junk")));
}

} // namespace store::tests
