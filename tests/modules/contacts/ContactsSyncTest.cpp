/*
 * Drives the contacts manager against a loopback contact-list service and, after each exchange,
 * compares what the manager shows, what its store holds and what the service holds. A typical test
 * seeds the service, imports, changes one side or both, perhaps with a fault or a fixed answer set
 * beforehand, and then checks names, pending changes, list version and the requests recorded.
 * Local changes usually go through perform, which settles before it returns, so the checks after
 * it see a finished exchange. Request checks note the recorded count before a step and look at
 * what came later. Tests of timed retries install a manual clock at their start and advance it
 * themselves.
 */
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/contacts/QXContactAttributeType.h"
#include "modules/contacts/QXContactorModel.h"

#include "platform/foundation/Clock.h"
#include "platform/store/FetchRequest.h"
#include "tests/support/FileSizeLimit.h"

#include <map>
#include <set>

namespace contacts_test {
namespace {

using Fault = peer::ContactListService::Fault;

// The contacts manager against the loopback contact-list service: imports, exports, merges
// and their failures.
class ContactsSyncTest : public ContactsTest {
protected:
    // Writes straight to the service, past the manager, which learns of the contact at its next
    // import. Returns the cid the service gave it, for use in later server-side edits.
    qint64 serverAdd(const QString& number, const QString& name, const QSet<qint64>& gids = {})
    {
        return service.addContact(kOwnNumber, {{QStringLiteral("QXNumber"), number}, {QStringLiteral("ShowName"), name}}, gids);
    }
    // Gives a null string when the server has no contact with this number, so a comparison with a
    // real name fails instead of reading an empty result.
    QString serverName(const QString& number)
    {
        const auto contact = service.contactWithQXNumber(kOwnNumber, number);
        return contact ? contact->valueOf(QStringLiteral("ShowName")) : QString();
    }
    // The result says whether the manager accepted the change, not whether the server took it:
    // with a dropped connection it is still true and the change stays pending. Settling is checked
    // here with a non-fatal expectation, so the caller still gets the result.
    bool perform(const std::shared_ptr<QXContactCUDOperation>& operation)
    {
        const bool accepted = manager()->performCUDOperation(operation);
        EXPECT_TRUE(settle());
        return accepted;
    }
    // Finds the contact by its shown name, so that name has to be unique in the list at the time.
    // The present aid goes along with the new name, which ties the update to the attribute the
    // server already knows.
    bool rename(const QString& from, const QString& to)
    {
        const auto contact = contactNamed(from);
        // False here lets the caller's ASSERT_TRUE stop the test when the name is not in the list.
        if (!contact)
            return false;
        auto update = std::make_shared<QXContactUpdateOperation>(*contact);
        update->setShowNameWithAid(to, contact->showNameAid());
        return perform(update);
    }
    // The number must be decimal digits: toULongLong gives 0 for any other text.
    bool create(const QString& number, const QString& name)
    {
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(number.toULongLong());
        create->setShowName(name);
        return perform(create);
    }
    // Counts contact entities with a fetch instead of taking the size of contacts(), so a leftover
    // or doubled entity can be noticed even if the shown list looks right.
    qint64 storedContactCount()
    {
        return manager()->managedObjectContext()->countForFetchRequest(store::FetchRequest(QXContactorModel::kContactEntity)).value;
    }
    // The argument is a request count taken earlier: with 3 requests recorded by then, mid(3)
    // starts at the fourth.
    QList<peer::WebRequest> requestsSince(qsizetype from) { return service.requests().mid(from); }
    // The profile's context and its contacts manager made again on the same stores.
    void restartContext()
    {
        // A weak pointer, so that this check does not itself keep the old manager alive.
        const std::weak_ptr<QXContactsManagerImpl> before = manager();
        listHolder.reset();
        context.reset();
        qxtest::drainEvents();
        // Being fatal, this returns before openContext, so a new manager is not opened on stores
        // the old one may still use. It leaves this helper only; a caller that must stop too wraps
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(before.expired()) << "the old manager is gone with its context";
        openContext();
    }
    // Reduces each request to its method and first path part. The path starts with a slash, so
    // section 0 is empty and section 1 is the wanted part: a POST to /contactList/user,12345
    // becomes "POST contactList".
    static QStringList summary(const QList<peer::WebRequest>& requests)
    {
        QStringList out;
        for (const auto& request : requests)
            out << request.method + QLatin1Char(' ') + request.path().section(QLatin1Char('/'), 1, 1);
        return out;
    }
};

// Covers both ways a flag arrives: favourite comes from membership in group 3, friend from the
// FlagFriend attribute.
TEST_F(ContactsSyncTest, AFirstSyncMakesTheListAndImportsTheWholeOfIt)
{
    const qint64 ala = serverAdd(QStringLiteral("500"), QStringLiteral("Ala"), {3});
    service.setAttribute(kOwnNumber, ala, QStringLiteral("FlagFriend"), QStringLiteral("1"));
    serverAdd(QStringLiteral("600"), QStringLiteral("Jan"));

    EXPECT_TRUE(manager()->contacts().empty());
    EXPECT_FALSE(manager()->isDataReady()); // a new, empty list is not complete
    ASSERT_TRUE(importAndSettle());
    EXPECT_TRUE(manager()->isDataReady());
    // Version 0 asks for the whole list; later imports name the version already held.
    EXPECT_EQ(service.requests().first().query().queryItemValue(QStringLiteral("changedFromVersion")), QStringLiteral("0"));
    EXPECT_EQ(showNames(manager()->contacts()), (QStringList{QStringLiteral("Ala"), QStringLiteral("Jan")}));
    const auto contact = contactNamed(QStringLiteral("Ala"));
    EXPECT_EQ(contact->cid(), ala);
    EXPECT_EQ(contact->uin(), 500);
    EXPECT_TRUE(contact->flagFavourite());
    EXPECT_TRUE(contact->flagFriend());
    EXPECT_FALSE(contact->flagBlocked());
    // The aid must be the server's own, because rename sends it back with the next change of the
    // name.
    EXPECT_EQ(contact->showNameAid(), service.contact(kOwnNumber, ala)->aidOf(QStringLiteral("ShowName")));
    EXPECT_EQ(manager()->listVersion(), service.version(kOwnNumber));
    EXPECT_EQ(pendingCount(), 0u);
}

// Every contact of a large first import keeps its own attributes, aids and group flags (the
// import shares entries between contacts and frees its work as it goes), in the store too: a
// restart on the same stores reads every one of them back.
TEST_F(ContactsSyncTest, AFirstImportOfManyContactsIsReadBackWholeAfterARestart)
{
    // The five groupings repeat every 5 contacts and the special names every 4, so a pairing
    // recurs every 20 contacts and the 60 contacts meet each pairing three times. Entries mixed up
    // between neighbours therefore show as wrong flags or names.
    const QList<QSet<qint64>> groupings = {{},
                                           {kQXContactGroupBlocked},
                                           {kQXContactGroupFavourites},
                                           {kQXContactGroupBots},
                                           {kQXContactGroupBlocked, kQXContactGroupFavourites, kQXContactGroupBots}};
    constexpr int kCount = 60;
    // Some names hold what a JSON text must escape, and letters beyond ASCII.
    const auto name = [](int i) {
        return QStringLiteral("Kontakt %1").arg(i) + (i % 4 == 0 ? QStringLiteral(" \"Żółw\" \\ \t\n") : QString());
    };
    std::map<qint64, int> cids; // cid -> the contact's index
    for (int i = 0; i < kCount; ++i) {
        const qint64 cid = service.addContact(kOwnNumber,
                                              {{QStringLiteral("QXNumber"), QString::number(7000 + i)},
                                               {QStringLiteral("ShowName"), name(i)},
                                               {QStringLiteral("MobilePhone"), QStringLiteral("600%1").arg(i)}},
                                              groupings[i % groupings.size()]);
        cids[cid] = i;
    }
    ASSERT_TRUE(importAndSettle());
    // From here the values come from the stores, since the manager that did the import is gone.
    restartContext();

    const auto contacts = manager()->contacts();
    ASSERT_EQ(contacts.size(), std::size_t(kCount));
    EXPECT_EQ(storedContactCount(), kCount);
    // Collects the indexes met. Together with the size check above, a full set proves that each
    // contact came back exactly once, so a doubled one cannot hide a missing one.
    std::set<int> seen;
    for (const auto& contact : contacts) {
        // Checked fatally because the cid is dereferenced and looked up with at() right below.
        ASSERT_TRUE(contact->cid() && cids.count(*contact->cid()));
        const int i = cids.at(*contact->cid());
        const QSet<qint64>& groups = groupings[i % groupings.size()];
        const auto server = service.contact(kOwnNumber, *contact->cid());
        SCOPED_TRACE(i);
        seen.insert(i);
        EXPECT_EQ(contact->uin(), 7000 + i);
        EXPECT_EQ(contact->showName(), name(i));
        EXPECT_EQ(contact->mobilePhone(), QStringLiteral("600%1").arg(i));
        EXPECT_EQ(contact->showNameAid(), server->aidOf(QStringLiteral("ShowName")));
        EXPECT_EQ(contact->mobilePhoneAid(), server->aidOf(QStringLiteral("MobilePhone")));
        EXPECT_EQ(contact->flagBlocked(), groups.contains(kQXContactGroupBlocked));
        EXPECT_EQ(contact->flagFavourite(), groups.contains(kQXContactGroupFavourites));
        EXPECT_EQ(contact->flagBot(), groups.contains(kQXContactGroupBots));
        // A contact read back from the store must refer to the list now open, not just carry the
        // right values.
        EXPECT_EQ(contact->contactsManager(), list());
    }
    EXPECT_EQ(seen.size(), std::size_t(kCount));
    EXPECT_EQ(pendingCount(), 0u);
}

// Takes an update, a create and a delete through in turn, with the server reachable, and checks
// after each that both sides agree.
TEST_F(ContactsSyncTest, LocalChangesGoOutAndTheServersIdsComeBack)
{
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    ASSERT_TRUE(importAndSettle());

    ASSERT_TRUE(rename(QStringLiteral("Ala"), QStringLiteral("Alicja")));
    EXPECT_EQ(serverName(QStringLiteral("500")), QStringLiteral("Alicja"));

    ASSERT_TRUE(create(QStringLiteral("700"), QStringLiteral("Ola")));
    const auto ola = contactNamed(QStringLiteral("Ola"));
    const auto onServer = service.contactWithQXNumber(kOwnNumber, QStringLiteral("700"));
    ASSERT_TRUE(onServer);
    // A contact made here has no cid until the server answers; the answer supplies the cid and the
    // aids, and later changes depend on them.
    EXPECT_EQ(ola->cid(), onServer->cid);
    EXPECT_EQ(ola->showNameAid(), onServer->aidOf(QStringLiteral("ShowName")));
    // Exactly one call, for the new number: neither the import nor the rename of 500 led to one.
    EXPECT_EQ(services->callsStartingWith(QStringLiteral("resetListening")), QStringList{QStringLiteral("resetListening 700")});

    ASSERT_TRUE(perform(std::make_shared<QXContactDeleteOperation>(*contactNamed(QStringLiteral("Alicja")))));
    EXPECT_FALSE(service.contactWithQXNumber(kOwnNumber, QStringLiteral("500")));
    EXPECT_EQ(showNames(manager()->contacts()), QStringList{QStringLiteral("Ola")});
    EXPECT_EQ(storedContactCount(), 1);
    EXPECT_EQ(pendingCount(), 0u);
    // The test asks for no import after the local changes, yet the version has kept up with the
    // server. Were it left behind, the next export would be answered as stale and cost an extra
    // import.
    EXPECT_EQ(manager()->listVersion(), service.version(kOwnNumber));
}

// The import has to be still running when the change is offered, so nothing may settle between the
// two calls. That is why performCUDOperation is called directly here and not through perform,
// which settles.
TEST_F(ContactsSyncTest, ALocalChangeWhileAnImportRunsIsRefused)
{
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    manager()->importContactList();
    ASSERT_TRUE(manager()->importInProgress());
    auto create = std::make_shared<QXContactCreateOperation>();
    create->setQxNumber(700);
    EXPECT_FALSE(manager()->performCUDOperation(create));
    // A refused change leaves nothing behind to be sent once the import is done.
    EXPECT_EQ(pendingCount(), 0u);
    ASSERT_TRUE(settle());
    EXPECT_EQ(showNames(manager()->contacts()), QStringList{QStringLiteral("Ala")});
}

// Each of these three failures counts as passing: the edit stays shown and pending, and goes out
// after the next import.
TEST_F(ContactsSyncTest, APendingEditSurvivesTransientFailuresAndAnImport)
{
    for (const Fault fault : {Fault::ServerErrorHtml, Fault::Unauthorized, Fault::DropConnection}) {
        SCOPED_TRACE(int(fault));
        // The fault's value makes the numbers differ from round to round: a value of 2 would give
        // 52 and 62.
        const QString ala = QStringLiteral("5%1").arg(int(fault));
        const QString jan = QStringLiteral("6%1").arg(int(fault));
        serverAdd(ala, QStringLiteral("Ala"));
        const qint64 janCid = serverAdd(jan, QStringLiteral("Jan"));
        ASSERT_TRUE(importAndSettle());

        // The fault is used up by the rename's export, so the import further down goes through
        // without clearing it.
        service.setFault(fault);
        ASSERT_TRUE(rename(QStringLiteral("Ala"), QStringLiteral("Alicja")));
        EXPECT_EQ(pendingCount(), 1u);
        EXPECT_TRUE(manager()->isDataReady());
        EXPECT_EQ(serverName(ala), QStringLiteral("Ala"));
        EXPECT_EQ(contactNamed(QStringLiteral("Alicja"))->uinString(), ala);

        // Another device renames Jan; the import brings that in and the edit goes out after it.
        service.setAttribute(kOwnNumber, janCid, QStringLiteral("ShowName"), QStringLiteral("Janek"));
        // The import must not put the server's old "Ala" over the pending "Alicja", although it
        // does take in the server's new name for the other contact.
        ASSERT_TRUE(importAndSettle());
        EXPECT_EQ(showNames(manager()->contacts()), (QStringList{QStringLiteral("Alicja"), QStringLiteral("Janek")}));
        EXPECT_EQ(serverName(ala), QStringLiteral("Alicja"));
        EXPECT_EQ(pendingCount(), 0u);

        // Empties both sides for the next round, whose checks expect exactly two contacts and look
        // one up by the name "Ala".
        for (const auto& contact : manager()->contacts())
            manager()->performCUDOperation(std::make_shared<QXContactDeleteOperation>(*contact));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(service.contacts(kOwnNumber).empty());
    }
}

// The first create fails and waits; the second one's export carries both. Each contact is then
// checked against the server's entry with its own number, so ids handed out in the wrong order
// would show as Ola holding Ewa's cid.
TEST_F(ContactsSyncTest, TwoOfflineEditsGoOutInOneRequestWithTheirIdsInOrder)
{
    service.setFault(Fault::DropConnection);
    ASSERT_TRUE(create(QStringLiteral("700"), QStringLiteral("Ola")));
    EXPECT_EQ(pendingCount(), 1u);
    const qsizetype before = service.requests().size();
    ASSERT_TRUE(create(QStringLiteral("800"), QStringLiteral("Ewa")));

    const auto sent = requestsSince(before);
    ASSERT_EQ(summary(sent), QStringList{QStringLiteral("POST contactList")});
    const QJsonArray contacts = QJsonDocument::fromJson(sent.first().body).object().value(QStringLiteral("contacts")).toArray();
    ASSERT_EQ(contacts.size(), 2);
    // The two attributes are the number and the shown name, the two that create sets.
    EXPECT_EQ(contacts[0].toObject().value(QStringLiteral("attributes")).toArray().size(), 2);
    for (const auto& [number, name] : {std::pair{QStringLiteral("700"), QStringLiteral("Ola")},
                                       std::pair{QStringLiteral("800"), QStringLiteral("Ewa")}}) {
        const auto onServer = service.contactWithQXNumber(kOwnNumber, number);
        ASSERT_TRUE(onServer);
        EXPECT_EQ(onServer->valueOf(QStringLiteral("ShowName")), name);
        const auto local = contactNamed(name);
        EXPECT_EQ(local->cid(), onServer->cid);
        EXPECT_EQ(local->attributeModelForType(kQXContactAttributeTypeQXNumber)->aid(), onServer->aidOf(QStringLiteral("QXNumber")));
    }
    EXPECT_EQ(pendingCount(), 0u);
}

// Ids can be given out only when the answer fits the contacts sent. On a mismatch neither contact
// takes a cid, not even one the answer might cover, and both stay pending.
TEST_F(ContactsSyncTest, AnAnswerThatDoesNotMatchTheContactsSentIsTakenForNone)
{
    service.setFault(Fault::DropConnection);
    ASSERT_TRUE(create(QStringLiteral("700"), QStringLiteral("Ola")));
    // Ola is still waiting from the dropped connection, so this export holds two contacts when the
    // short answer comes.
    service.setFault(Fault::ShortAnswer);
    ASSERT_TRUE(create(QStringLiteral("800"), QStringLiteral("Ewa")));
    EXPECT_FALSE(contactNamed(QStringLiteral("Ola"))->cid().has_value());
    EXPECT_FALSE(contactNamed(QStringLiteral("Ewa"))->cid().has_value());
    EXPECT_EQ(pendingCount(), 2u);
    EXPECT_TRUE(manager()->isDataReady());
}

TEST_F(ContactsSyncTest, AFailedImportIsTriedAgainEvery15Seconds)
{
    // Installed before the first import, so the retry is timed by this clock and not by real time.
    fnd::ScopedManualClock clock;
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    // A count of 1000 outlasts the attempts made below, so no retry succeeds until the fault is
    // cleared.
    service.setFault(Fault::DropConnection, 1000);
    const auto imports = [this] { return service.requestsOfMethod(QStringLiteral("GET")).size(); };
    // True although the import failed: the result tells that things came to rest, not that the
    // list was read.
    ASSERT_TRUE(importAndSettle());
    // The import above was attempt 1. Each round brackets the interval: nothing new at 14.9
    // seconds, something by 14.9 + 0.2 = 15.1. The second check uses GT, so one attempt may make
    // more than one request.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        const qsizetype sent = imports();
        ASSERT_GE(sent, 1);
        clock->advance(fnd::seconds(14.9));
        ASSERT_TRUE(settle());
        EXPECT_EQ(imports(), sent) << "attempt " << attempt;
        clock->advance(fnd::seconds(0.2));
        ASSERT_TRUE(settle());
        EXPECT_GT(imports(), sent) << "attempt " << attempt;
    }
    EXPECT_TRUE(manager()->contacts().empty());

    service.setFault(Fault::None, 0);
    clock->advance(fnd::seconds(15.1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(showNames(manager()->contacts()), QStringList{QStringLiteral("Ala")});
    // Done: nothing more is tried.
    const qsizetype done = imports();
    // Thirty seconds covers two retry intervals, so a retry still armed after the success would be
    // seen.
    clock->advance(fnd::seconds(30));
    ASSERT_TRUE(settle());
    EXPECT_EQ(imports(), done);
}

// An import whose list cannot be written on a full disk is not left to a retry of its scratch
// context, which goes with the import: the import itself is tried again, and once there is room
// the list holds what the server has, there after a restart too.
TEST_F(ContactsSyncTest, AnImportOnAFullDiskIsTriedAgainAndKeptOnceThereIsRoom)
{
    fnd::ScopedManualClock clock;
    // Imports the still empty list while there is room, so that the full disk meets the later
    // import and not the making of the list.
    ASSERT_TRUE(importAndSettle());
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    {
        // The limit lasts for this block. It has to be lifted before the clock moves, or the retry
        // would fail to write as well.
        qxtest::FileSizeLimit full(0);
        ASSERT_TRUE(importAndSettle());
        EXPECT_TRUE(manager()->contacts().empty()) << "nothing shown that is not kept";
    }
    // Just past the manager's own interval, taken from its constant so the test follows a change
    // of it.
    clock->advance(fnd::seconds(QXContactsManagerImpl::kImportRetryInterval + 0.1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(showNames(manager()->contacts()), QStringList{QStringLiteral("Ala")});
    // Version and contacts have to move together: had the failed import kept the new version, a
    // later import would ask for changes after it and miss Ala.
    EXPECT_EQ(manager()->listVersion(), service.version(kOwnNumber));
    ASSERT_NO_FATAL_FAILURE(restartContext());
    EXPECT_EQ(showNames(manager()->contacts()), QStringList{QStringLiteral("Ala")});
}

// An import under way when the session ends is not tried again in the ended session; the next
// session's import reads the list.
TEST_F(ContactsSyncTest, AnImportCutByTheSessionsEndIsNotTriedAgainUntilTheNextSession)
{
    fnd::ScopedManualClock clock;
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    const auto imports = [this] { return service.requestsOfMethod(QStringLiteral("GET")).size(); };
    // Not settled here, so the import is still under way when the next line ends the session's
    // requests.
    manager()->importContactList();
    context->endSessionRequests();
    ASSERT_TRUE(settle());
    clock->advance(fnd::seconds(30));
    ASSERT_TRUE(settle());
    // Zero, not one: the request was cut before it reached the service, and 30 seconds, twice the
    // retry interval, brought no new one.
    EXPECT_EQ(imports(), 0);
    EXPECT_TRUE(manager()->contacts().empty());

    // The same manager can import again afterwards, so ending the requests does not leave it stuck
    // with an import in progress.
    ASSERT_TRUE(importAndSettle());
    EXPECT_EQ(showNames(manager()->contacts()), QStringList{QStringLiteral("Ala")});
}

TEST_F(ContactsSyncTest, AStaleVersionRebuildsTheListFromTheServer)
{
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    ASSERT_TRUE(importAndSettle());
    const qint64 seen = service.version(kOwnNumber);
    serverAdd(QStringLiteral("600"), QStringLiteral("Jan"));
    // With the history before the present version gone, the server can no longer list the changes
    // since the version the manager holds.
    service.forgetHistoryBefore(kOwnNumber, service.version(kOwnNumber));
    const qsizetype before = service.requests().size();
    ASSERT_TRUE(importAndSettle());
    const auto sent = requestsSince(before);
    // The first request names the held version and is turned down as stale; the second starts from
    // 0 and reads everything.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].query().queryItemValue(QStringLiteral("changedFromVersion")), QString::number(seen));
    EXPECT_EQ(sent[1].query().queryItemValue(QStringLiteral("changedFromVersion")), QStringLiteral("0"));
    EXPECT_EQ(showNames(manager()->contacts()), (QStringList{QStringLiteral("Ala"), QStringLiteral("Jan")}));
    // Two and not three: the rebuilt list must not keep the old Ala beside the one read again.
    EXPECT_EQ(storedContactCount(), 2);
    EXPECT_EQ(manager()->listVersion(), service.version(kOwnNumber));
}

TEST_F(ContactsSyncTest, AStaleVersionOnAnExportMergesTheServersChangesAndSendsTheEditAgain)
{
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    const qint64 jan = serverAdd(QStringLiteral("600"), QStringLiteral("Jan"));
    ASSERT_TRUE(importAndSettle());
    // Moves the server past the version the manager holds, without the manager knowing, so the
    // export that follows is stale.
    service.setAttribute(kOwnNumber, jan, QStringLiteral("ShowName"), QStringLiteral("Janek"));
    const qsizetype before = service.requests().size();
    ASSERT_TRUE(rename(QStringLiteral("Ala"), QStringLiteral("Alicja")));
    // The refused POST, the import that catches up, and the same edit sent once more, all from a
    // single local change.
    EXPECT_EQ(summary(requestsSince(before)),
              (QStringList{QStringLiteral("POST contactList"), QStringLiteral("GET contactList"),
                           QStringLiteral("POST contactList")}));
    EXPECT_EQ(serverName(QStringLiteral("500")), QStringLiteral("Alicja"));
    EXPECT_EQ(showNames(manager()->contacts()), (QStringList{QStringLiteral("Alicja"), QStringLiteral("Janek")}));
    EXPECT_EQ(pendingCount(), 0u);
}

// Each case is one round: import, edit here with the connection dropped, edit on the server,
// import again. The merge goes attribute by attribute, not contact by contact.
TEST_F(ContactsSyncTest, AnOfflineEditMeetingTheServersEditKeepsWhatTheServerDidNotChange)
{
    // The user edits Ala offline; meanwhile another device changes the same contact on the
    // server. The server wins only for the attributes it changed.
    struct Case {
        const char* name;
        bool restart; // the application restarts between the edit and the import
        QList<std::pair<QString, QString>> offline;  // type → value, edited here
        QList<std::pair<QString, QString>> elsewhere; // type → value, edited on the server
        QList<std::pair<QString, QString>> expected;  // type → value, here and on the server after the sync
    };
    const QString showName = QStringLiteral("ShowName");
    const QString mobile = QStringLiteral("MobilePhone");
    const QString email = QStringLiteral("Email");
    const Case cases[] = {
        {"rename here, new phone there", false, {{showName, QStringLiteral("Alicja")}},
         {{mobile, QStringLiteral("600100200")}}, {{showName, QStringLiteral("Alicja")}, {mobile, QStringLiteral("600100200")}}},
        {"the same, with a restart in between", true, {{showName, QStringLiteral("Alicja")}},
         {{mobile, QStringLiteral("600100200")}}, {{showName, QStringLiteral("Alicja")}, {mobile, QStringLiteral("600100200")}}},
        {"the same attribute on both sides", false, {{showName, QStringLiteral("Alicja")}}, {{showName, QStringLiteral("Ola")}},
         {{showName, QStringLiteral("Ola")}}},
        {"two edits here, one of them also there", true,
         {{showName, QStringLiteral("Alicja")}, {email, QStringLiteral("ala@example.pl")}},
         {{email, QStringLiteral("ala@firma.pl")}, {mobile, QStringLiteral("600100200")}},
         {{showName, QStringLiteral("Alicja")}, {email, QStringLiteral("ala@firma.pl")}, {mobile, QStringLiteral("600100200")}}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives 500, 501 and so on, a fresh number for each round.
        const QString number = QStringLiteral("50%1").arg(round++);
        const qint64 cid = serverAdd(number, QStringLiteral("Ala"));
        ASSERT_TRUE(importAndSettle());
        auto contact = contactNamed(QStringLiteral("Ala"));
        ASSERT_TRUE(contact);

        // Makes the export fail, so the edit is still pending when the import meets the server's
        // change.
        service.setFault(Fault::DropConnection);
        auto edit = std::make_shared<QXContactUpdateOperation>(*contact);
        for (const auto& [type, value] : c.offline)
            edit->setAttr({{QStringLiteral("type"), type}, {QStringLiteral("value"), value}});
        ASSERT_TRUE(perform(edit));
        ASSERT_EQ(pendingCount(), 1u);
        if (c.restart) {
            // The test's own hold on a contact of the old list is dropped first, since
            // restartContext insists that the old manager is gone.
            contact.reset();
            restartContext();
            contact = contactNamed(c.offline.front().second);
            ASSERT_TRUE(contact);
            // The pending edit has to be in the store, not just in memory, or the import would
            // simply overwrite it.
            ASSERT_EQ(pendingCount(), 1u);
        }

        for (const auto& [type, value] : c.elsewhere)
            service.setAttribute(kOwnNumber, cid, type, value);
        ASSERT_TRUE(importAndSettle());

        const auto onServer = service.contact(kOwnNumber, cid);
        ASSERT_TRUE(onServer);
        for (const auto& [type, value] : c.expected) {
            // Read from the contact held since before the import, so the merge has to reach that
            // object and not replace it with another.
            EXPECT_EQ(contact->attributeForType(type), value) << qPrintable(type) << " shown";
            EXPECT_EQ(onServer->valueOf(type), value) << qPrintable(type) << " on the server";
        }
        EXPECT_EQ(pendingCount(), 0u);

        // The next import finds both sides agreeing.
        ASSERT_TRUE(importAndSettle());
        for (const auto& [type, value] : c.expected)
            EXPECT_EQ(contact->attributeForType(type), value) << qPrintable(type) << " after another import";

        // Removes the contact so that a later round's lookup by "Alicja" cannot find this one.
        manager()->performCUDOperation(std::make_shared<QXContactDeleteOperation>(*contact));
        ASSERT_TRUE(settle());
    }
}

TEST_F(ContactsSyncTest, AnUnreadableServerEntryLeavesTheContactAsItIs)
{
    const qint64 ala = serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    const qint64 jan = serverAdd(QStringLiteral("600"), QStringLiteral("Jan"));
    ASSERT_TRUE(importAndSettle());
    // Four entries that cannot be used: Ala's without a number, Jan's without attributes, one
    // whose cid is not a number, and an unknown cid with number 0. None may change, remove or add
    // a contact.
    const QByteArray answer = QStringLiteral(R"({"result":{"x-contactlist-version":99,"contacts":[
        {"cid":%1,"attributes":[{"type":"ShowName","value":"Bez numeru","aid":1}],"gids":[]},
        {"cid":%2,"attributes":[],"gids":[]},
        {"cid":"x"},
        {"cid":777,"attributes":[{"type":"QXNumber","value":"0"}],"gids":[]}]}})")
                                  .arg(ala)
                                  .arg(jan)
                                  .toUtf8();
    // This fixed reply stands in for the service's own answer to the list request, so the
    // service's stored contacts play no part in the imports below.
    service.fixture().route(QStringLiteral("GET"), QStringLiteral("/contactList/user,12345"),
                            peer::WebReply::text(200, answer, "application/json"));
    ASSERT_TRUE(importAndSettle());
    EXPECT_EQ(showNames(manager()->contacts()), (QStringList{QStringLiteral("Ala"), QStringLiteral("Jan")}));
    // The answer as a whole was readable, so its version is taken even though each entry was
    // passed over.
    EXPECT_EQ(manager()->listVersion(), 99);

    // An answer without a list changes nothing.
    service.fixture().route(QStringLiteral("GET"), QStringLiteral("/contactList/user,12345"),
                            peer::WebReply::text(200, R"({"result":{"x-contactlist-version":100}})", "application/json"));
    ASSERT_TRUE(importAndSettle());
    EXPECT_EQ(manager()->contacts().size(), 2u);
    // Without a contacts array the version 100 is not taken either; otherwise the changes between
    // 99 and 100 would never be asked for again.
    EXPECT_EQ(manager()->listVersion(), 99);
}

TEST_F(ContactsSyncTest, AContactListedTwiceByTheServerIsTakenOnce)
{
    const qint64 ala = serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    ASSERT_TRUE(importAndSettle());
    // A known contact and a new one, each listed twice with different names.
    const QByteArray answer = QStringLiteral(R"({"result":{"x-contactlist-version":50,"contacts":[
        {"cid":%1,"attributes":[{"type":"QXNumber","value":"500"},{"type":"ShowName","value":"Alicja"}],"gids":[]},
        {"cid":%1,"attributes":[{"type":"QXNumber","value":"500"},{"type":"ShowName","value":"Ala druga"}],"gids":[]},
        {"cid":900,"attributes":[{"type":"QXNumber","value":"700"},{"type":"ShowName","value":"Ola"}]},
        {"cid":900,"attributes":[{"type":"QXNumber","value":"701"},{"type":"ShowName","value":"Ewa"}]}]}})")
                                  .arg(ala)
                                  .toUtf8();
    service.fixture().route(QStringLiteral("GET"), QStringLiteral("/contactList/user,12345"),
                            peer::WebReply::text(200, answer, "application/json"));
    // One arg call fills both places of %1, so the two entries for the known contact carry the
    // same cid.
    ASSERT_TRUE(importAndSettle());
    // The first entry wins in both pairs: Alicja over Ala druga, Ola over Ewa.
    EXPECT_EQ(showNames(manager()->contacts()), (QStringList{QStringLiteral("Alicja"), QStringLiteral("Ola")}));
    EXPECT_EQ(storedContactCount(), 2);
    // The two entries for cid 900 have different numbers, 700 and 701, so it is the cid that marks
    // them as the same contact.
    EXPECT_EQ(manager()->contactWithCid(900).size(), 1u);
    EXPECT_EQ(manager()->listVersion(), 50);

    // The next import of the same answer finds nothing to add.
    ASSERT_TRUE(importAndSettle());
    EXPECT_EQ(storedContactCount(), 2);
    EXPECT_EQ(manager()->contactWithCid(ala).size(), 1u);
}

TEST_F(ContactsSyncTest, AGroupRemovalIsRequestedOnceAndClearedWhenAnswered)
{
    const qint64 ala = serverAdd(QStringLiteral("500"), QStringLiteral("Ala"), {1, 3});
    ASSERT_TRUE(importAndSettle());
    const auto contact = contactNamed(QStringLiteral("Ala"));
    ASSERT_TRUE(contact->flagBlocked());

    // The former and the new value are both given; going from true to false is what makes this a
    // removal from the group. The new name rides along to show that one operation can need two
    // kinds of request.
    auto unblock = std::make_shared<QXContactUpdateOperation>(*contact);
    unblock->setPrevFlagBlocked(true);
    unblock->setFlagBlocked(false);
    unblock->setShowNameWithAid(QStringLiteral("Alicja"), contact->showNameAid());
    const qsizetype before = service.requests().size();
    ASSERT_TRUE(perform(unblock));
    const auto sent = requestsSince(before);
    // The group removal has a request of its own and goes before the contact's attributes.
    ASSERT_EQ(summary(sent), (QStringList{QStringLiteral("DELETE contactGroup"), QStringLiteral("POST contactList")}));
    EXPECT_EQ(sent[0].query().queryItemValue(QStringLiteral("gid")), QStringLiteral("1"));
    EXPECT_EQ(sent[0].query().queryItemValue(QStringLiteral("cid")), QString::number(ala));
    // Only group 1 is left; membership in group 3 must survive the removal.
    EXPECT_EQ(service.contact(kOwnNumber, ala)->gids, (QSet<qint64>{3}));
    EXPECT_EQ(serverName(QStringLiteral("500")), QStringLiteral("Alicja"));
    EXPECT_FALSE(contact->flagBlocked());
    EXPECT_EQ(pendingCount(), 0u);

    // The next change of the contact does not ask for the removal again.
    const qsizetype later = service.requests().size();
    // Had the answered removal stayed marked on the contact, this plain rename would send the
    // DELETE again.
    ASSERT_TRUE(rename(QStringLiteral("Alicja"), QStringLiteral("Ala")));
    EXPECT_EQ(summary(requestsSince(later)), QStringList{QStringLiteral("POST contactList")});
}

// The server never heard of the contact, so the deletion has no cid to name and nothing to ask
// for: both changes vanish without a request.
TEST_F(ContactsSyncTest, ACreateAndADeleteMadeOfflineCancelOut)
{
    service.setFault(Fault::DropConnection);
    ASSERT_TRUE(create(QStringLiteral("700"), QStringLiteral("Ola")));
    const qsizetype before = service.requests().size();
    ASSERT_TRUE(perform(std::make_shared<QXContactDeleteOperation>(*contactNamed(QStringLiteral("Ola")))));
    EXPECT_TRUE(requestsSince(before).isEmpty());
    EXPECT_EQ(pendingCount(), 0u);
    EXPECT_EQ(storedContactCount(), 0);
    EXPECT_TRUE(service.contacts(kOwnNumber).empty());
}

// The contact disappears from the list at once, while its deletion stays pending until the server
// has it.
TEST_F(ContactsSyncTest, AnOfflineDeletionIsNotUndoneByAnImport)
{
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    serverAdd(QStringLiteral("600"), QStringLiteral("Jan"));
    ASSERT_TRUE(importAndSettle());
    service.setFault(Fault::DropConnection);
    ASSERT_TRUE(perform(std::make_shared<QXContactDeleteOperation>(*contactNamed(QStringLiteral("Ala")))));
    EXPECT_EQ(pendingCount(), 1u);
    EXPECT_EQ(showNames(manager()->contacts()), QStringList{QStringLiteral("Jan")});

    const qsizetype before = service.requests().size();
    ASSERT_TRUE(importAndSettle());
    // The import runs first and the deletion follows it; in between, the contact the server still
    // has must not come back into the list.
    EXPECT_EQ(summary(requestsSince(before)), (QStringList{QStringLiteral("GET contactList"), QStringLiteral("DELETE contactList")}));
    EXPECT_EQ(showNames(manager()->contacts()), QStringList{QStringLiteral("Jan")});
    EXPECT_FALSE(service.contactWithQXNumber(kOwnNumber, QStringLiteral("500")));
    EXPECT_EQ(storedContactCount(), 1);
    EXPECT_EQ(pendingCount(), 0u);
}

TEST_F(ContactsSyncTest, ARefusedChangeIsGivenUpWithAnAlert)
{
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    ASSERT_TRUE(importAndSettle());
    // A 403 is a definite answer, unlike the passing failures tested above: the edit is dropped
    // from the pending changes instead of being sent again.
    service.fixture().route(QStringLiteral("POST"), QStringLiteral("/contactList/user,12345"),
                            peer::WebReply::text(403, R"({"error":"refused"})", "application/json"));
    ASSERT_TRUE(rename(QStringLiteral("Ala"), QStringLiteral("Alicja")));
    EXPECT_EQ(pendingCount(), 0u);
    EXPECT_TRUE(manager()->isDataReady());
}

TEST_F(ContactsSyncTest, TheListKeepsItsImportedContactsFollowingTheirLiveData)
{
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    ASSERT_TRUE(importAndSettle());
    // A screen keeps its observation, not the contact: the list keeps the contact.
    int heard = 0;
    // The contact pointer is a temporary that goes at the end of this statement, so from then on
    // the test holds nothing but the observation. If the list did not keep the contact, the change
    // below would go unheard.
    const fnd::Observation observation = contactNamed(QStringLiteral("Ala"))->observe(
        QStringLiteral("statusCode"), {}, [&heard](const fnd::KeyValueChange&) { ++heard; });
    // The status is set on the live data for number 500, not on the contact, and has to reach the
    // contact's observers from there, exactly once.
    manager()->contactExternalsWithUin(500)->setStatusCode(2);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(contactNamed(QStringLiteral("Ala"))->statusCode(), 2);
}

// Unblocking a contact the server knows sends a group removal. This one has no cid yet, so the
// block and unblock must fold into the create.
TEST_F(ContactsSyncTest, ANewContactBlockedAndUnblockedBeforeItWasSentGoesOutAsACreate)
{
    service.setFault(Fault::DropConnection);
    auto create = std::make_shared<QXContactCreateOperation>();
    create->setQxNumber(700);
    create->setShowName(QStringLiteral("Ola"));
    create->setPrevFlagBlocked(false);
    create->setFlagBlocked(true);
    ASSERT_TRUE(perform(create));
    auto unblock = std::make_shared<QXContactUpdateOperation>(*contactNamed(QStringLiteral("Ola")));
    unblock->setPrevFlagBlocked(true);
    unblock->setFlagBlocked(false);
    const qsizetype before = service.requests().size();
    ASSERT_TRUE(perform(unblock));
    // One POST and no DELETE contactGroup; the contact then arrives on the server in no group.
    EXPECT_EQ(summary(requestsSince(before)), QStringList{QStringLiteral("POST contactList")});
    const auto onServer = service.contactWithQXNumber(kOwnNumber, QStringLiteral("700"));
    ASSERT_TRUE(onServer);
    EXPECT_TRUE(onServer->gids.isEmpty());
    EXPECT_EQ(pendingCount(), 0u);
}

TEST_F(ContactsSyncTest, DeletingTheListForgetsItAndItsContacts)
{
    serverAdd(QStringLiteral("500"), QStringLiteral("Ala"));
    ASSERT_TRUE(importAndSettle());
    manager()->deleteDataModel();
    // Looks at the last two calls alone, as earlier steps may have made others. Removal observing
    // is switched off for the deletion and must be switched on again after it.
    EXPECT_EQ(services->calls.mid(services->calls.size() - 2),
              (QStringList{QStringLiteral("disableRemovalObserving"), QStringLiteral("enableRemovalObserving")}));
    EXPECT_EQ(storedContactCount(), 0);
    EXPECT_TRUE(manager()->contacts().empty()); // a new, empty list
    // Back to version 0, from which an import asks for the whole list.
    EXPECT_EQ(manager()->listVersion(), 0);
}

} // namespace
} // namespace contacts_test
