/*
 * Exercises contexts against store files: inserting, saving, fetching, undoing, deleting and
 * observing objects. The fixture opens a coordinator on a temporary file and puts one context on
 * it. A test changes objects there, saves, and often reads the result back through reopened(),
 * whose context has its own model and coordinator, so that what it sees came from the file. save()
 * answers an optional error, which is why success is written as ASSERT_FALSE. Tests that need
 * other entities or subclasses build and finalize a model of their own, and the last one starts
 * without a store.
 */
#include "StoreTestSupport.h"

#include "platform/store/Errors.h"
#include "platform/store/ObjectFactory.h"
#include "platform/store/Predicate.h"

#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace store::tests {

class StoreContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = makeChatModel();
        coordinator = openCoordinator(model, temp.path());
        context = Context::create(coordinator);
    }

    // A context on a fresh coordinator over the same file, as after a restart.
    std::shared_ptr<Context> reopened()
    {
        return Context::create(openCoordinator(makeChatModel(), temp.path()));
    }

    // Inserts into the fixture's context and does not save. Without a chat the relationship is
    // left unset, which the tests that watch a message join a chat later rely on.
    ObjectPtr message(const QString& body, const ObjectPtr& chat = nullptr, const QString& entity = kPlain)
    {
        auto m = context->insertNewObjectForEntityForName(entity);
        m->setValueForKey(body, QStringLiteral("body"));
        if (chat)
            m->setObjectForKey(chat, QStringLiteral("chat"));
        return m;
    }

    // Declared first and so destroyed last: the context, the coordinator and the model are
    // released before the temporary store they were opened on.
    TempStore temp;
    std::shared_ptr<Model> model;
    std::shared_ptr<Coordinator> coordinator;
    std::shared_ptr<Context> context;
};

TEST_F(StoreContextTest, InsertSaveReopenFetch)
{
    auto chat = context->insertNewObjectForEntityForName(kChat);
    auto m = message(QStringLiteral("Cześć"), chat);
    // Only the message was given its chat. The chat's side of the relationship is filled in at
    // once, before any save.
    EXPECT_EQ(chat->countForKey(QStringLiteral("messages")), 1);
    const QString uri = m->objectID().URIRepresentation();
    ASSERT_FALSE(context->save());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(m->objectID().URIRepresentation(), uri); // permanent from insertion on

    auto other = reopened();
    // The request names the parent entity, yet the row comes back as the concrete entity it was
    // inserted with.
    auto result = other->executeFetchRequest(FetchRequest(QStringLiteral("ChatsMessage")));
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.size(), 1u);
    auto loaded = result.objects.front();
    EXPECT_EQ(loaded->entity()->name(), kPlain);
    EXPECT_EQ(loaded->stringForKey(QStringLiteral("body")), QStringLiteral("Cześć"));
    EXPECT_EQ(loaded->objectID().URIRepresentation(), uri);
    auto loadedChat = loaded->objectForKey(QStringLiteral("chat"));
    ASSERT_TRUE(loadedChat);
    EXPECT_EQ(loadedChat->objectsForKey(QStringLiteral("messages")).front(), loaded); // one object per row
    // Going from the text form back to an ID and then to an object must end at the instance the
    // fetch registered, not at a second copy of the row.
    EXPECT_EQ(other->objectWithID(other->managedObjectIDForURIRepresentation(uri)), loaded);
}

TEST_F(StoreContextTest, AttributeValuesRoundTripAndTransientOnesAreNotWritten)
{
    auto m2 = Model::create();
    m2->addEntity(QStringLiteral("Everything"))
        .addAttribute(QStringLiteral("i16"), AttributeType::Integer16)
        .addAttribute(QStringLiteral("i32"), AttributeType::Integer32)
        .addAttribute(QStringLiteral("i64"), AttributeType::Integer64)
        .addAttribute(QStringLiteral("flag"), AttributeType::Boolean)
        .addAttribute(QStringLiteral("real"), AttributeType::Double)
        .addAttribute(QStringLiteral("text"), AttributeType::String)
        .addAttribute(QStringLiteral("when"), AttributeType::Date)
        .addAttribute(QStringLiteral("bytes"), AttributeType::Binary)
        .addAttribute(QStringLiteral("list"), AttributeType::Array)
        .addAttribute(QStringLiteral("map"), AttributeType::Dictionary)
        .addAttribute(Attribute::make(QStringLiteral("password"), AttributeType::String).setTransient())
        .addAttribute(Attribute::make(QStringLiteral("version"), AttributeType::Integer64).setDefaultValue(0));
    ASSERT_FALSE(m2->finalize());
    const QString path = temp.path(QStringLiteral("values.db"));
    // The value ends in 123 milliseconds, so a date stored in whole seconds would not compare
    // equal after the round trip.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1234567890123LL, Qt::UTC);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. If numbers inside a list passed
    // through doubles, the id would come back as 9007199254740992 and fail the check at the end.
    const QVariantList list{QVariantMap{{QStringLiteral("content"), QStringLiteral("qx-edisc://a=b")},
                                        {QStringLiteral("id"), qlonglong(9007199254740993LL)}}};
    {
        // The writing context and its coordinator end with this block, so the values checked after
        // it are read from the file and not from objects still in memory.
        auto ctx = Context::create(openCoordinator(m2, path));
        auto o = ctx->insertNewObjectForEntityForName(QStringLiteral("Everything"));
        // The default is in place from insertion on, before any save.
        EXPECT_EQ(o->valueForKey(QStringLiteral("version")), QVariant(qlonglong(0)));
        o->setValueForKey(-12, QStringLiteral("i16"));
        // This is the largest signed 32-bit value. The next line stores 2^32, which would become 0
        // if it were cut down to 32 bits.
        o->setValueForKey(2147483647, QStringLiteral("i32"));
        o->setValueForKey(qlonglong(4294967296LL), QStringLiteral("i64"));
        o->setValueForKey(true, QStringLiteral("flag"));
        o->setValueForKey(2.5, QStringLiteral("real"));
        o->setValueForKey(QStringLiteral("zażółć gęślą jaźń"), QStringLiteral("text"));
        o->setValueForKey(when, QStringLiteral("when"));
        // The explicit length is needed because the data begins with a zero byte; taken as a C
        // string it would be empty.
        o->setValueForKey(QByteArray("\0\1\2", 3), QStringLiteral("bytes"));
        o->setValueForKey(list, QStringLiteral("list"));
        o->setValueForKey(QVariantMap{{QStringLiteral("k"), 1}}, QStringLiteral("map"));
        o->setValueForKey(QStringLiteral("secret"), QStringLiteral("password"));
        ASSERT_FALSE(ctx->save());
        EXPECT_EQ(o->stringForKey(QStringLiteral("password")), QStringLiteral("secret")); // kept in memory
    }
    auto ctx = Context::create(openCoordinator(m2, path));
    auto fetched = ctx->executeFetchRequest(FetchRequest(QStringLiteral("Everything")));
    ASSERT_EQ(fetched.size(), 1u);
    auto o = fetched.objects.front();
    EXPECT_EQ(o->int16ForKey(QStringLiteral("i16")), -12);
    EXPECT_EQ(o->int32ForKey(QStringLiteral("i32")), 2147483647);
    EXPECT_EQ(o->int64ForKey(QStringLiteral("i64")), 4294967296LL);
    EXPECT_TRUE(o->boolForKey(QStringLiteral("flag")));
    EXPECT_DOUBLE_EQ(o->doubleForKey(QStringLiteral("real")), 2.5);
    EXPECT_EQ(o->stringForKey(QStringLiteral("text")), QStringLiteral("zażółć gęślą jaźń"));
    EXPECT_EQ(o->dateForKey(QStringLiteral("when")), when);
    EXPECT_EQ(o->dataForKey(QStringLiteral("bytes")), QByteArray("\0\1\2", 3));
    EXPECT_EQ(o->arrayForKey(QStringLiteral("list")).value(0).toMap().value(QStringLiteral("id")).toLongLong(),
              9007199254740993LL);
    EXPECT_EQ(o->dictionaryForKey(QStringLiteral("map")).value(QStringLiteral("k")).toInt(), 1);
    // The object that was saved still had its password afterwards, so a missing value here shows
    // that the transient attribute did not reach the file.
    EXPECT_FALSE(o->hasValueForKey(QStringLiteral("password")));
}

TEST_F(StoreContextTest, ChangesAreTrackedPerObjectAndPerContext)
{
    auto chat = context->insertNewObjectForEntityForName(kChat);
    EXPECT_TRUE(chat->isInserted());
    EXPECT_TRUE(context->hasChanges());
    ASSERT_FALSE(context->save());
    EXPECT_FALSE(chat->hasChanges());
    EXPECT_FALSE(context->hasChanges());

    chat->setValueForKey(QString(), QStringLiteral("conferenceId")); // the value it had: no change
    EXPECT_FALSE(chat->hasChanges());
    chat->setValueForKey(QStringLiteral("42"), QStringLiteral("conferenceId"));
    EXPECT_TRUE(chat->isUpdated());
    EXPECT_TRUE(context->hasChanges());
    // changedValues() holds just the key that differs from the last save. The committed value
    // stays what that save left, which is null because conferenceId had not been set by then.
    EXPECT_EQ(chat->changedValues().keys(), QStringList{QStringLiteral("conferenceId")});
    EXPECT_TRUE(chat->committedValuesForKeys({QStringLiteral("conferenceId")}).value(QStringLiteral("conferenceId")).isNull());
    ASSERT_EQ(context->updatedObjects().size(), 1u);

    // A relationship change marks both ends.
    auto m = message(QStringLiteral("a"));
    // This save also settles the chat's pending conferenceId change, so the marks checked below
    // come from the relationship alone.
    ASSERT_FALSE(context->save());
    m->setObjectForKey(chat, QStringLiteral("chat"));
    EXPECT_TRUE(m->isUpdated());
    EXPECT_TRUE(chat->isUpdated());
}

TEST_F(StoreContextTest, RefreshWithoutMergingDropsUnsavedValues)
{
    auto chat = context->insertNewObjectForEntityForName(kChat);
    chat->setValueForKey(QStringLiteral("1"), QStringLiteral("conferenceId"));
    ASSERT_FALSE(context->save());

    chat->setValueForKey(QStringLiteral("2"), QStringLiteral("conferenceId"));
    // With false the unsaved "2" is thrown away instead of being merged. The object becomes a
    // fault, which means it lets go of its values, and the next read of conferenceId brings "1"
    // back from the store.
    context->refreshObjectMergeChanges(chat, false);
    EXPECT_TRUE(chat->isFault());
    EXPECT_FALSE(chat->hasChanges());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(chat->stringForKey(QStringLiteral("conferenceId")), QStringLiteral("1"));

    // Observers hear of the value going back.
    QList<QVariant> seen;
    // No initial value is asked for, so the list starts empty. "3" then comes from the assignment
    // and "1" from the refresh that undoes it.
    auto observation = chat->observe(QStringLiteral("conferenceId"), fnd::ObservingOption::New,
                                     [&](const fnd::KeyValueChange& change) { seen.append(change.newValue); });
    chat->setValueForKey(QStringLiteral("3"), QStringLiteral("conferenceId"));
    context->refreshObjectMergeChanges(chat, false);
    EXPECT_EQ(seen, (QList<QVariant>{QStringLiteral("3"), QStringLiteral("1")}));
}

TEST_F(StoreContextTest, InverseRelationshipsFollowEveryChange)
{
    auto a = context->insertNewObjectForEntityForName(kChat);
    auto b = context->insertNewObjectForEntityForName(kChat);
    auto m = message(QStringLiteral("x"), a);
    // Moving a message takes it out of its old chat.
    b->addObjectForKey(m, QStringLiteral("messages"));
    // Only b was told of the move. The message's own chat must follow, and the count of a must
    // drop from 1 to 0.
    EXPECT_EQ(m->objectForKey(QStringLiteral("chat")), b);
    EXPECT_EQ(a->countForKey(QStringLiteral("messages")), 0);
    // One-to-one: a state given to another chat leaves the first.
    auto state = context->insertNewObjectForEntityForName(kState);
    a->setObjectForKey(state, QStringLiteral("activeOrLatest"));
    b->setObjectForKey(state, QStringLiteral("activeOrLatest"));
    // The state was assigned from the chats' side both times, so its own "chat" shows that the
    // inverse was carried over to the later owner.
    EXPECT_EQ(state->objectForKey(QStringLiteral("chat")), b);
    EXPECT_FALSE(a->objectForKey(QStringLiteral("activeOrLatest")));
    // Many-to-many, through an abstract destination.
    auto who = context->insertNewObjectForEntityForName(kInterlocutor);
    a->addObjectForKey(who, QStringLiteral("interlocutors"));
    b->addObjectForKey(who, QStringLiteral("interlocutors"));
    EXPECT_EQ(who->countForKey(QStringLiteral("chats")), 2);
    ASSERT_FALSE(context->save());

    auto other = reopened();
    // existingObjectWithID() answers a result that has to be checked before its value is used,
    // while objectWithID() further down hands back the object itself.
    auto whoThere = other->existingObjectWithID(who->objectID());
    ASSERT_TRUE(whoThere);
    EXPECT_EQ(whoThere.value->entity()->name(), kInterlocutor);
    EXPECT_EQ(whoThere.value->countForKey(QStringLiteral("chats")), 2);
    auto bThere = other->objectWithID(b->objectID());
    EXPECT_EQ(bThere->objectForKey(QStringLiteral("activeOrLatest"))->objectID(), state->objectID());
    EXPECT_EQ(bThere->countForKey(QStringLiteral("messages")), 1);
    // Removing through the other end.
    whoThere.value->removeObjectForKey(bThere, QStringLiteral("chats"));
    EXPECT_EQ(bThere->countForKey(QStringLiteral("interlocutors")), 0);
    ASSERT_FALSE(other->save());
    // The interlocutor had two chats and lost b, so a third context on the file must count one.
    EXPECT_EQ(reopened()->objectWithID(who->objectID())->countForKey(QStringLiteral("chats")), 1);
}

TEST_F(StoreContextTest, DeleteRulesNullifyCascadeAndDeny)
{
    // Cascade: a chat takes its messages and its state with it; nullify: an interlocutor stays
    // and forgets the chat.
    auto chat = context->insertNewObjectForEntityForName(kChat);
    auto state = context->insertNewObjectForEntityForName(kState);
    chat->setObjectForKey(state, QStringLiteral("activeOrLatest"));
    auto m1 = message(QStringLiteral("1"), chat);
    auto m2 = message(QStringLiteral("2"), chat, kSms);
    auto who = context->insertNewObjectForEntityForName(kInterlocutor);
    chat->addObjectForKey(who, QStringLiteral("interlocutors"));
    m1->setObjectForKey(who, QStringLiteral("interlocutor"));
    ASSERT_FALSE(context->save());

    // The rules take effect at the deletion and not at the save: the messages and the state are
    // already marked as deleted, and the interlocutor has already let go of the chat, before
    // save() is called.
    context->deleteObject(chat);
    EXPECT_TRUE(m1->isDeleted());
    EXPECT_TRUE(m2->isDeleted());
    EXPECT_TRUE(state->isDeleted());
    EXPECT_FALSE(who->isDeleted());
    EXPECT_EQ(who->countForKey(QStringLiteral("chats")), 0);
    ASSERT_FALSE(context->save());
    // Once the deletion is saved, an object that is still held through a pointer no longer belongs
    // to a context.
    EXPECT_EQ(m1->managedObjectContext(), nullptr);
    auto other = reopened();
    // "ChatsMessage" is the parent entity, so its zero covers the plain message and the SMS
    // together.
    for (const QString& entity : {kChat, kState, QStringLiteral("ChatsMessage")})
        EXPECT_EQ(other->countForFetchRequest(FetchRequest(entity)).value, 0) << entity.toStdString();
    EXPECT_EQ(other->countForFetchRequest(FetchRequest(kInterlocutor)).value, 1);

    // Deny: the save fails while the relationship has members, and writes nothing.
    auto m3 = Model::create();
    // The rule stands on the list's side, so it is the deletion of the list, not of an item, that
    // can be denied.
    m3->addEntity(QStringLiteral("List")).addToMany(QStringLiteral("items"), QStringLiteral("Item"), QStringLiteral("list"), DeleteRule::Deny);
    m3->addEntity(QStringLiteral("Item")).addToOne(QStringLiteral("list"), QStringLiteral("List"), QStringLiteral("items"));
    ASSERT_FALSE(m3->finalize());
    auto ctx = Context::create(openCoordinator(m3, temp.path(QStringLiteral("deny.db"))));
    auto list = ctx->insertNewObjectForEntityForName(QStringLiteral("List"));
    auto item = ctx->insertNewObjectForEntityForName(QStringLiteral("Item"));
    item->setObjectForKey(list, QStringLiteral("list"));
    ASSERT_FALSE(ctx->save());
    ctx->deleteObject(list);
    auto error = ctx->save();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::ValidationRelationshipDeniedDelete);
    EXPECT_EQ(ctx->countForFetchRequest(FetchRequest(QStringLiteral("List"))).value, 0); // pending deletion seen
    // The refused save leaves the deletion pending, which is why the count above was 0. Rolling
    // back drops it, and the list is found again.
    ctx->rollback();
    EXPECT_EQ(ctx->countForFetchRequest(FetchRequest(QStringLiteral("List"))).value, 1);
    // With its one item deleted in the same save, the list has no members left when the rule is
    // checked, so there is nothing to deny.
    ctx->deleteObject(item);
    ctx->deleteObject(list);
    EXPECT_FALSE(ctx->save());
}

namespace {

// A state without a chat is refused the way the chat store refuses it.
class StateObject : public Object {
public:
    bool validateForInsert(std::optional<fnd::Error>& error) override
    {
        // The base check runs first and may already have filled the error. The error below is
        // appended to it rather than assigned, so the caller gets both, and the result is false if
        // either check fails.
        bool valid = Object::validateForInsert(error);
        if (!objectForKey(QStringLiteral("chat"))) {
            appendValidationError(error, fnd::Error(QStringLiteral("ChatsCoreData"), 1550,
                                                    QStringLiteral("QXChatsChat for QXChatsChatState is nil")));
            valid = false;
        }
        return valid;
    }
};

// Counts the calls of the two awake hooks, so that a test can tell an object that was inserted
// from one that was loaded.
class CountingMessage : public Object {
public:
    void awakeFromInsert() override { ++inserts; }
    void awakeFromFetch() override { ++fetches; }
    int inserts = 0;
    int fetches = 0;
};

} // namespace

TEST_F(StoreContextTest, SubclassesValidationAndHooks)
{
    auto m = Model::create();
    m->addEntity(QStringLiteral("State")).setClassName(QStringLiteral("TestStateObject"))
        .addAttribute(Attribute::make(QStringLiteral("stamp"), AttributeType::Date).setOptional(false))
        .addToOne(QStringLiteral("chat"), QStringLiteral("Chat"), QStringLiteral("state"));
    m->addEntity(QStringLiteral("Chat")).addToOne(QStringLiteral("state"), QStringLiteral("State"), QStringLiteral("chat"));
    // The class is named on the abstract parent. Plain names none of its own and takes this one
    // over, which the typed insertion further down confirms.
    m->addEntity(QStringLiteral("Message")).setAbstract(true).setClassName(QStringLiteral("TestCountingMessage"))
        .addAttribute(QStringLiteral("body"), AttributeType::String);
    m->addEntity(QStringLiteral("Plain")).setParentEntityName(QStringLiteral("Message"));
    ASSERT_FALSE(m->finalize());
    // Ties the class names used in the model to C++ types. It has to come before the first
    // insertion, since the casts below expect objects of these types.
    ObjectFactory::registerClass<StateObject>(QStringLiteral("TestStateObject"));
    ObjectFactory::registerClass<CountingMessage>(QStringLiteral("TestCountingMessage"));

    const QString path = temp.path(QStringLiteral("classes.db"));
    auto ctx = Context::create(openCoordinator(m, path));
    auto state = ctx->insertNewObjectForEntityForName(QStringLiteral("State"));
    ASSERT_TRUE(std::dynamic_pointer_cast<StateObject>(state));
    auto error = ctx->save();
    ASSERT_TRUE(error);
    // The mandatory date and the missing chat: two errors joined into one.
    EXPECT_EQ(error->code, ErrorCode::ValidationMultipleErrors);
    auto details = detailedErrors(*error);
    ASSERT_EQ(details.size(), 2u);
    // The order is part of the check: the error of the subclass is expected ahead of the missing
    // stamp, although StateObject calls the base validation first.
    EXPECT_EQ(details[0].code, 1550);
    EXPECT_EQ(details[1].code, ErrorCode::ValidationMissingMandatoryProperty);

    // The failed save left the state inserted in the context, so supplying the stamp and the chat
    // is enough for the next save to succeed.
    state->setValueForKey(QDateTime::currentDateTimeUtc(), QStringLiteral("stamp"));
    state->setObjectForKey(ctx->insertNewObjectForEntityForName(QStringLiteral("Chat")), QStringLiteral("chat"));
    auto plain = ctx->insertNewObjectForEntityForNameAs<CountingMessage>(QStringLiteral("Plain")); // the parent's class
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->inserts, 1);
    ASSERT_FALSE(ctx->save());

    auto again = Context::create(openCoordinator(m, path));
    // The request names the abstract parent and finds the Plain row, again as an object of the
    // class the parent named.
    auto fetched = again->executeFetchRequest(FetchRequest(QStringLiteral("Message"))).objectsAs<CountingMessage>();
    ASSERT_EQ(fetched.size(), 1u);
    // Loading wakes the object through awakeFromFetch() alone. The counters belong to a new
    // instance, so the insertion counted on plain does not show up here.
    EXPECT_EQ(fetched.front()->fetches, 1);
    EXPECT_EQ(fetched.front()->inserts, 0);
}

TEST_F(StoreContextTest, ObjectsAreObservableForAttributesAndToManyRelationships)
{
    auto chat = context->insertNewObjectForEntityForName(kChat);
    ASSERT_FALSE(context->save());
    std::vector<fnd::KeyValueChange> changes;
    // A to-many key reports an Insertion with the member that joined in newValue, or a Removal
    // with the member that left in oldValue. Both options are set because the two checks below
    // read one value each.
    auto observation = chat->observe(QStringLiteral("messages"), fnd::ObservingOption::New | fnd::ObservingOption::Old,
                                     [&](const fnd::KeyValueChange& c) { changes.push_back(c); });
    auto m = message(QStringLiteral("hej"));
    m->setObjectForKey(chat, QStringLiteral("chat")); // through the inverse
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, fnd::KeyValueChange::Insertion);
    ASSERT_EQ(changes[0].newValue.toList().size(), 1);
    EXPECT_EQ(fnd::objectFromVariant<Object>(changes[0].newValue.toList().front()), m);
    // This also clears the message's own "chat", so the key path observed below starts out leading
    // nowhere.
    chat->removeObjectForKey(m, QStringLiteral("messages"));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].kind, fnd::KeyValueChange::Removal);
    EXPECT_EQ(fnd::objectFromVariant<Object>(changes[1].oldValue.toList().front()), m);

    // A key path through a to-one relationship follows the object on the way.
    QStringList bodies;
    auto path = m->observe(QStringLiteral("chat.conferenceId"), fnd::ObservingOption::New,
                           [&](const fnd::KeyValueChange& c) { bodies << c.newValue.toString(); });
    m->setObjectForKey(chat, QStringLiteral("chat"));
    chat->setValueForKey(QStringLiteral("77"), QStringLiteral("conferenceId"));
    // The empty string comes from the message gaining a chat whose conferenceId is unset. "77"
    // comes from a change made on the chat itself, although the observer sits on the message.
    EXPECT_EQ(bodies, (QStringList{QString(), QStringLiteral("77")}));
}

TEST_F(StoreContextTest, AnObjectFirstObservedDuringAChangeHearsNoEndWithoutItsStart)
{
    // A chat's observer takes up each message that joins it, as a list takes up its new rows:
    // the message is first observed while its own "chat" is changing.
    auto chat = context->insertNewObjectForEntityForName(kChat);
    auto m = message(QStringLiteral("hej"));
    ASSERT_FALSE(context->save());
    QStringList heard;
    // Keeps the observations made inside the callback beyond its end, so that the second half of
    // the test can still hear through them.
    std::vector<fnd::Observation> taken;
    auto members = chat->observe(QStringLiteral("messages"), fnd::ObservingOption::New, [&](const fnd::KeyValueChange& c) {
        for (const QVariant& joined : c.newValue.toList())
            taken.push_back(fnd::objectFromVariant<Object>(joined)->observe(
                QStringLiteral("chat"), fnd::ObservingOption::Prior,
                [&](const fnd::KeyValueChange& own) { heard << (own.isPrior ? QStringLiteral("will") : QStringLiteral("did")); }));
    });
    m->setObjectForKey(chat, QStringLiteral("chat"));
    ASSERT_EQ(taken.size(), 1u);
    // With Prior an observer is called twice for a change, before and after it. This one arrived
    // when the first call had already gone by, so it must hear nothing of this change rather than
    // a lone "did".
    EXPECT_EQ(heard, QStringList());
    // From then on it hears each change whole.
    m->setObjectForKey(nullptr, QStringLiteral("chat"));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("will"), QStringLiteral("did")}));
}

TEST_F(StoreContextTest, SaveNotificationsCarryTheChangedObjects)
{
    auto kept = context->insertNewObjectForEntityForName(kChat);
    auto doomed = context->insertNewObjectForEntityForName(kChat);
    // Saving before the observers exist makes the two chats known to the store. In the next save
    // kept then counts as updated and doomed as deleted, and added is the one insertion.
    ASSERT_FALSE(context->save());
    kept->setValueForKey(QStringLiteral("c"), QStringLiteral("conferenceId"));
    context->deleteObject(doomed);
    auto added = context->insertNewObjectForEntityForName(kChat);

    auto& center = fnd::NotificationCenter::defaultCenter();
    QStringList order;
    std::optional<ContextSaveInfo> info;
    // The default center is shared by the whole process. Naming this context as the sender keeps
    // saves made by other contexts out of the recorded order.
    fnd::ObserverRegistration will(center, center.addObserver(kContextWillSaveNotification, context.get(),
                                                              [&](const fnd::Notification&) { order << QStringLiteral("will"); }));
    fnd::ObserverRegistration did(center, center.addObserver(kContextDidSaveNotification, context.get(), [&](const fnd::Notification& n) {
        order << QStringLiteral("did");
        // The payload is copied out so that it can be examined after save() has returned. A
        // payload of another type would make the cast throw.
        info = std::any_cast<ContextSaveInfo>(n.payload);
    }));
    ASSERT_FALSE(context->save());
    EXPECT_EQ(order, (QStringList{QStringLiteral("will"), QStringLiteral("did")}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->inserted, std::vector<ObjectPtr>{added});
    EXPECT_EQ(info->updated, std::vector<ObjectPtr>{kept});
    EXPECT_EQ(info->deleted, std::vector<ObjectPtr>{doomed});
    EXPECT_EQ(info->deletedIDs, std::vector<ObjectID>{doomed->objectID()});
    // Nothing to save: no notifications.
    ASSERT_FALSE(context->save());
    EXPECT_EQ(order.size(), 2);
}

TEST_F(StoreContextTest, FetchesSortWindowCountAndSeeUnsavedChanges)
{
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    std::vector<ObjectPtr> chats;
    for (int i = 0; i < 5; ++i) {
        auto chat = context->insertNewObjectForEntityForName(kChat);
        auto last = message(QString::number(i), chat);
        // 3 and 5 have no common factor, so i from 0 to 4 gives the offsets 0, 3, 1, 4, 2. No two
        // are alike, which leaves the sort no ties, and they differ from insertion order, so a
        // sort that did nothing would be noticed.
        last->setValueForKey(base.addSecs((i * 3) % 5), QStringLiteral("timestamp"));
        chat->setObjectForKey(last, QStringLiteral("lastMessage"));
        chats.push_back(chat);
    }
    auto empty = context->insertNewObjectForEntityForName(kChat); // no last message: sorts first ascending
    ASSERT_FALSE(context->save());

    FetchRequest byLast(kChat);
    byLast.setSortDescriptors({SortDescriptor(QStringLiteral("lastMessage.timestamp"), false)});
    auto sorted = context->executeFetchRequest(byLast);
    ASSERT_EQ(sorted.size(), 6u);
    // timestamps: chat i at (3i mod 5) s → descending 4 (i=3), 3 (i=1), 2 (i=4), 1 (i=2), 0 (i=0), none.
    EXPECT_EQ(sorted.objects, (std::vector<ObjectPtr>{chats[3], chats[1], chats[4], chats[2], chats[0], empty}));
    // The window is applied after sorting: skipping chats[3] and taking two leaves chats[1] and
    // chats[4]. Counting keeps to the same window and gives 2, not 6.
    byLast.setFetchOffset(1);
    byLast.setFetchLimit(2);
    EXPECT_EQ(context->executeFetchRequest(byLast).objects, (std::vector<ObjectPtr>{chats[1], chats[4]}));
    EXPECT_EQ(context->countForFetchRequest(byLast).value, 2);

    FetchRequest ids(QStringLiteral("ChatsMessage"));
    ids.setResultType(FetchRequest::ResultType::ManagedObjectID);
    EXPECT_EQ(context->executeFetchRequest(ids).objectIDs.size(), 5u);
    FetchRequest onlyParent(QStringLiteral("ChatsMessage"));
    onlyParent.setIncludesSubentities(false);
    EXPECT_EQ(context->countForFetchRequest(onlyParent).value, 0); // abstract: no rows of its own

    // Unsaved: an insertion is found, a deletion is not, a changed value is compared as changed.
    auto fresh = message(QStringLiteral("nowa"), chats[0]);
    // The saved bodies are "0" to "4". Deleting "1", turning "2" into "zmieniona" and adding
    // "nowa" leaves five texts, and the changed one must be sorted by its new value, at the end.
    context->deleteObject(chats[1]->objectForKey(QStringLiteral("lastMessage")));
    chats[2]->objectForKey(QStringLiteral("lastMessage"))->setValueForKey(QStringLiteral("zmieniona"), QStringLiteral("body"));
    FetchRequest bodies(QStringLiteral("ChatsMessage"));
    bodies.setSortDescriptors({SortDescriptor(QStringLiteral("body"))});
    QStringList texts;
    for (const auto& o : context->executeFetchRequest(bodies).objects)
        texts << o->stringForKey(QStringLiteral("body"));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("nowa"),
                                  QStringLiteral("zmieniona")}));
    EXPECT_TRUE(context->hasChanges()); // the fetch left the changes unsaved
    // Takes back the insertion, the deletion and the changed body together, which brings the count
    // to the five saved messages again.
    context->rollback();
    EXPECT_EQ(context->countForFetchRequest(FetchRequest(QStringLiteral("ChatsMessage"))).value, 5);

    // Prefetching loads relationships of the whole result at once.
    FetchRequest prefetch(kChat);
    prefetch.setRelationshipKeyPathsForPrefetching({QStringLiteral("lastMessage"), QStringLiteral("messages")});
    auto other = reopened();
    auto withMessages = other->executeFetchRequest(prefetch);
    ASSERT_EQ(withMessages.size(), 6u);
    // Six chats and five messages make eleven. Both prefetched paths lead to the same five
    // messages, so registering a message once per path would give a larger number.
    EXPECT_EQ(other->registeredObjects().size(), 11u);
    EXPECT_FALSE(withMessages.objects[0]->hasFaultForRelationshipNamed(QStringLiteral("messages")));
    EXPECT_FALSE(withMessages.objects[0]->hasFaultForRelationshipNamed(QStringLiteral("lastMessage")));
    // This relationship was not named for prefetching and stays a fault, so the request loaded no
    // more than it was asked to.
    EXPECT_TRUE(withMessages.objects[0]->hasFaultForRelationshipNamed(QStringLiteral("interlocutors")));
    // Of the six chats one has no message, the last one inserted. The check therefore also expects
    // that chat not to come first in this unsorted result.
    EXPECT_EQ(withMessages.objects[0]->countForKey(QStringLiteral("messages")), 1);
}

TEST(StoreContextWithoutStore, FetchesFindNothingAndSavesFail)
{
    auto coordinator = Coordinator::create(makeChatModel());
    auto context = Context::create(coordinator);
    auto chat = context->insertNewObjectForEntityForName(kChat);
    ASSERT_TRUE(chat);
    // Without a store the ID is temporary. In the fixture's context, which has a store open, the
    // ID is permanent from insertion on.
    EXPECT_TRUE(chat->objectID().isTemporaryID());
    // For a fetch, having no store is not an error. The result is empty even though a chat has
    // just been inserted into this very context.
    auto result = context->executeFetchRequest(FetchRequest(kChat));
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.isEmpty());
    // Saving, by contrast, fails, and the insertion stays pending in the context instead of being
    // lost.
    auto error = context->save();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::NoPersistentStore);
    EXPECT_TRUE(context->hasChanges());

    // A context made first and given its coordinator afterwards, as a profile opens its store.
    TempStore temp;
    auto later = Context::create();
    later->setPersistentStoreCoordinator(openCoordinator(makeChatModel(), temp.path()));
    later->insertNewObjectForEntityForName(kChat);
    EXPECT_FALSE(later->save());
    EXPECT_EQ(later->countForFetchRequest(FetchRequest(kChat)).value, 1);
}

} // namespace store::tests
