/*
 * Fills store-backed models from JSON and checks what ends up in their relations, in fetches and
 * in the JSON they write back. A small schema joins an owner with children, attributes and texts,
 * and a versioned list with its items. The fixture registers the model classes once, then opens a
 * new store with a new owner for a test. Class, entity and attribute names are plain strings
 * repeated in the schema, the registration and the tests, so a rename has to reach them together.
 * Deleted models may stay in a relation until the save, which is why the helpers skip them.
 */
#include "Framework/QXFramework/QXJSONModel/QXIconManagerVersions.h"
#include "Framework/QXFramework/QXJSONModel/QXItemsArrayModel.h"
#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"
#include "platform/store/ObjectFactory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// ---- A small catalog and an owner of children, attributes and texts (JMT: JSON model test) ----

class JMTCatalogItem : public QXItemModel {
public:
    // The name lies one level down, in the part for the platform: {"id":1,"iphone":{"name":"one"}}
    // gives "one". Without that part, toMap() gives an empty map and the name is set to an invalid
    // value instead of failing.
    void setWithDictionary(const QVariantMap& dictionary) override
    {
        // The identifier is not set in this class, so it depends on this call.
        QXItemModel::setWithDictionary(dictionary);
        setValueForKey(dictionary.value(platformKey()).toMap().value(QStringLiteral("name")),
                       QStringLiteral("name"));
    }
};

class JMTCatalogList : public QXItemsArrayModel {
public:
    // Tells the list which entity to create for an entry; it has to match the target of "items" in
    // the schema.
    QString itemEntityName() const override { return QStringLiteral("JMTCatalogItem"); }
};

class JMTChild : public QXJSONModel {
public:
    // The JSON name "id" is stored as the attribute "key". That is why the merges below take two
    // things: childKey to read a model and "id" to read a dictionary.
    void setWithDictionary(const QVariantMap& dictionary) override
    {
        QXJSONModel::setWithDictionary(dictionary);
        setValueForKey(dictionary.value(QStringLiteral("id")), QStringLiteral("key"));
        setValueForKey(dictionary.value(QStringLiteral("title")), QStringLiteral("title"));
    }
};

// Adds nothing of its own; the tests call the inherited methods and pass the relation name as an
// argument.
class JMTOwner : public QXJSONModel {};

// Builds the schema in code. A relation is declared on both entities, and each side names the
// other as its inverse, so the names have to agree in pairs. Attributes, texts and catalog items
// are deleted together with their owner; for children no such rule is set.
std::shared_ptr<store::Model> jsonModelTestModel()
{
    using store::AttributeType;
    auto model = store::Model::create();
    model->addEntity(QStringLiteral("JMTOwner"))
        .setClassName(QStringLiteral("JMTOwner"))
        .addToMany(QStringLiteral("children"), QStringLiteral("JMTChild"), QStringLiteral("owner"))
        .addToMany(QStringLiteral("attributes"), QStringLiteral("JMTAttribute"), QStringLiteral("owner"),
                   store::DeleteRule::Cascade)
        .addToMany(QStringLiteral("texts"), QStringLiteral("JMTText"), QStringLiteral("owner"),
                   store::DeleteRule::Cascade);
    model->addEntity(QStringLiteral("JMTChild"))
        .setClassName(QStringLiteral("JMTChild"))
        .addAttribute(QStringLiteral("key"), AttributeType::Integer64)
        .addAttribute(QStringLiteral("title"), AttributeType::String)
        .addToOne(QStringLiteral("owner"), QStringLiteral("JMTOwner"), QStringLiteral("children"));
    // No class is named here, so the tests read these objects by key. The attribute methods are
    // given just the relation and the entity, so the names "name" and "value" are fixed and cannot
    // be renamed here alone.
    model->addEntity(QStringLiteral("JMTAttribute"))
        .addAttribute(QStringLiteral("name"), AttributeType::String)
        .addAttribute(QStringLiteral("value"), AttributeType::String)
        .addToOne(QStringLiteral("owner"), QStringLiteral("JMTOwner"), QStringLiteral("attributes"));
    // As with the attributes, "localeIdentifier" and "string" are never passed to the text
    // methods, so the schema has to use these names.
    model->addEntity(QStringLiteral("JMTText"))
        .addAttribute(QStringLiteral("localeIdentifier"), AttributeType::String)
        .addAttribute(QStringLiteral("string"), AttributeType::String)
        .addToOne(QStringLiteral("owner"), QStringLiteral("JMTOwner"), QStringLiteral("texts"));
    // The version starts at 0, so the first served version above 0 counts as newer and fills the
    // list.
    model->addEntity(QStringLiteral("JMTCatalogList"))
        .setClassName(QStringLiteral("JMTCatalogList"))
        .addAttribute({.name = QStringLiteral("version"), .type = AttributeType::Integer32,
                       .defaultValue = 0})
        .addToMany(QStringLiteral("items"), QStringLiteral("JMTCatalogItem"), QStringLiteral("array"),
                   store::DeleteRule::Cascade);
    model->addEntity(QStringLiteral("JMTCatalogItem"))
        .setClassName(QStringLiteral("JMTCatalogItem"))
        .addAttribute(QStringLiteral("identifier"), AttributeType::Integer32)
        .addAttribute(QStringLiteral("name"), AttributeType::String)
        .addToOne(QStringLiteral("array"), QStringLiteral("JMTCatalogList"), QStringLiteral("items"));
    // Entity and class have different names here. Inserting uses the entity name, while the
    // registration in the fixture uses the class name.
    model->addEntity(QStringLiteral("IconManagerVersions"))
        .setClassName(QStringLiteral("QXIconManagerVersions"))
        .addAttribute(QStringLiteral("version"), AttributeType::Integer32)
        .addAttribute(QStringLiteral("url"), AttributeType::String)
        .addAttribute(QStringLiteral("isUpToDate"), AttributeType::Boolean);
    return model;
}

// Text that does not parse, or is no array, gives an empty list. A typo in a test's JSON would
// therefore act like "[]" and delete the models instead of reporting an error.
QVariantList modelJsonArray(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array().toVariantList();
}

// Here too, unreadable text turns silently into an empty map.
QVariantMap modelJsonObject(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object().toVariantMap();
}

// Holds one open store with its context and an owner model. The tests work on these members
// directly, and openStore can be called again within a test to start from nothing.
class JSONModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The store creates objects by class name, so the classes have to be known before the
        // first insert in openStore.
        store::ObjectFactory::registerClass<JMTOwner>(QStringLiteral("JMTOwner"));
        store::ObjectFactory::registerClass<JMTChild>(QStringLiteral("JMTChild"));
        store::ObjectFactory::registerClass<JMTCatalogList>(QStringLiteral("JMTCatalogList"));
        store::ObjectFactory::registerClass<JMTCatalogItem>(QStringLiteral("JMTCatalogItem"));
        store::ObjectFactory::registerClass<QXIconManagerVersions>(QStringLiteral("QXIconManagerVersions"));
    }

    void SetUp() override { openStore(); }

    // A new, empty store with a new owner in it.
    void openStore()
    {
        coordinator_ = store::Coordinator::create(jsonModelTestModel());
        // The number rises with each call, so a test that opens several stores gets models-1.db,
        // models-2.db and so on in one directory, and never reads the data of an earlier one.
        const QString file = QStringLiteral("models-%1.db").arg(++stores_);
        // The call returns an error, so false means success; save() below is read the same way.
        ASSERT_FALSE(coordinator_->addPersistentStore(dir_.filePath(file)));
        // The store is attached before the context is made and the owner inserted, so the owner
        // has a place to be saved to.
        context = coordinator_->newManagedObjectContext();
        owner = context->insertNewObjectForEntityForNameAs<JMTOwner>(QStringLiteral("JMTOwner"));
        ASSERT_TRUE(owner);
    }

    // Children with these keys, titled "old <key>", in the owner's set.
    std::vector<QXJSONModel::ModelPtr> addChildren(const std::vector<int>& keys)
    {
        std::vector<QXJSONModel::ModelPtr> made;
        for (int key : keys) {
            auto child = context->insertNewObjectForEntityForNameAs<JMTChild>(QStringLiteral("JMTChild"));
            child->setValueForKey(key, QStringLiteral("key"));
            // The "old" title lets a test tell an untouched child from one that a merge has
            // updated.
            child->setValueForKey(QStringLiteral("old %1").arg(key), QStringLiteral("title"));
            owner->addObjectForKey(child, QStringLiteral("children"));
            made.push_back(child);
        }
        return made;
    }

    // The owner's live children as "key:title", sorted.
    std::multiset<std::string> liveChildren() const
    {
        // A multiset keeps duplicates, so two live children with the same key and title would not
        // pass for one.
        std::multiset<std::string> out;
        for (const auto& child : owner->objectsForKey(QStringLiteral("children"))) {
            // Before a save the relation may still list a child that is already marked as deleted.
            if (!child->isDeleted())
                out.insert(child->valueForKey(QStringLiteral("key")).toString().toStdString() + ":"
                           + child->stringForKey(QStringLiteral("title")).toStdString());
        }
        return out;
    }

    // Reads the key on the model side of a merge; its counterpart on the JSON side is "id".
    static QVariant childKey(const QXJSONModel& model) { return model.valueForKey(QStringLiteral("key")); }

    // Members are destroyed in reverse order, so the owner, the context and the coordinator are
    // released before the directory with their files is removed. Keep this one first.
    QTemporaryDir dir_;
    int stores_ = 0;
    std::shared_ptr<store::Coordinator> coordinator_;
    std::shared_ptr<store::Context> context;
    std::shared_ptr<JMTOwner> owner;
};

TEST_F(JSONModelTest, MergesASetByKey)
{
    struct Case {
        const char* name;
        std::vector<int> keys;
        const char* json;
        std::multiset<std::string> expected;
    };
    // In the first case the keys 1, 2, 3 meet the ids 2, 3, 4: child 1 is deleted, 2 and 3 get new
    // titles and 4 is inserted. With two children of key 4 and one dictionary, one child is
    // updated and the other goes.
    const Case cases[] = {
        {"insert, update, delete", {1, 2, 3}, R"([{"id":2,"title":"two"},{"id":3,"title":"three"},{"id":4,"title":"four"}])",
         {"2:two", "3:three", "4:four"}},
        {"empty list deletes every model", {1, 2}, "[]", {}},
        {"no models inserts every dictionary", {}, R"([{"id":7,"title":"seven"},{"id":5,"title":"five"}])",
         {"5:five", "7:seven"}},
        {"two models with one key: one updated, one deleted", {4, 4}, R"([{"id":4,"title":"four"}])",
         {"4:four"}},
        {"an unchanged list keeps every model", {1, 2}, R"([{"id":1,"title":"old 1"},{"id":2,"title":"old 2"}])",
         {"1:old 1", "2:old 2"}},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps the children of the previous one out of the comparison.
        openStore();
        addChildren(c.keys);
        owner->mergeModelsWithEntityNameBySelectorWithArrayByKey(
            QStringLiteral("children"), QStringLiteral("JMTChild"), childKey, modelJsonArray(c.json),
            QStringLiteral("id"));
        // The result is checked twice: first with the deletions still pending, then after the save
        // has carried them out.
        EXPECT_EQ(liveChildren(), c.expected) << c.name;
        EXPECT_FALSE(context->save()) << c.name;
        EXPECT_EQ(liveChildren(), c.expected) << c.name << " (saved)";
    }
}

TEST_F(JSONModelTest, UpdatedModelsKeepTheirIdentity)
{
    // These pointers are taken before the merge. Seeing the new titles through them shows that
    // matching models are updated in place, not deleted and created again.
    const auto before = addChildren({1, 2, 3});
    owner->mergeModelsWithEntityNameBySelectorWithArrayByKey(
        QStringLiteral("children"), QStringLiteral("JMTChild"), childKey,
        modelJsonArray(R"([{"id":2,"title":"two"},{"id":3,"title":"three"},{"id":4,"title":"four"}])"),
        QStringLiteral("id"));
    EXPECT_TRUE(before[0]->isDeleted());
    EXPECT_EQ(before[1]->stringForKey(QStringLiteral("title")), QStringLiteral("two"));
    EXPECT_EQ(before[2]->stringForKey(QStringLiteral("title")), QStringLiteral("three"));
    EXPECT_FALSE(before[1]->isDeleted());
}

TEST_F(JSONModelTest, ArrayMergeWithoutTargetOnlyInsertsIntoTheStore)
{
    const auto before = addChildren({1});
    std::vector<QXJSONModel::ModelPtr> told;
    // This form works on a list of models and is given no place to put new ones. The model with id
    // 9 is created in the store but not linked to the owner, so the owner still counts one child.
    owner->mergeModelsArrayWithEntityNameBySelectorWithArrayByKey(
        before, QStringLiteral("JMTChild"), childKey, modelJsonArray(R"([{"id":1},{"id":9,"title":"nine"}])"),
        QStringLiteral("id"));
    EXPECT_EQ(owner->countForKey(QStringLiteral("children")), 1);
    // Nothing has been saved yet, so the fetch also has to cover objects that were just inserted.
    store::FetchRequest request(QStringLiteral("JMTChild"));
    request.setPredicate(store::key(QStringLiteral("key")) == store::Expression::constant(9));
    const store::FetchResult found = context->executeFetchRequest(request);
    ASSERT_EQ(found.objects.size(), 1u);
    EXPECT_EQ(found.objects.front()->stringForKey(QStringLiteral("title")), QStringLiteral("nine"));

    // With a target, each new model is handed over before it takes its dictionary.
    owner->mergeModelsArrayWithEntityNameBySelectorWithArrayByKeyUsingCompareSelectorOnNewTargetSelector(
        {}, QStringLiteral("JMTChild"), childKey, modelJsonArray(R"([{"id":3,"title":"three"}])"),
        QStringLiteral("id"), qxCompareJSONKeys, [&](const QXJSONModel::ModelPtr& model) {
            // The title is still empty because the model is handed over first. This gives the
            // target a chance to link it before its values arrive.
            EXPECT_TRUE(model->stringForKey(QStringLiteral("title")).isEmpty());
            told.push_back(model);
        });
    ASSERT_EQ(told.size(), 1u);
    // The same object has its values once the merge returns, so keeping the pointer from the
    // callback is enough.
    EXPECT_EQ(told.front()->stringForKey(QStringLiteral("title")), QStringLiteral("three"));
}

TEST_F(JSONModelTest, VersionedCatalogListTakesOnlyNewerVersions)
{
    auto list = context->insertNewObjectForEntityForNameAs<JMTCatalogList>(QStringLiteral("JMTCatalogList"));
    ASSERT_TRUE(list);
    // An entry is taken only if it has a dictionary for this platform. Items 1 and 3 do; item 2
    // has just "common" and "android", and the null in item 4 is no dictionary. An empty one is
    // enough, as the tests further down use "iphone":{}.
    const char* version3 = R"({"ver":3,"items":[
        {"id":1,"iphone":{"name":"one"}},
        {"id":2,"common":{},"android":{"name":"elsewhere"}},
        {"id":3,"iphone":{"name":"three"}},
        {"id":4,"iphone":null}]})";
    list->setWithDictionary(modelJsonObject(version3));
    EXPECT_EQ(list->version().toInt(), 3);
    std::set<int> ids;
    for (const auto& item : list->items())
        ids.insert(item->identifier());
    EXPECT_EQ(ids, (std::set<int>{1, 3}));
    const auto first = list->itemForIdentifier(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->stringForKey(QStringLiteral("name")), QStringLiteral("one"));
    // The way back from the item to its list is set too, not just the list's own relation.
    EXPECT_EQ(first->array(), list);
    EXPECT_FALSE(list->itemForIdentifier(2));

    // The same or an older version changes nothing.
    for (const char* stale : {R"({"ver":3,"items":[{"id":8,"iphone":{}}]})",
                              R"({"ver":2,"items":[{"id":8,"iphone":{}}]})"}) {
        // Both entries would be valid, so the unchanged item count shows that the version is
        // compared before the items are looked at.
        list->setWithDictionary(modelJsonObject(stale));
        EXPECT_EQ(list->version().toInt(), 3);
        EXPECT_EQ(list->items().size(), 2u);
    }

    // A newer version replaces every item.
    const auto old = list->items();
    // The earlier items are held in "old" across this call, so they can still be asked afterwards
    // whether they were deleted. Nothing is matched by id here: the whole set is exchanged.
    list->setWithDictionary(modelJsonObject(R"({"ver":4,"items":[{"id":8,"iphone":{"name":"eight"}}]})"));
    EXPECT_EQ(list->version().toInt(), 4);
    ASSERT_EQ(list->items().size(), 1u);
    EXPECT_EQ(list->items().front()->identifier(), 8);
    for (const auto& item : old)
        EXPECT_TRUE(item->isDeleted());

    // Server form: "ver" only; local form: "ver" and the items.
    const QVariantMap server = list->proxyForJsonWithDetailLevel(QXJSONModel::kServerDetailLevel);
    EXPECT_EQ(server.value(QStringLiteral("ver")).toInt(), 4);
    EXPECT_FALSE(server.contains(QStringLiteral("items")));
    // The local form is parsed again from its text, so the check covers the written JSON and not
    // an intermediate map.
    const QJsonObject local = QJsonDocument::fromJson(list->localJson().toUtf8()).object();
    EXPECT_EQ(local.value(QStringLiteral("ver")).toInt(), 4);
    const QJsonArray items = local.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("id")).toInt(), 8);
    // An item writes both parts, "iphone" and "common", although the JSON it came from had no
    // "common". With the "iphone" part in place, the written form can be read in again.
    EXPECT_TRUE(items.at(0).toObject().value(QStringLiteral("iphone")).isObject());
    EXPECT_TRUE(items.at(0).toObject().value(QStringLiteral("common")).isObject());

    // Saved, faulted and read again from the store.
    ASSERT_FALSE(context->save());
    // Faulting comes after the save, because the values read below have to come from the store and
    // no longer from memory.
    list->forceFault();
    EXPECT_TRUE(list->isFault());
    EXPECT_EQ(list->version().toInt(), 4);
    // The relation and the item's own attribute have to survive the reload, not just the version.
    EXPECT_EQ(list->itemForIdentifier(8)->stringForKey(QStringLiteral("name")), QStringLiteral("eight"));
}

TEST_F(JSONModelTest, UnreadableJSONChangesNothing)
{
    auto list = context->insertNewObjectForEntityForNameAs<JMTCatalogList>(QStringLiteral("JMTCatalogList"));
    list->setWithJSON(R"({"ver":2,"items":[{"id":1,"iphone":{}}]})");
    ASSERT_EQ(list->version().toInt(), 2);
    // The inputs are an empty text, an object that is cut off, an array and a bare string. The
    // array is valid JSON, so being readable is not enough: the top level has to be an object.
    for (const char* bad : {"", "{\"ver\":", "[1,2]", "\"text\""}) {
        list->setWithJSON(bad);
        EXPECT_EQ(list->version().toInt(), 2) << bad;
        EXPECT_EQ(list->items().size(), 1u) << bad;
    }
}

// A served version that no 32-bit integer holds is no newer version: 4294967298 does not wrap
// into 2 and replace what the record holds.
TEST_F(JSONModelTest, VersionsBeyond32BitsAreNoNewerVersions)
{
    auto list = context->insertNewObjectForEntityForNameAs<JMTCatalogList>(QStringLiteral("JMTCatalogList"));
    list->setWithJSON(R"({"ver":1,"items":[{"id":1,"iphone":{}}]})");
    ASSERT_NE(list->itemForIdentifier(1), nullptr);
    // 2147483648 is one more than the largest 32-bit integer. 1e19 and -1e19 do not fit into 64
    // bits either, so converting to a wider integer first would not be enough. The last entry
    // brings its own quotes and arrives as a text.
    for (const char* version : {"4294967298", "2147483648", "1e19", "-1e19", "1e300", "\"NaN\""}) {
        SCOPED_TRACE(version);
        list->setWithJSON(QStringLiteral(R"({"ver":%1,"items":[{"id":9,"iphone":{}}]})").arg(QLatin1String(version)).toUtf8());
        EXPECT_EQ(list->version().toInt(), 1);
        // Item 1 still present and item 9 absent show that the items were left alone too, not just
        // the version number.
        EXPECT_NE(list->itemForIdentifier(1), nullptr);
        EXPECT_EQ(list->itemForIdentifier(9), nullptr);
    }
}

TEST_F(JSONModelTest, IconVersionsAreUpToDateUntilANewerVersion)
{
    struct Case {
        const char* json;
        bool upToDate;
    };
    // The second dictionary is measured against version 5. The same version, an older one or none
    // at all leaves the record up to date; 6 does not.
    for (const Case& c : {Case{R"({"version":5,"url":"http://icons/5"})", true},
                          Case{R"({"version":4,"url":"http://icons/4"})", true},
                          Case{R"({"version":6,"url":"http://icons/6"})", false},
                          Case{R"({"url":"http://icons/none"})", true}}) {
        auto icons = context->insertNewObjectForEntityForNameAs<QXIconManagerVersions>(
            QStringLiteral("IconManagerVersions"));
        ASSERT_TRUE(icons);
        // Sets the starting point; the dictionary of the case is applied on top of it.
        icons->setWithDictionary(modelJsonObject(R"({"version":5,"url":"http://icons/5"})"));
        icons->setWithDictionary(modelJsonObject(c.json));
        EXPECT_EQ(icons->isUpToDate(), c.upToDate) << c.json;
        // The url is taken over in each case, even when the version beside it is older or missing.
        EXPECT_EQ(icons->url().toString(), modelJsonObject(c.json).value(QStringLiteral("url")).toString());
    }
    // Setting a version by hand makes the record out of date.
    auto icons = context->insertNewObjectForEntityForNameAs<QXIconManagerVersions>(
        QStringLiteral("IconManagerVersions"));
    icons->setWithDictionary(modelJsonObject(R"({"version":0})"));
    EXPECT_TRUE(icons->isUpToDate());
    // No dictionary is involved here, so the flag has to react to the attribute itself being set.
    icons->setValueForKey(7, QStringLiteral("version"));
    EXPECT_FALSE(icons->isUpToDate());
    // Detail level 0 writes nothing at all for this record; the version appears at level 1.
    EXPECT_TRUE(icons->proxyForJsonWithDetailLevel(0).isEmpty());
    EXPECT_EQ(icons->proxyForJsonWithDetailLevel(1).value(QStringLiteral("version")).toInt(), 7);
}

TEST_F(JSONModelTest, AttributesFollowTheirDictionary)
{
    const QString rel = QStringLiteral("attributes");
    const QString entity = QStringLiteral("JMTAttribute");
    // The second dictionary is the complete new state: "a" is missing from it and goes, "b"
    // changes from 2 to 20 and "c" is added.
    owner->setAttributesWithEntityNameDictionary(rel, entity, modelJsonObject(R"({"a":"1","b":"2"})"));
    owner->setAttributesWithEntityNameDictionary(rel, entity, modelJsonObject(R"({"b":"20","c":"3"})"));
    // Nothing has been saved yet, so the removed attribute may still be in the relation and has to
    // be skipped.
    const QVariantMap live = [&] {
        QVariantMap out;
        for (const auto& e : owner->objectsForKey(rel))
            if (!e->isDeleted())
                out.insert(e->stringForKey(QStringLiteral("name")), e->valueForKey(QStringLiteral("value")));
        return out;
    }();
    EXPECT_EQ(live, modelJsonObject(R"({"b":"20","c":"3"})"));
    EXPECT_EQ(owner->attributeValueForName(rel, QStringLiteral("b")).toString(), QStringLiteral("20"));
    // An unknown name gives an invalid QVariant, which a caller can tell from an attribute with an
    // empty text.
    EXPECT_FALSE(owner->attributeValueForName(rel, QStringLiteral("zzz")).isValid());

    // Setting by name covers two cases: "d" does not exist and is created, while "c" exists and
    // changes from 3 to 30. Together with the removal of "b" this leaves c and d.
    owner->setAttributeWithEntityNameValueForName(rel, entity, QStringLiteral("4"), QStringLiteral("d"));
    owner->setAttributeWithEntityNameValueForName(rel, entity, QStringLiteral("30"), QStringLiteral("c"));
    owner->removeAttributeValueForName(rel, QStringLiteral("b"));
    ASSERT_FALSE(context->save());
    EXPECT_EQ(owner->proxyForJsonWithAttributes(rel), modelJsonObject(R"({"c":"30","d":"4"})"));
}

TEST_F(JSONModelTest, LocalizedStringsFallBackToAnyLanguage)
{
    const QString rel = QStringLiteral("texts");
    // With no texts at all the result is a null string, not merely an empty one.
    EXPECT_TRUE(owner->localizedStringWithLocaleIdentifier(rel, QStringLiteral("en")).isNull());
    owner->setLocalizedStringsWithEntityNameDictionary(rel, QStringLiteral("JMTText"),
                                                       modelJsonObject(R"({"pl":"Czat"})"));
    // English is asked for but Polish is the sole text, and any text is preferred to none.
    EXPECT_EQ(owner->localizedStringWithLocaleIdentifier(rel, QStringLiteral("en")), QStringLiteral("Czat"));
    owner->setLocalizedStringsWithEntityNameDictionary(rel, QStringLiteral("JMTText"),
                                                       modelJsonObject(R"({"pl":"Czat","en":"Chat"})"));
    // Once the requested language exists it wins over the fallback.
    EXPECT_EQ(owner->localizedStringWithLocaleIdentifier(rel, QStringLiteral("en")), QStringLiteral("Chat"));
    EXPECT_EQ(owner->proxyForJsonWithLocalizedStrings(rel), modelJsonObject(R"({"pl":"Czat","en":"Chat"})"));

    // The client's language, not the system's: an English system still gets the Polish name.
    const QLocale previous;
    // The default locale applies to the whole process. The line above keeps the current one, since
    // a default-constructed QLocale is a copy of it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(owner->localizedStringWithDefaultLocale(rel), QStringLiteral("Czat"));
    // The check before this is an EXPECT, so the locale is put back even when it fails.
    QLocale::setDefault(previous);
}

} // namespace
