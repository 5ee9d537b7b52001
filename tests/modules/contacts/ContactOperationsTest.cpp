/*
 * Pins down how pending contact changes behave from creation to confirmation. An operation is a
 * set of typed entries; two local ones combine into one, and a pending one merges with the
 * server's, which splits them into what to perform locally and what stays pending. Further tests
 * cover the JSON made from and read into entries, and the stored records that rebuild an operation
 * and shed the parts already sent. Entries whose type starts with _Base or _Prev hold earlier
 * values and never show up in the JSON expected here.
 */
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/contacts/QXContactAttributeType.h"

namespace contacts_test {
namespace {

using Op = std::shared_ptr<QXContactCUDOperation>;
using Kind = QXContactCUDOperation::Kind;

// Gives an operation of the wanted kind with no attributes, so the table tests see the effect of
// the kinds alone. The fixed cid makes both sides of a pair concern the same contact. KindNone
// falls to the default branch and yields a plain base operation.
Op makeOperation(Kind kind)
{
    Op op;
    switch (kind) {
    case Kind::KindCreate: op = std::make_shared<QXContactCreateOperation>(); break;
    case Kind::KindUpdate: op = std::make_shared<QXContactUpdateOperation>(); break;
    case Kind::KindDelete: op = std::make_shared<QXContactDeleteOperation>(); break;
    default: op = std::make_shared<QXContactCUDOperation>(); break;
    }
    op->setCid(42);
    return op;
}

// Text that does not parse gives an empty object instead of an error, so a slip in an expected
// literal shows up as a comparison with {}.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(ContactOperationsCombine, FollowsTheCombinationTable)
{
    // Earlier × later → the kind of the result (KindNone: nothing is left).
    struct Case {
        Kind earlier, later, result;
    };
    const Case cases[] = {
        {Kind::KindCreate, Kind::KindCreate, Kind::KindNone}, {Kind::KindCreate, Kind::KindUpdate, Kind::KindCreate},
        {Kind::KindCreate, Kind::KindDelete, Kind::KindNone}, {Kind::KindUpdate, Kind::KindCreate, Kind::KindNone},
        {Kind::KindUpdate, Kind::KindUpdate, Kind::KindUpdate}, {Kind::KindUpdate, Kind::KindDelete, Kind::KindDelete},
        {Kind::KindDelete, Kind::KindCreate, Kind::KindNone}, {Kind::KindDelete, Kind::KindUpdate, Kind::KindNone},
        {Kind::KindDelete, Kind::KindDelete, Kind::KindNone}, {Kind::KindNone, Kind::KindUpdate, Kind::KindNone},
    };
    for (const Case& c : cases) {
        // The earlier operation is the receiver and the later one the argument; swapping them
        // changes the outcome, as update then delete gives a delete while delete then update gives
        // nothing.
        const auto combined = makeOperation(c.earlier)->operationByCombineWith(makeOperation(c.later));
        // A null result counts as KindNone, so the table does not tell a missing operation from an
        // empty one.
        EXPECT_EQ(combined ? combined->kind() : Kind::KindNone, c.result) << c.earlier << " then " << c.later;
    }
}

TEST(ContactOperationsCombine, TwoUpdatesBecomeTheirUnionWithTheLaterValueWinning)
{
    auto earlier = std::make_shared<QXContactUpdateOperation>();
    earlier->setShowNameWithAid(QStringLiteral("Ala"), 7);
    earlier->setEmail(QStringLiteral("ala@example.pl"));
    auto later = std::make_shared<QXContactUpdateOperation>();
    // This rename has no aid, so the 7 expected in the combined entry can only come from the
    // earlier operation: the value is replaced while the aid is kept.
    later->setShowName(QStringLiteral("Alicja"));
    later->setMobilePhone(QStringLiteral("600100200"));
    const auto combined = earlier->operationByCombineWith(later);
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->showName(), QStringLiteral("Alicja"));
    EXPECT_EQ(combined->getAttrForType(kQXContactAttributeTypeShowName)->value(QStringLiteral("aid")).toLongLong(), 7);
    EXPECT_EQ(combined->email(), QStringLiteral("ala@example.pl"));
    EXPECT_EQ(combined->mobilePhone(), QStringLiteral("600100200"));
    // Two entries on each side, with ShowName on both and counted once: 2 + 2 - 1 = 3.
    EXPECT_EQ(combined->attributes().size(), 3);
}

TEST(ContactOperationsMerge, FollowsTheMergeTable)
{
    // Pending × server → (performed, kept); "create" marks operationToCreateContact.
    struct Case {
        // An empty optional stands for a null operation, both on the way in and on the way out.
        std::optional<Kind> pending, server;
        std::optional<Kind> performed, kept;
    };
    const Case cases[] = {
        {std::nullopt, Kind::KindUpdate, Kind::KindUpdate, std::nullopt},
        {std::nullopt, Kind::KindDelete, Kind::KindDelete, std::nullopt},
        {Kind::KindUpdate, Kind::KindUpdate, Kind::KindUpdate, std::nullopt},
        {Kind::KindUpdate, Kind::KindDelete, std::nullopt, Kind::KindCreate},
        {Kind::KindUpdate, std::nullopt, std::nullopt, Kind::KindUpdate},
        {Kind::KindDelete, Kind::KindUpdate, Kind::KindCreate, std::nullopt},
        {Kind::KindDelete, Kind::KindDelete, std::nullopt, std::nullopt},
        {Kind::KindDelete, std::nullopt, std::nullopt, Kind::KindDelete},
    };
    for (const Case& c : cases) {
        Op local = c.pending ? makeOperation(*c.pending) : nullptr;
        Op server = c.server ? makeOperation(*c.server) : nullptr;
        // The merge takes both pointers by reference and may replace them, so the server's
        // operation is remembered here for the identity check below.
        const Op serverBefore = server;
        // Both arguments change their meaning in the call: local enters as the pending operation
        // and leaves as the one to perform, server enters as the server's and leaves as the one to
        // keep pending. A pending update against a server delete, for example, leaves local null
        // and server holding a create.
        QXContactCUDOperation::mergeOperationsLocalServer(local, server);
        EXPECT_EQ(local ? std::optional<Kind>(local->kind()) : std::nullopt, c.performed);
        EXPECT_EQ(server ? std::optional<Kind>(server->kind()) : std::nullopt, c.kept);
        // When an update is to be performed on the server's word, it must be the very object the
        // server sent, not a copy. The operations here have no attributes, so there is nothing to
        // split off.
        if (local && c.server == Kind::KindUpdate && c.performed == Kind::KindUpdate) {
            EXPECT_EQ(local, serverBefore);
        }
    }
}

// Runs each named setter through the life of one entry: written with aid 5, overwritten with aid
// 9, then cleared. Setters and getters are member pointers of the base class, so the same steps
// serve all the attribute types in the table.
TEST(ContactOperationsEntries, NamedSettersWriteTheirTypeWithTheAidOnlyIntoANewEntry)
{
    using Setter = void (QXContactCUDOperation::*)(const QString&, std::optional<qint64>);
    using Getter = QString (QXContactCUDOperation::*)() const;
    struct Case {
        Setter set;
        Getter get;
        QString type;
    };
    const Case cases[] = {
        {&QXContactCUDOperation::setShowNameWithAid, &QXContactCUDOperation::showName, QStringLiteral("ShowName")},
        {&QXContactCUDOperation::setFirstNameWithAid, &QXContactCUDOperation::firstName, QStringLiteral("FirstName")},
        {&QXContactCUDOperation::setLastNameWithAid, &QXContactCUDOperation::lastName, QStringLiteral("LastName")},
        {&QXContactCUDOperation::setNickNameWithAid, &QXContactCUDOperation::nickName, QStringLiteral("NickName")},
        {&QXContactCUDOperation::setEmailWithAid, &QXContactCUDOperation::email, QStringLiteral("Email")},
        {&QXContactCUDOperation::setMobilePhoneWithAid, &QXContactCUDOperation::mobilePhone, QStringLiteral("MobilePhone")},
        {&QXContactCUDOperation::setHomePhoneWithAid, &QXContactCUDOperation::homePhone, QStringLiteral("HomePhone")},
        {&QXContactCUDOperation::setWwwWithAid, &QXContactCUDOperation::www, QStringLiteral("WwwAddress")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.type));
        QXContactUpdateOperation op;
        (op.*c.set)(QStringLiteral("x"), 5);
        ASSERT_TRUE(op.getAttrForType(c.type));
        // Compares the whole map, so a stray extra key fails the test as well as a wrong value.
        EXPECT_EQ(*op.getAttrForType(c.type),
                  (QVariantMap{{QStringLiteral("type"), c.type}, {QStringLiteral("value"), QStringLiteral("x")},
                               {QStringLiteral("aid"), 5}}));
        EXPECT_EQ((op.*c.get)(), QStringLiteral("x"));
        (op.*c.set)(QStringLiteral("y"), 9); // the entry keeps its aid
        EXPECT_EQ(op.getAttrForType(c.type)->value(QStringLiteral("aid")).toLongLong(), 5);
        EXPECT_EQ((op.*c.get)(), QStringLiteral("y"));
        (op.*c.set)(QString(), 9); // no value: a deletion
        // The entry itself has to stay, because a type without a value key is what marks a
        // deletion; dropping the entry would mean that the attribute is not touched at all.
        EXPECT_FALSE(op.getAttrForType(c.type)->contains(QStringLiteral("value")));
        EXPECT_EQ(op.attributes().size(), 1);

        // On a fresh operation the null value comes first, and then even the aid passed along is
        // not stored: the entry holds its type and nothing else.
        QXContactUpdateOperation deletion;
        (deletion.*c.set)(QString(), 9);
        EXPECT_EQ(*deletion.getAttrForType(c.type), (QVariantMap{{QStringLiteral("type"), c.type}}));
    }
}

TEST(ContactOperationsMerge, APendingUpdateMeetingTheServersUpdateKeepsWhatTheServerDidNotChange)
{
    // An empty optional leaves the value key out altogether, which is how _BaseEmail says that
    // there was no e-mail before the change.
    const auto entry = [](const QString& type, std::optional<QString> value) {
        QVariantMap made{{QStringLiteral("type"), type}};
        if (value)
            made.insert(QStringLiteral("value"), *value);
        return made;
    };
    // Pending: a rename from "Ala", an e-mail where there was none, a favourite flag set.
    auto pending = std::make_shared<QXContactUpdateOperation>();
    pending->setCid(42);
    pending->setAttributes({entry(QStringLiteral("ShowName"), QStringLiteral("Alicja")),
                            entry(QStringLiteral("Email"), QStringLiteral("ala@example.pl")),
                            entry(QStringLiteral("_FlagFavourite"), QStringLiteral("1")),
                            entry(QStringLiteral("_PrevFlagFavourite"), QStringLiteral("0")),
                            entry(QStringLiteral("_BaseShowName"), QStringLiteral("Ala")),
                            entry(QStringLiteral("_BaseEmail"), std::nullopt),
                            entry(QStringLiteral("_Base_FlagFavourite"), QStringLiteral("0"))});
    // The server's full entry: the name as it was, an e-mail of its own, a new phone.
    auto server = std::make_shared<QXContactUpdateOperation>(QJsonDocument::fromJson(R"({"cid": 42, "gids": [],
        "attributes": [{"type": "ShowName", "value": "Ala", "aid": 1}, {"type": "Email", "value": "ala@firma.pl", "aid": 2},
                       {"type": "MobilePhone", "value": "600100200", "aid": 3}]})").object());
    std::shared_ptr<QXContactCUDOperation> local = pending;
    std::shared_ptr<QXContactCUDOperation> remote = server;
    QXContactCUDOperation::mergeOperationsLocalServer(local, remote);

    ASSERT_TRUE(local);
    ASSERT_TRUE(remote);
    EXPECT_FALSE(local->getAttrForType(QStringLiteral("ShowName"))) << "the pending name stays shown";
    EXPECT_FALSE(local->getAttrForType(QStringLiteral("_FlagFavourite")));
    EXPECT_EQ(local->email(), QStringLiteral("ala@firma.pl")) << "the server changed the e-mail: it wins";
    EXPECT_EQ(local->mobilePhone(), QStringLiteral("600100200"));
    EXPECT_EQ(remote->kind(), QXContactCUDOperation::KindUpdate);
    EXPECT_EQ(remote->showName(), QStringLiteral("Alicja"));
    EXPECT_TRUE(remote->flagFavourite());
    EXPECT_FALSE(remote->getAttrForType(QStringLiteral("Email")));
    // The base goes together with the change it belongs to; left behind, it would describe an
    // e-mail change that is no longer pending.
    EXPECT_FALSE(remote->getAttrForType(QStringLiteral("_BaseEmail")));
    // Only the name and the favourite group remain to be sent. The name is given by type, since
    // the pending entry had no aid and the server's aid 1 is not carried over to it. The _Base and
    // _Prev entries stay out.
    EXPECT_EQ(remote->proxyForJsonCreateUpdate(),
              json(R"({"attributes":[{"type":"ShowName","value":"Alicja"}],"gids":[3],"cid":42})"));

    // When the server changed every pending attribute, nothing stays pending.
    std::shared_ptr<QXContactCUDOperation> again = std::make_shared<QXContactUpdateOperation>();
    again->setAttributes({entry(QStringLiteral("ShowName"), QStringLiteral("Alicja")),
                          entry(QStringLiteral("_BaseShowName"), QStringLiteral("Ala"))});
    // Here the server's "Ola" differs from the base "Ala", so the only pending change loses.
    std::shared_ptr<QXContactCUDOperation> renamed = std::make_shared<QXContactUpdateOperation>(
        QJsonDocument::fromJson(R"({"cid": 42, "attributes": [{"type": "ShowName", "value": "Ola"}]})").object());
    QXContactCUDOperation::mergeOperationsLocalServer(again, renamed);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->showName(), QStringLiteral("Ola"));
    // Null rather than an update without entries, so a caller can tell from the pointer alone that
    // nothing is left to send.
    EXPECT_FALSE(renamed);
}

// Follows the name from "Ala" to "Alicja" to "Ala K." in two updates. The combined base must be
// "Ala", the last value from before both: with "Alicja" as the base, a server still holding "Ala"
// would look as if it had changed the name, and the merge would throw the pending one away.
TEST(ContactOperationsCombine, TwoUpdatesKeepTheValueTheFirstOneStartedFrom)
{
    auto earlier = std::make_shared<QXContactUpdateOperation>();
    earlier->setAttributes({{{QStringLiteral("type"), QStringLiteral("ShowName")}, {QStringLiteral("value"), QStringLiteral("Alicja")}},
                            {{QStringLiteral("type"), QStringLiteral("_BaseShowName")}, {QStringLiteral("value"), QStringLiteral("Ala")}}});
    auto later = std::make_shared<QXContactUpdateOperation>();
    later->setAttributes({{{QStringLiteral("type"), QStringLiteral("ShowName")}, {QStringLiteral("value"), QStringLiteral("Ala K.")}},
                          {{QStringLiteral("type"), QStringLiteral("_BaseShowName")}, {QStringLiteral("value"), QStringLiteral("Alicja")}}});
    const auto combined = earlier->operationByCombineWith(later);
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->showName(), QStringLiteral("Ala K."));
    EXPECT_EQ(combined->getAttrForType(QStringLiteral("_BaseShowName"))->value(QStringLiteral("value")).toString(),
              QStringLiteral("Ala"));
}

// An entry with an aid is sent as aid and value, one without as type and value. Flags travel as
// group numbers instead: here blocked gives 1 and bot gives 4, while favourite, set to false,
// leaves 3 out.
TEST(ContactOperationsJson, CreateUpdateEntriesNameNewAttributesByTypeAndKnownOnesByAid)
{
    QXContactUpdateOperation update;
    update.setCid(42);
    update.setShowNameWithAid(QStringLiteral("Ala"), 7);
    update.setEmail(QStringLiteral("ala@example.pl"));
    update.setWww(QStringLiteral(""));          // an empty text is never sent
    update.setHomePhoneWithAid(QString(), 9);   // a deletion (its aid left out with the value)
    update.setPrevFlagBlocked(false);           // local
    update.setFlagBlocked(true);
    update.setFlagFavourite(false);
    update.setFlagBot(true);
    EXPECT_EQ(update.proxyForJsonCreateUpdate(),
              json(R"({"attributes":[{"aid":7,"value":"Ala"},{"type":"Email","value":"ala@example.pl"}],
                       "gids":[1,4],"cid":42})"));
    // One update can need both kinds of entry, so the two questions are independent and both
    // answer yes here.
    EXPECT_TRUE(update.isCreateUpdate());
    EXPECT_TRUE(update.isDelete());
    // The list of aids is empty because the HomePhone deletion was stored without its 9.
    EXPECT_EQ(update.proxyForJsonDelete(), json(R"({"aids":[],"gids":[1,4],"cid":42})"));

    QXContactCreateOperation create;
    create.setShowName(QStringLiteral("Nowy"));
    // With no cid set, the key is left out altogether instead of being sent as zero or null.
    EXPECT_EQ(create.proxyForJsonCreateUpdate(), json(R"({"attributes":[{"type":"ShowName","value":"Nowy"}],"gids":[]})"));
}

// A delete operation built from a contact collects the aids its attribute records carry. A contact
// without a cid is unknown to the server, so its operation has no entries and nothing to ask for.
TEST_F(ContactsTest, DeleteEntriesListTheServersAidsAndNothingForAnUnconfirmedContact)
{
    const auto known = addLocalContact(500, QStringLiteral("Ala"), 42);
    known->attributeModelForType(kQXContactAttributeTypeShowName)->setAid(7);
    known->attributeModelForType(kQXContactAttributeTypeQXNumber)->setAid(8);
    // The flag is given no aid, so it must not add a third number to the list.
    known->setFlagFavourite(true);
    QXContactDeleteOperation removal(*known);
    EXPECT_TRUE(removal.isDelete());
    const QJsonObject proxy = removal.proxyForJsonDelete();
    QList<qint64> aids;
    for (const QJsonValue& aid : proxy.value(QStringLiteral("aids")).toArray())
        aids << aid.toInteger();
    // Sorted because the order in which the attributes are listed is not part of what is checked.
    std::sort(aids.begin(), aids.end());
    EXPECT_EQ(aids, (QList<qint64>{7, 8}));
    EXPECT_EQ(proxy.value(QStringLiteral("cid")).toInteger(), 42);

    const auto unconfirmed = addLocalContact(600, QStringLiteral("Bez cid"));
    QXContactDeleteOperation nothing(*unconfirmed);
    EXPECT_TRUE(nothing.attributes().isEmpty());
    EXPECT_EQ(nothing.proxyForJsonDelete(), json(R"({"aids":[],"gids":[]})"));
}

// Setting the bot flag also writes its _Prev entry, with no separate call. An unset flag reads as
// false, so the first call stores "0"; the second stores "1", the value held just before it, not
// the one from the start.
TEST(ContactOperationsEntries, TheBotFlagRemembersTheValueItReplaces)
{
    QXContactUpdateOperation update;
    update.setFlagBot(true);
    EXPECT_EQ(update.getAttrForType(kQXContactAttributeTypePrevFlagBot)->value(QStringLiteral("value")), QStringLiteral("0"));
    update.setFlagBot(false);
    EXPECT_EQ(update.getAttrForType(kQXContactAttributeTypePrevFlagBot)->value(QStringLiteral("value")), QStringLiteral("1"));
    EXPECT_TRUE(update.prevFlagBot());
    EXPECT_FALSE(update.flagBot());
}

// Reads a server entry with one good attribute and several malformed ones, which must be skipped
// without spoiling the rest.
TEST(ContactOperationsEntries, AServerEntryBecomesEntriesAndGroupFlags)
{
    QXContactUpdateOperation update(json(R"({"cid":42,"attributes":[
        {"type":"ShowName","value":"Ala","aid":7},
        {"type":"Email","value":null,"aid":8},
        {"type":"WwwAddress","aid":9},
        {"type":"MobilePhone","value":12},
        "garbage"],"gids":[3, "x", 1.5]})"));
    EXPECT_EQ(update.cid(), 42);
    EXPECT_EQ(update.showName(), QStringLiteral("Ala"));
    // Nothing without a text value is an entry, so the import deletes nothing on a null.
    EXPECT_FALSE(update.getAttrForType(kQXContactAttributeTypeEmail));
    EXPECT_FALSE(update.getAttrForType(kQXContactAttributeTypeWwwAddress));
    EXPECT_FALSE(update.getAttrForType(kQXContactAttributeTypeMobilePhone));
    // The 1.5 in gids must not be cut down to group 1, which would block the contact; only the
    // whole number 3 counts.
    EXPECT_FALSE(update.flagBlocked());
    EXPECT_TRUE(update.flagFavourite());
    EXPECT_FALSE(update.flagBot());
    // ShowName is one of the four. The rejected attributes are checked as absent above, so the
    // other three come from the groups.
    EXPECT_EQ(update.attributes().size(), 4);
}

// Stores an update as a record, rebuilds an operation from it, then reports the sent parts one
// after another and checks what the record still holds. Each later check builds a new operation,
// since the one in again dates from before the reports.
TEST_F(ContactsTest, PendingRecordsKeepTheOperationAndLoseWhatWasSent)
{
    const auto contact = addLocalContact(500, QStringLiteral("Ala"), 42);
    auto update = std::make_shared<QXContactUpdateOperation>(*contact);
    update->setShowNameWithAid(QStringLiteral("Alicja"), 7);
    update->setEmailWithAid(QString(), 8);
    update->setPrevFlagBlocked(false);
    update->setFlagBlocked(true);
    update->setPrevFlagFavourite(false);
    update->setFlagFavourite(true);
    const auto record = QXContactCUDOperationDataModel::insertForOperationInContactsManagerDataModel(*update, *list());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind(), QXContactCUDOperation::KindUpdate);
    EXPECT_EQ(record->contact(), contact);
    // Numbering starts at 0 in an empty list, so 0 is a valid identifier and not a sign of a
    // missing one.
    EXPECT_EQ(record->identifier(), 0);

    const auto again = record->createOperation();
    EXPECT_EQ(again->kind(), QXContactCUDOperation::KindUpdate);
    EXPECT_EQ(again->contactModelID(), contact->objectID());
    EXPECT_EQ(again->cid(), 42);
    EXPECT_EQ(again->showName(), QStringLiteral("Alicja"));
    EXPECT_EQ(again->getAttrForType(kQXContactAttributeTypeShowName)->value(QStringLiteral("aid")).toLongLong(), 7);
    // The deletion must survive storage as an entry without a value; if it came back with an empty
    // text or not at all, the e-mail would never be removed.
    EXPECT_FALSE(again->getAttrForType(kQXContactAttributeTypeEmail)->contains(QStringLiteral("value")));
    EXPECT_EQ(again->attributes().size(), update->attributes().size());

    record->didCreateUpdateAttrByGroups({1, 3, 4});
    // The favourite flag stays although its group 3 was in the report.
    EXPECT_TRUE(again->flagBlocked() && record->createOperation()->flagFavourite());
    // Reporting group 1 takes away the blocked flag together with its _Prev partner and leaves the
    // other flags alone.
    record->didCreateUpdateAttrByGroups({1});
    EXPECT_FALSE(record->createOperation()->getAttrForType(kQXContactAttributeTypeFlagBlocked));
    EXPECT_FALSE(record->createOperation()->getAttrForType(kQXContactAttributeTypePrevFlagBlocked));
    EXPECT_TRUE(record->createOperation()->getAttrForType(kQXContactAttributeTypeFlagFavourite));

    record->didCreateUpdate();
    // Sent values and sent deletions are confirmed separately: the e-mail deletion outlasts
    // didCreateUpdate and keeps the record unfinished until didDelete.
    EXPECT_TRUE(record->createOperation()->getAttrForType(kQXContactAttributeTypeEmail));
    EXPECT_FALSE(record->isFinished());
    record->didDelete();
    EXPECT_TRUE(record->isFinished()); // only the local favourite pair is left
}

// The next identifier cannot be the number of records. By that rule the first two would get 0 and
// 1, and after one removal the third would get 1 again, leaving its order against the second
// undecided.
TEST_F(ContactsTest, ARecordInsertedAfterAnotherWasRemovedStillComesLast)
{
    const auto contact = addLocalContact(500, QStringLiteral("Ala"), 42);
    auto update = std::make_shared<QXContactUpdateOperation>(*contact);
    update->setShowName(QStringLiteral("Alicja"));
    const auto first = QXContactCUDOperationDataModel::insertForOperationInContactsManagerDataModel(*update, *list());
    const auto second = QXContactCUDOperationDataModel::insertForOperationInContactsManagerDataModel(*update, *list());
    manager()->managedObjectContext()->deleteObject(first);
    const QXContactDeleteOperation removal(*contact);
    const auto third = QXContactCUDOperationDataModel::insertForOperationInContactsManagerDataModel(removal, *list());
    EXPECT_GT(third->identifier(), second->identifier());
    const auto ordered = list()->cudOperationsInOrder();
    // Stops the test on a wrong size, because back() on an empty list is undefined.
    ASSERT_EQ(ordered.size(), 2u);
    // The deletion is the only one of its kind here, so its kind is enough to show that it comes
    // last.
    EXPECT_EQ(ordered.back()->kind(), QXContactCUDOperation::KindDelete);
}

} // namespace
} // namespace contacts_test
