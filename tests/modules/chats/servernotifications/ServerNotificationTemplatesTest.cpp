/*
 * Checks how the notifications controller turns a notification and its template into text and icon
 * addresses, and how it fetches, versions and stores templates and dictionaries. Templates are
 * usually put into the loopback service before start(), which makes the controller load them; a
 * test then adds notifications and waits until they are listed, or asks for a filled-in template
 * directly. Other tests hand the controller a template answer themselves, to check number
 * conversion, the stored property list and the limits of a version. The last ones cover batches
 * that wait for newer templates and dictionaries asked for with a minimum version.
 */
#include "tests/modules/chats/servernotifications/ServerNotificationsTestSupport.h"

#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/QXContactsManagerDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"

#include "tests/support/FileSizeLimit.h"

#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <limits>

namespace servernotifications_test {
namespace {

// Builds a notification for the "greeting" template. The body "raw" differs from every expected
// text, so a notification whose template was not applied would show at once.
QVariantMap invite(const QString& id, const QVariant& uid, const QVariant& nick = QVariant())
{
    QVariantMap args{{QStringLiteral("uid"), uid}};
    // An invalid QVariant leaves the key out altogether, so the cases can tell a missing nickname
    // from one that is there.
    if (nick.isValid())
        args.insert(QStringLiteral("nick"), nick);
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("template"), QStringLiteral("greeting")},
                       {QStringLiteral("body"), QStringLiteral("raw")},
                       {QStringLiteral("args"), args}};
}

TEST_F(ServerNotificationsTest, UserPlaceholdersTakeTheNicknameOrNothingAndIconsComeAtBothSizes)
{
    start();
    // Makes sure the service's templates have been taken before the first notification needs one.
    ASSERT_EQ(controller->templatesVersion(), 1);
    struct Case {
        QVariant uid;
        QVariant nick;
        QString body;
    } cases[] = {
        {999, QStringLiteral("Ola"), QStringLiteral("Ola zaprasza")},  // no contact: the nickname
        {999, QVariant(), QStringLiteral("999 zaprasza")},             // nor a nickname: the number
        {0, QStringLiteral("Ola"), QStringLiteral(" zaprasza")},        // id 0: nothing
    };
    // The counter gives the notification ids "1" to "3"; they have nothing to do with the uid
    // under test.
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString::number(++n);
        controller->addNotification(invite(id, c.uid, c.nick));
        // A notification is listed only some time after it is added, so each case waits for its
        // own id.
        ASSERT_TRUE(qxtest::runUntil([&] { return controller->notificationForId(id) != nullptr; }));
        const auto listed = controller->notificationForId(id);
        EXPECT_EQ(listed->message(), c.body) << n;
        // The template names one picture, and two addresses come of it: the same file name under
        // the 30x30 folder and, for retina, under the 60x60 folder.
        EXPECT_EQ(listed->value(QStringLiteral("iconURL")).toString(), services.iconsBase() + QStringLiteral("/30x30/invite.png"));
        EXPECT_EQ(listed->value(QStringLiteral("retinaIconURL")).toString(),
                  services.iconsBase() + QStringLiteral("/60x60/invite.png"));
        EXPECT_TRUE(listed->icon()) << n;
    }
}

// The profile's contacts manager as well, with contacts added on the device.
class ContactPlaceholderTest : public ServerNotificationsTest {
protected:
    void SetUp() override
    {
        ServerNotificationsTest::SetUp();
        // The current makers are read, changed in one place and written back, which keeps the
        // others as they were. This has to happen before a test first asks the context for its
        // contacts manager.
        QXContextMemberMakers makers = QXContextMutable::memberMakers();
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
        QXContextMutable::setMemberMakers(makers);
    }
    void addContact(qint64 number, const QString& showName)
    {
        // The cast is needed because the data model is reached through the implementation class.
        const auto manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        // A failed ASSERT leaves only this helper, not the calling test; the contact would then be
        // missing and the expected names would not match.
        ASSERT_TRUE(manager);
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(number));
        create->setShowName(showName);
        // The operation is carried out directly on the data model, so the contact is there when
        // the call returns.
        create->performOn(*manager->dataModel());
    }
};

TEST_F(ContactPlaceholderTest, AContactIsNamedByItsShownNameBeforeTheNickname)
{
    // The contact exists before the controller starts, so the very first notification can already
    // find it.
    addContact(4242, QStringLiteral("Alicja Kot"));
    start();
    const struct {
        // The number 4242 and the text "4242" must lead to the same contact. 4243 is one off and
        // has none, so the nickname is used there.
        QVariant uid;
        QVariant nick;
        QString body;
    } cases[] = {
        {4242, QStringLiteral("ala_nick"), QStringLiteral("Alicja Kot zaprasza")},
        {QStringLiteral("4242"), QVariant(), QStringLiteral("Alicja Kot zaprasza")}, // the number as text
        {4243, QStringLiteral("ola_nick"), QStringLiteral("ola_nick zaprasza")},   // not a contact
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("c%1").arg(++n);
        controller->addNotification(invite(id, c.uid, c.nick));
        ASSERT_TRUE(qxtest::runUntil([&] { return controller->notificationForId(id) != nullptr; }));
        EXPECT_EQ(controller->notificationForId(id)->message(), c.body) << n;
    }
}

TEST_F(ServerNotificationsTest, EveryPlaceholderIsFilledAndUnknownTemplatesKeepTheBody)
{
    // One template for several rules: a placeholder used twice, the profile's own name, a field of
    // an unknown type, and an icon the service does not have. It has to be in the service before
    // start() loads the templates.
    services.templates.insert(
        QStringLiteral("twice"),
        peer::NotificationServices::templateWith(
            QStringLiteral("%t.0% i %t.0% od %me.0%, %odd.0%."),
            QJsonObject{{QStringLiteral("t"), QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                          {QStringLiteral("textField"), QStringLiteral("args.word")}}},
                        {QStringLiteral("me"), QJsonObject{{QStringLiteral("type"), QStringLiteral("profileNameTag")}}},
                        {QStringLiteral("odd"), QJsonObject{{QStringLiteral("type"), QStringLiteral("weather")}}}},
            QStringLiteral("missing")));
    start();
    const auto result = controller->stringWithTemplateNotification(
        QStringLiteral("twice"), QVariantMap{{QStringLiteral("args"), QVariantMap{{QStringLiteral("word"), QStringLiteral("a")}}}});
    ASSERT_TRUE(result);
    // Both %t.0% become "a", and the field of the unknown type "weather" becomes an empty text,
    // which leaves ", ." at the end.
    EXPECT_EQ(result->value(QStringLiteral("templateBody")).toString(),
              QStringLiteral("a i a od %1, .").arg(profile->name()));
    // For an unknown name there is no result at all, so a caller has to check before it reads
    // templateBody.
    EXPECT_FALSE(controller->stringWithTemplateNotification(QStringLiteral("nobody"), {}));

    // An unknown template keeps the body; a failed icon leaves the item without one.
    controller->addNotification(QVariantMap{{QStringLiteral("id"), QStringLiteral("u")},
                                            {QStringLiteral("template"), QStringLiteral("nobody")},
                                            {QStringLiteral("body"), QStringLiteral("as sent")}});
    // Carries neither a body nor args; it is there for its icon, which cannot be loaded.
    controller->addNotification(QVariantMap{{QStringLiteral("id"), QStringLiteral("m")},
                                            {QStringLiteral("template"), QStringLiteral("twice")}});
    // Both are listed: neither the unknown template nor the failed icon keeps a notification out.
    ASSERT_TRUE(waitForCount(2));
    EXPECT_EQ(controller->notificationForId(QStringLiteral("u"))->message(), QStringLiteral("as sent"));
    EXPECT_FALSE(controller->notificationForId(QStringLiteral("m"))->icon());
    // The address is still set although the picture could not be fetched; only icon() is empty.
    EXPECT_EQ(controller->notificationForId(QStringLiteral("m"))->value(QStringLiteral("iconURL")).toString(),
              services.iconsBase() + QStringLiteral("/30x30/missing.png"));
}

TEST_F(ServerNotificationsTest, FilledInTextsAreNeverFilledInAgain)
{
    // Makes a field of type text that takes its value from args under the given name.
    const auto textField = [](const QString& argument) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                           {QStringLiteral("textField"), QStringLiteral("args.") + argument}};
    };
    // a stands on both sides of z, so text wrongly filled in again would show whichever of the two
    // fields is replaced first.
    services.templates.insert(QStringLiteral("pair"),
                              peer::NotificationServices::templateWith(
                                  QStringLiteral("<%a.0%|%z.0%|%a.0%>"),
                                  QJsonObject{{QStringLiteral("a"), textField(QStringLiteral("a"))},
                                              {QStringLiteral("z"), textField(QStringLiteral("z"))}}));
    start();
    // What a sender puts in a field stays as sent, whichever field is visited first.
    const struct {
        // Take the second case: a is "%z.0%" and z is "y". Replacing a and then z over the whole
        // text would give "<y|y|y>"; the wanted "<%z.0%|y|%z.0%>" leaves the sender's text alone.
        const char* name;
        QString a;
        QString z;
        QString body;
    } cases[] = {
        {"plain", QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("<x|y|x>")},
        {"the other field's placeholder", QStringLiteral("%z.0%"), QStringLiteral("y"), QStringLiteral("<%z.0%|y|%z.0%>")},
        {"a placeholder in the later field", QStringLiteral("x"), QStringLiteral("%a.0%"), QStringLiteral("<x|%a.0%|x>")},
        {"its own placeholder", QStringLiteral("%a.0%"), QStringLiteral("%z.0%"), QStringLiteral("<%a.0%|%z.0%|%a.0%>")},
        {"halves that meet", QStringLiteral("%"), QStringLiteral("z.0%"), QStringLiteral("<%|z.0%|%>")},
        {"a lone mark", QStringLiteral("50%"), QStringLiteral(".0%"), QStringLiteral("<50%|.0%|50%>")},
        {"empty", QString(), QString(), QStringLiteral("<||>")},
    };
    for (const auto& c : cases) {
        // Asked for directly, without adding a notification, so the text can be compared as soon
        // as the call returns.
        const auto result = controller->stringWithTemplateNotification(
            QStringLiteral("pair"),
            QVariantMap{{QStringLiteral("args"), QVariantMap{{QStringLiteral("a"), c.a}, {QStringLiteral("z"), c.z}}}});
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->value(QStringLiteral("templateBody")).toString(), c.body) << c.name;
    }
}

TEST_F(ServerNotificationsTest, TemplatePlaceholdersAreFoundAmongStrayMarks)
{
    // The only known field is v, whose value is "V"; what else stands between marks has to stay as
    // written.
    const QJsonObject field{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("textField"), QStringLiteral("args.v")}};
    const struct {
        // In "%v.0" the closing mark is missing, so it stays plain text. In "%v.0%%v.0%" the first
        // closing mark belongs to its own placeholder and the next mark opens the second, giving
        // "VV".
        const char* plain;
        const char* body;
    } cases[] = {
        {"%x%v.0%", "%xV"},          // a mark before the placeholder
        {"%zz.0%v.0%", "%zz.0V"},    // "%zz.0%" is no field; its last mark opens the next one
        {"100% %v.0%", "100% V"},
        {"%v.0", "%v.0"},
        {"%", "%"},
        {"%v.0%%v.0%", "VV"},
    };
    // The case at index i gets the template name "t" followed by i, starting with t0.
    int n = 0;
    for (const auto& c : cases)
        services.templates.insert(QStringLiteral("t%1").arg(n++),
                                  peer::NotificationServices::templateWith(QString::fromLatin1(c.plain), {{QStringLiteral("v"), field}}));
    start();
    // Back to 0, so the second loop asks for the same names that the first one registered.
    n = 0;
    for (const auto& c : cases) {
        const auto result = controller->stringWithTemplateNotification(
            QStringLiteral("t%1").arg(n++), QVariantMap{{QStringLiteral("args"), QVariantMap{{QStringLiteral("v"), QStringLiteral("V")}}}});
        ASSERT_TRUE(result) << c.plain;
        EXPECT_EQ(result->value(QStringLiteral("templateBody")).toString(), QString::fromLatin1(c.body)) << c.plain;
    }
}

TEST_F(ServerNotificationsTest, NumbersBeyondTheIntegerRangeAreWrittenAsRealsAndIdsKeepTheirText)
{
    start();
    // JSON numbers arrive as doubles. A signed 64-bit integer ends at 2^63 - 1, so 2^63 is just
    // outside, while -2^63 is the lowest value that still fits. The names mark on which side of
    // the limits each number lies.
    const QJsonObject numbers{{QStringLiteral("whole"), 42.0},       {QStringLiteral("half"), 0.5},
                              {QStringLiteral("two63"), 0x1p63},     {QStringLiteral("huge"), 7.77778e+63},
                              {QStringLiteral("lowest"), -0x1p63},   {QStringLiteral("belowLowest"), -0x1p64}};
    // Version 7 is above the one held after start(), so the answer is taken and the templates file
    // is written with these numbers in it.
    ASSERT_TRUE(controller->updateTemplatesFromJSON(QJsonObject{
        {QStringLiteral("result"),
         QJsonObject{{QStringLiteral("status"), 0},
                     {QStringLiteral("templatesVersion"), 7},
                     {QStringLiteral("templates"),
                      QJsonObject{{QStringLiteral("n"), QJsonObject{{QStringLiteral("fields"), numbers},
                                                                    {QStringLiteral("body"), QJsonObject{}}}}}}}}}));
    QFile stored(QXServerNotificationsController::templatesFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray plist = stored.readAll();
    // 42.0 has no fraction and lies within the range, so it is stored as an integer although it
    // came as a double.
    EXPECT_TRUE(plist.contains("<integer>42</integer>"));
    EXPECT_TRUE(plist.contains("<real>0.5</real>"));
    EXPECT_TRUE(plist.contains("<real>9.2233720368547758e+18</real>"));
    EXPECT_TRUE(plist.contains("<real>-1.8446744073709552e+19</real>"));
    EXPECT_EQ(plist.count("<integer>-9223372036854775808</integer>"), 1) << "only -2^63 itself is that integer";
    // This is the largest 64-bit integer, the value a number cut down to the range would end up
    // as. It must not appear, since no input has that value.
    EXPECT_FALSE(plist.contains("<integer>9223372036854775807</integer>"));
    EXPECT_EQ(plist.count("<real>"), 4) << "0.5, 2^63, 7.77778e+63 and -2^64";

    // Ids follow the same limits: a whole number in range is written out in digits, so -2^63 gives
    // all 19 of them, while 2^63 and beyond keep the text QVariant makes of the double, and 1.5
    // keeps its fraction.
    const struct {
        QVariant id;
        QString text;
    } ids[] = {
        {QVariant(12.0), QStringLiteral("12")},
        {QVariant(0x1p63), QVariant(0x1p63).toString()},
        {QVariant(-7.77778e+63), QVariant(-7.77778e+63).toString()},
        {QVariant(-0x1p63), QStringLiteral("-9223372036854775808")},
        {QVariant(1.5), QStringLiteral("1.5")},
    };
    for (const auto& c : ids)
        EXPECT_EQ(QXServerNotification(QVariantMap{{QStringLiteral("id"), c.id}}).idText(), c.text) << c.text.toStdString();
}

TEST_F(ServerNotificationsTest, TheGroupedVariantIsKeptAndTheSameVersionDoesNotRewriteTheFile)
{
    // One variant of a template: its grouped mark and its text.
    const auto variant = [](int grouped, const QString& text) {
        return QJsonObject{{QStringLiteral("grouped"), grouped},
                           {QStringLiteral("template"), QJsonObject{{QStringLiteral("plain"), text}}}};
    };
    // Puts the variants under the language key "pl" of the body, with no fields, so the chosen
    // text comes out unchanged.
    const auto withVariants = [](const QJsonArray& variants) {
        return QJsonObject{{QStringLiteral("fields"), QJsonObject{}},
                           {QStringLiteral("body"), QJsonObject{{QStringLiteral("pl"), variants}}}};
    };
    services.templates = QJsonObject{
        {QStringLiteral("marked"), withVariants({variant(0, QStringLiteral("zero")), variant(1, QStringLiteral("first")),
                                                 variant(1, QStringLiteral("second"))})},
        {QStringLiteral("plain"), withVariants({variant(0, QStringLiteral("only")), variant(0, QStringLiteral("other"))})}};
    start();
    // The result is read without a check, so the name must be that of a loaded template. The
    // lambda uses whichever controller is current when it is called and so also serves the one
    // made after the reset below.
    const auto body = [&](const QString& name) {
        return controller->stringWithTemplateNotification(name, {})->value(QStringLiteral("templateBody")).toString();
    };
    // The first variant marked as grouped wins: "zero" stands earlier but is not marked, and
    // "second" is marked but comes later.
    EXPECT_EQ(body(QStringLiteral("marked")), QStringLiteral("first"));
    // With no marked variant, the first in the list is taken.
    EXPECT_EQ(body(QStringLiteral("plain")), QStringLiteral("only"));

    // Stored as a property list; read back by the next controller.
    QFile stored(QXServerNotificationsController::templatesFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("<plist"));
    stored.close();
    QFile::setPermissions(QXServerNotificationsController::templatesFile(), QFileDevice::ReadOwner);
    // Read after the permissions are changed and before the update, so a rewrite of the file would
    // show as a different time.
    const QDateTime written = QFileInfo(QXServerNotificationsController::templatesFile()).lastModified();
    // Version 1 is the version already held, so the update is refused. Its template list is empty:
    // had it been taken, the templates would be lost.
    EXPECT_FALSE(controller->updateTemplatesFromJSON(
        QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0},
                                                            {QStringLiteral("templatesVersion"), 1},
                                                            {QStringLiteral("templates"), QJsonObject{}}}}}));
    EXPECT_EQ(QFileInfo(QXServerNotificationsController::templatesFile()).lastModified(), written);
    // Made writable again, so the file does not get in the way of later writing.
    QFile::setPermissions(QXServerNotificationsController::templatesFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // With the service failing, the version and the texts checked below can come only from the
    // stored file.
    services.templatesAnswer = peer::NotificationServices::TemplatesAnswer::Error500;
    // The old controller goes first; the next start() has to build one that knows nothing but what
    // the file holds.
    controller.reset();
    start();
    EXPECT_EQ(controller->templatesVersion(), 1);
    EXPECT_EQ(body(QStringLiteral("marked")), QStringLiteral("first"));
}

// Newer templates that cannot be stored are used for this run; the file keeps the earlier ones
// whole, so the next start reads them and asks for the newer version again.
TEST_F(ServerNotificationsTest, TemplatesThatCannotBeStoredLeaveTheEarlierFileWhole)
{
    start();
    QFile stored(QXServerNotificationsController::templatesFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The exact bytes are kept, because the file must be unchanged and not merely readable.
    const QByteArray earlier = stored.readAll();
    stored.close();
    ASSERT_TRUE(earlier.contains("greeting"));

    // Runs in a child process, so the size limit and the newer templates stay there and do not
    // touch this process. The child shares the file on disk, which is what is compared afterwards.
    const QString answer = qxtest::inChildProcess([&] {
        // 64 is too little for the property list, so writing it breaks off partway, as on a full
        // disk.
        qxtest::FileSizeLimit full(64);
        const bool updated = controller->updateTemplatesFromJSON(QJsonObject{
            {QStringLiteral("result"),
             QJsonObject{{QStringLiteral("status"), 0},
                         {QStringLiteral("templatesVersion"), 9},
                         {QStringLiteral("templates"),
                          QJsonObject{{QStringLiteral("later"), peer::NotificationServices::templateWith(
                                                                    QStringLiteral("później"), QJsonObject{}, QStringLiteral("x"))}}}}}});
        // The update still counts as done: it returns true and the controller holds version 9 in
        // memory, although nothing could be stored.
        if (!updated || controller->templatesVersion() != 9)
            return QStringLiteral("the newer templates were not taken for this run");
        return QString();
    });
    // The child answers with an empty text on success and with a reason otherwise, so a failure
    // shows that reason.
    EXPECT_EQ(answer, QString());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // Had the earlier file been opened and written over in place, it would now be cut short.
    EXPECT_EQ(stored.readAll(), earlier);
}

// A templates version that is no 32-bit number is no newer version: it neither replaces the
// templates (wrapping into a small or negative version) nor makes a batch wait for them.
TEST_F(ServerNotificationsTest, TemplateVersionsBeyond32BitsAreNoVersions)
{
    start();
    // The version from start(); each refused value below must leave it as it is.
    const qint32 held = controller->templatesVersion();
    // 2147483648 is 2^31, one above the largest signed 32-bit number. 4294967297 is 2^32 + 1,
    // which would wrap round to 1. 1e19 no longer fits a signed 64-bit integer either.
    const double versions[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               1e19, 2147483648.0, 4294967297.0, 123456789012345678901234567890.0};
    for (const double version : versions) {
        SCOPED_TRACE(version);
        // Up to 30 digits keep the ids of the large values apart, so each round has an id of its
        // own.
        const QString id = QString::number(version, 'g', 30);
        EXPECT_FALSE(controller->updateTemplatesFromJSON(
            QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0},
                                                                {QStringLiteral("templatesVersion"), version},
                                                                {QStringLiteral("templates"), QJsonObject{}}}}}));
        EXPECT_EQ(controller->templatesVersion(), held);
        QVariantMap announcing = batch({item(id)});
        announcing.insert(QStringLiteral("templatesVersion"), version);
        controller->addNotifications(announcing);
        // With no request running there is nothing for the batch to wait for, so its item is
        // listed directly.
        EXPECT_FALSE(controller->isTemplatesRequestRunning());
        ASSERT_TRUE(waitForCount(1));
        // Emptied at the end of each round, because the next one waits for a count of exactly 1.
        controller->deleteNotification(0);
        settle();
    }
}

TEST_F(ServerNotificationsTest, ABatchAnnouncingNewerTemplatesWaitsForThemOrIsDropped)
{
    start();
    // The update fails in each of these ways: the batch is dropped, the next one still comes.
    for (const auto answer : {peer::NotificationServices::TemplatesAnswer::Error500,
                              peer::NotificationServices::TemplatesAnswer::NotJSON,
                              peer::NotificationServices::TemplatesAnswer::Status1}) {
        services.templatesAnswer = answer;
        // The batch below asks for the same version 5. A failed update leaves the held version
        // below 5, so each round makes the request anew.
        services.templatesVersion = 5;
        QVariantMap newer = batch({item(QStringLiteral("dropped"))});
        newer.insert(QStringLiteral("templatesVersion"), 5);
        controller->addNotifications(newer);
        // Announces no version. It must come through even though the batch ahead of it is dropped.
        controller->addNotifications(batch({item(QStringLiteral("kept"))}));
        ASSERT_TRUE(qxtest::runUntil([&] { return controller->notificationForId(QStringLiteral("kept")) != nullptr; }));
        // Gives a wrongly kept first batch time to appear before the list is compared.
        settle();
        EXPECT_EQ(ids(), QStringList{QStringLiteral("kept")});
        // Leaves the list empty for the next kind of failure and for the count of 0 checked
        // further down.
        controller->deleteNotification(0);
    }

    // A slow answer: the main thread goes on; the batch and the one behind it wait in order.
    services.templatesAnswer = peer::NotificationServices::TemplatesAnswer::Stalled;
    services.templates.insert(QStringLiteral("fresh"), peer::NotificationServices::templateWith(QStringLiteral("nowy"), {}));
    // Its template "fresh" exists only in the newer set, so the text can come out right only if
    // the batch waits for the download.
    QVariantMap newer = batch({QVariantMap{{QStringLiteral("id"), QStringLiteral("n")}, {QStringLiteral("template"), QStringLiteral("fresh")}}});
    newer.insert(QStringLiteral("templatesVersion"), 5);
    controller->addNotifications(newer);
    controller->addNotifications(batch({item(QStringLiteral("after"))}));
    bool turned = false;
    // A block for the main queue: it can run only if addNotifications() did not hold the main
    // thread while the answer is pending.
    fnd::dispatchMain([&] { turned = true; });
    ASSERT_TRUE(qxtest::runUntil([&] { return web->stalledAnswers() == 1; }));
    EXPECT_TRUE(turned);
    // The second batch needs no new templates, yet it is not listed ahead of the first.
    EXPECT_EQ(controller->count(), 0);
    web->releaseStalled();
    ASSERT_TRUE(waitForCount(2));
    // In the list "after" stands ahead of "n", although its batch was added later.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("after"), QStringLiteral("n")}));
    // The text of the newly loaded template shows that it was in place before the waiting batch
    // was filled in.
    EXPECT_EQ(controller->notificationForId(QStringLiteral("n"))->message(), QStringLiteral("nowy"));
    EXPECT_EQ(controller->templatesVersion(), 5);
}

TEST_F(ServerNotificationsTest, DictionariesAreFetchedAgainOnlyBelowTheAskedVersion)
{
    // Version 3 of the dictionary, with one entry: key "7" leads to "Szachy".
    services.dictionaries.insert(QStringLiteral("games"), {3, {{QStringLiteral("7"), QStringLiteral("Szachy")}}});
    start();
    // The look-up blocks for the download: it runs off the main thread, as a completion does.
    const auto label = [&](float minimum, const QString& dictionary = QStringLiteral("games")) {
        // Waits for the other thread's answer and hands it back, so the request counts below can
        // be compared straight after each call.
        return accounts_test::offMainThread([&] {
            return controller->dictionaryEntryForDictionaryMinVersion(QStringLiteral("7"), dictionary, minimum);
        });
    };
    // Nothing is held yet, so even a minimum of 1 needs a download; it brings version 3.
    ASSERT_TRUE(label(1));
    EXPECT_EQ(label(3)->toString(), QStringLiteral("Szachy"));
    // Still one request: the held version 3 meets a minimum of exactly 3, so only a higher one
    // fetches again.
    EXPECT_EQ(services.dictionaryRequests, 1);
    // Held at 3, asked for 4: fetched again; the service still has 3, so nothing is known.
    EXPECT_FALSE(label(4));
    // The request was made although it did not help. The older label is not handed out in place of
    // the missing newer one.
    EXPECT_EQ(services.dictionaryRequests, 2);
    // The service now has version 4 with another label for the same key, so the result shows which
    // version was used.
    services.dictionaries[QStringLiteral("games")] = {4, {{QStringLiteral("7"), QStringLiteral("Warcaby")}}};
    EXPECT_EQ(label(4)->toString(), QStringLiteral("Warcaby"));
    EXPECT_EQ(services.dictionaryRequests, 3);
    // A dictionary the service does not know gives no entry, however low the minimum.
    EXPECT_FALSE(label(1, QStringLiteral("nope")));
}

} // namespace
} // namespace servernotifications_test
