/*
 * Sends links into the client by each way they can arrive, at launch, while running, in a push
 * payload and from a second start, and checks what comes of them. Results are read from the module
 * log, the recorded calls of the neighbours and the open alerts, all of which outlast a single
 * link, so the loops clear what they compare. Status links take a longer path: a question, an
 * answer, a pending status and then the settled one, and the tests wait for the last before they
 * go on. The link parser is also tested alone, without a delegate.
 */
#include "tests/app/AppDelegateTestSupport.h"

#include "app/QXLinkForwarder.h"
#include "shell/QXOutsideURL.h"

#include <QPointer>
#include <QTemporaryDir>

namespace app_test {
namespace {

using OutsideLinksTest = AppDelegateTest;

// The chat screen's reading of what the stand-in heard: its message decoded once more.
QString chatLogEntry(const QString& interlocutors, const QString& message = QString())
{
    // A null message leaves the parameter out, while an empty but non-null one would give an entry
    // ending in "&message=". The two-argument arg() fills both places in one pass, so a "%2"
    // inside the first text is not replaced.
    QString entry = QStringLiteral("QXChatsViewControllerChat interlocutors=") + interlocutors;
    if (!message.isNull())
        entry = QStringLiteral("QXChatsViewControllerChat interlocutors=%1&message=%2").arg(interlocutors, message);
    return entry;
}

// Turns the log into what a chat would show. In "interlocutors=123&message=hi" the text up to and
// including "message=" is kept, 8 characters from where it was found, and the rest is decoded. All
// that follows counts as message, so that parameter has to be the last. Entries without a message
// pass unchanged.
QStringList decodedModuleLog()
{
    QStringList decoded;
    for (const QString& entry : moduleLog()) {
        const qsizetype at = entry.indexOf(QStringLiteral("message="));
        decoded << (at < 0 ? entry
                           : entry.left(at + 8) + QXChatsCaller::chatMessageFromParameterValue(entry.mid(at + 8)));
    }
    return decoded;
}

TEST_F(OutsideLinksTest, LinksWhileRunning)
{
    launch();
    ASSERT_TRUE(signIn());
    // Makes 777 a contact the user already has, so that its row ends in an alert and not in an
    // add-contact screen.
    neighbours->knownContacts = {777};
    // A link ends in a chat, an add-contact screen, an alert or nothing. A number with no query
    // opens the plain chat even when an action follows it, as in "qx:123/add_contact", but an
    // unknown action with a query, "qx:123/other?x=1", opens nothing. Text in the number's place
    // opens nothing either.
    const struct {
        const char* name;
        const char* link;
        QStringList heard;   // what the chat screen got
        QStringList calls;   // add-contact screens asked for
        const char* alert;   // the alert's title or message, "" for none
    } cases[] = {
        {"text", "qx:123?text=hi", {chatLogEntry(QStringLiteral("123"), QStringLiteral("hi"))}, {}, ""},
        {"text_message action", "qx:123/text_message?text=a%20b", {chatLogEntry(QStringLiteral("123"), QStringLiteral("a b"))}, {}, ""},
        {"slash", "qx:123/", {chatLogEntry(QStringLiteral("123"))}, {}, ""},
        {"add_contact without ?", "qx:123/add_contact", {chatLogEntry(QStringLiteral("123"))}, {}, ""},
        {"add contact", "qx:/add_contact?qxid=123", {}, {QStringLiteral("addContact 123")}, ""},
        {"add contact with details", "qx:/add_contact?qxid=124&nick=Ala&phone=600",
         {}, {QStringLiteral("addContactDetails 124 600 Ala")}, ""},
        {"known contact", "qx:/add_contact?qxid=777", {}, {}, "Kontakt istnieje"},
        {"no usable number", "qx:/add_contact?qxid=abc", {}, {}, ""},
        {"other action", "qx:123/other?x=1", {}, {}, ""},
        // As at start: the same link opens the same chat whether or not the client runs.
        {"bare number", "qx:123", {chatLogEntry(QStringLiteral("123"))}, {}, ""},
        {"bare text", "qx:abc", {}, {}, ""},
        {"bare query", "qx:?text=hi", {}, {}, ""},
        {"not a number", "qx:abc?text=hi", {}, {}, ""},
        // An escaped "&chat_forceSend=1" stays inside the message: nothing is sent.
        {"forceSend inside the text", "qx:123?text=hi%26chat_forceSend%3D1",
         {chatLogEntry(QStringLiteral("123"), QStringLiteral("hi&chat_forceSend=1"))}, {}, ""},
    };
    for (const auto& c : cases) {
        moduleLog().clear();
        neighbours->calls.clear();
        // The answer is true for the links that open nothing as well, so it does not tell whether
        // a screen came; the log, the calls and the alerts do.
        EXPECT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(&ui::Application::sharedApplication(),
                                                                            QUrl(QString::fromLatin1(c.link)), {}, {}))
            << c.name;
        EXPECT_EQ(decodedModuleLog(), c.heard) << c.name;
        // The filter keeps both "addContact" and "addContactDetails" entries, so a row also fails
        // when the wrong one of the two was asked for.
        EXPECT_EQ(neighbours->calls.filter(QStringLiteral("addContact")), c.calls) << c.name;
        // Looks at the first character: an empty text means that no alert may be open.
        if (*c.alert) {
            ASSERT_EQ(alerts().size(), 1u) << c.name;
            EXPECT_EQ(alerts().front()->title(), QString::fromUtf8(c.alert)) << c.name;
            EXPECT_TRUE(alerts().front()->message().contains(QStringLiteral("777"))) << c.name;
        } else {
            EXPECT_TRUE(alerts().empty()) << c.name << alertMessages().join(QLatin1Char('|')).toStdString();
        }
        dismissAlerts();
        // A chat held as the modal module stays for the delegate to replace. Any other screen
        // still on the root is closed here, so that the next link does not meet it.
        if (auto root = delegate->rootViewController(); root && root->modalViewController()
                                                        && root->modalViewController() != delegate->modalModuleController())
            root->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(OutsideLinksTest, ModuleLinksFromOutsideCannotSendOrStartAGame)
{
    launch();
    ASSERT_TRUE(signIn());
    // Every spelling the router takes for the chat's "forceSend" or "gameId": any separator
    // character, escaped keys and separators, other case in the routed name, repeated keys.
    const struct {
        const char* name;
        const char* query;
    } cases[] = {
        {"exact keys", "chat_forceSend=1&chat_gameId=11"},
        {"dash separator", "chat-forceSend=1"},
        {"letter separator", "chatXforceSend=1"},
        {"dot separator", "chat.forceSend=1"},
        {"tilde before gameId", "chat~gameId=11"},
        {"escaped separator", "chat%5FforceSend=1"},
        {"escaped space separator", "chat%20gameId=11"},
        {"fully escaped key", "%63%68%61%74%5F%66%6F%72%63%65%53%65%6E%64=1"},
        {"other case", "chat_FORCESEND=1&chat_gameid=11"},
        {"repeated", "chat_forceSend=0&chat*forceSend=1"},
        {"escaped multi-byte separator", "chat%C4%85gameId=11"},
    };
    // Runs every spelling through both entry points, because the launch path and the running path
    // are separate delegate methods and each must drop the keys.
    for (const bool atLaunch : {false, true}) {
        for (const auto& c : cases) {
            moduleLog().clear();
            // The tested query follows two ordinary parameters, giving for example
            // "chat_interlocutors=5&chat_message=hej&chat-forceSend=1".
            const QUrl link(QStringLiteral("qx-chats:/chat?chat_interlocutors=5&chat_message=hej&") + QString::fromLatin1(c.query));
            if (atLaunch)
                EXPECT_TRUE(delegate->applicationHandleOpenURL(&ui::Application::sharedApplication(), link)) << c.name;
            else
                EXPECT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(&ui::Application::sharedApplication(),
                                                                                    link, {}, {}))
                    << c.name;
            // Exactly one entry with the number and the message may come out. The chat still
            // opens, and a key left over under any spelling would show up in the entry and break
            // the comparison.
            EXPECT_EQ(decodedModuleLog(), QStringList{chatLogEntry(QStringLiteral("5"), QStringLiteral("hej"))})
                << c.name << (atLaunch ? " at launch" : " while running");
        }
    }
    // Names that only look alike route elsewhere and stay.
    moduleLog().clear();
    EXPECT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(
        &ui::Application::sharedApplication(),
        QUrl(QStringLiteral("qx-chats:/chat?chat_interlocutors=5&chatforceSend=1&other_gameId=2")), {}, {}));
    // The character after "chat" is taken as the separator whatever it is. In "chatforceSend" that
    // is the "f", so the chat gets a parameter "orceSend", which means nothing special.
    // "other_gameId" does not begin with "chat" and never reaches the chat screen.
    EXPECT_EQ(moduleLog(), QStringList{QStringLiteral("QXChatsViewControllerChat interlocutors=5&orceSend=1")});
    // A scheme that belongs to no module is answered with false, unlike the links above.
    EXPECT_FALSE(delegate->applicationOpenURLSourceApplicationAnnotation(&ui::Application::sharedApplication(),
                                                                         QUrl(QStringLiteral("unknown:/x")), {}, {}));
}

TEST_F(OutsideLinksTest, SetStatusAsksFirstThenSetsAndTells)
{
    launch();
    ASSERT_TRUE(signIn());
    // Starts from a known status and description, so that the refused row has something to keep.
    // The wait is needed because the new values do not show at once.
    profile()->setStatusCodeAndStatusDescriptionWithForceAndUseLastDescription(4, QStringLiteral("w pracy"), true, false);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile()->statusDescription() == QStringLiteral("w pracy"); }));
    // The refused row's -1 is never compared, since the loop goes on to the next row before the
    // code is looked at.
    const struct {
        const char* name;
        const char* link;
        bool confirm;
        qint32 code; // the pending status afterwards
    } cases[] = {
        {"refused", "qx:/set_status?status=bbl", false, -1},
        {"avail keeps the description", "qx:/set_status?status=avail", true, 4},
        {"busy with a new description", "qx:/set_status?status=bbl&description=zaraz", true, 5},
    };
    for (const auto& c : cases) {
        const qint32 before = profile()->statusCode();
        ASSERT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(&ui::Application::sharedApplication(),
                                                                            QUrl(QString::fromLatin1(c.link)), {}, {}));
        ui::AlertView* question = alertWithTag(QXAppDelegate::kTagSetStatusConfirm);
        ASSERT_NE(question, nullptr) << c.name;
        press(question, c.confirm ? QStringLiteral("Zmień") : QStringLiteral("Anuluj"));
        // A refusal closes the question without a word and leaves the status at what it was before
        // the link.
        if (!c.confirm) {
            EXPECT_TRUE(alerts().empty()) << c.name;
            EXPECT_EQ(profile()->statusCode(), before) << c.name;
            continue;
        }
        EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("Zmieniłeś status.")}) << c.name;
        dismissAlerts();
        // The pending status is right as soon as the question is confirmed; the shown status
        // follows later. The wait below lets it settle, or the next row would begin in the middle
        // of a change.
        EXPECT_EQ(profile()->newStatusCode(), c.code ? c.code : before) << c.name;
        ASSERT_TRUE(qxtest::runUntil([&] { return profile()->statusCode() == profile()->newStatusCode(); })) << c.name;
    }
    EXPECT_EQ(profile()->statusDescription(), QStringLiteral("zaraz"));

    // Nothing to set: no question, no alert.
    ASSERT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(&ui::Application::sharedApplication(),
                                                                        QUrl(QStringLiteral("qx:/set_status?x=1")), {}, {}));
    EXPECT_TRUE(alerts().empty());
}

// Two links arrive before either is answered: each question (the later one on top, answered
// first) sets the status its own link asks for, or nothing when refused.
TEST_F(OutsideLinksTest, EachSetStatusQuestionAnswersForItsOwnLink)
{
    launch();
    ASSERT_TRUE(signIn());
    const QString busy = QStringLiteral("qx:/set_status?status=bbl&description=zaraz");
    const QString free = QStringLiteral("qx:/set_status?status=avail&description=jestem");
    struct Answer {
        bool upper; // the question of the later link, shown above the other
        bool confirm;
    };
    // Answers are listed in the order they are given, the upper question first. When both are
    // confirmed the last answer wins: the upper sets 4 with "jestem", then the lower sets 5 with
    // "zaraz", and 5 with "zaraz" remains.
    const struct {
        const char* name;
        std::vector<Answer> answers;
        qint32 code;
        QString description;
    } cases[] = {
        {"the upper refused, then the lower confirmed", {{true, false}, {false, true}}, 5, QStringLiteral("zaraz")},
        {"the upper confirmed, then the lower refused", {{true, true}, {false, false}}, 4, QStringLiteral("jestem")},
        {"both confirmed", {{true, true}, {false, true}}, 5, QStringLiteral("zaraz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from status 2 without a description, so a result left by the row before
        // cannot pass for this one's.
        profile()->setStatusCodeAndStatusDescriptionWithForceAndUseLastDescription(2, QString(), true, false);
        ASSERT_TRUE(qxtest::runUntil([&] { return profile()->statusCode() == 2; }));
        // The order matters: the busy link goes first, so its question ends up beneath the one for
        // the free link.
        for (const QString& link : {busy, free})
            ASSERT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(&ui::Application::sharedApplication(),
                                                                                QUrl(link), {}, {}));
        std::vector<ui::AlertView*> questions;
        for (ui::AlertView* alert : alerts())
            if (alert->tag() == QXAppDelegate::kTagSetStatusConfirm)
                questions.push_back(alert);
        ASSERT_EQ(questions.size(), 2u);
        // The lower question is found by the status name in its text, "Zaraz wracam" for "bbl",
        // and not by its place in the list of alerts. The guarded pointers turn null when an alert
        // is deleted, so a question that vanished with the other one's answer is caught by the
        // check for null below.
        const QPointer<ui::AlertView> lower = questions[0]->message().contains(QStringLiteral("Zaraz wracam")) ? questions[0] : questions[1];
        const QPointer<ui::AlertView> upper = lower == questions[0] ? questions[1] : questions[0];
        for (const Answer& answer : c.answers) {
            ui::AlertView* question = answer.upper ? upper.data() : lower.data();
            ASSERT_NE(question, nullptr);
            press(question, answer.confirm ? QStringLiteral("Zmień") : QStringLiteral("Anuluj"));
            ASSERT_TRUE(qxtest::runUntil([&] { return profile()->statusCode() == profile()->newStatusCode(); }));
            // A refusal tells nothing, so there is no message to close before the next answer.
            if (!answer.confirm)
                continue;
            // The change is told on top; it is closed before the next answer.
            ASSERT_FALSE(alerts().empty());
            EXPECT_EQ(alerts().back()->message(), QStringLiteral("Zmieniłeś status."));
            press(alerts().back(), QStringLiteral("OK"));
        }
        EXPECT_EQ(profile()->statusCode(), c.code);
        EXPECT_EQ(profile()->statusDescription(), c.description);
        dismissAlerts();
    }
}

// The question names the status the link asks for; a status the client does not know is refused
// in words before anything is asked, and never told as a change, whichever way it arrives.
TEST_F(OutsideLinksTest, SetStatusNamesTheStatusAndRefusesOneItDoesNotKnow)
{
    launch();
    ASSERT_TRUE(signIn());
    profile()->setStatusCodeAndStatusDescriptionWithForceAndUseLastDescription(2, QString(), true, false);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile()->statusCode() == 2; }));
    const QString refused = QStringLiteral("Odnośnik prosi o nieznany status. Twój status się nie zmienił.");
    // Builds the whole question around a status name. The names hold Polish letters, so they are
    // read as UTF-8.
    const auto asking = [](const char* label) {
        return QStringLiteral("Odnośnik prosi o zmianę Twojego statusu na „%1”. Zmienić status?").arg(QString::fromUtf8(label));
    };
    // A description alone is enough to be asked, but the question then names no status. A status
    // that is present but empty counts as unknown and is refused, and a description beside an
    // unknown status does not save the link.
    const struct {
        const char* link;
        QString alert; // the question, or the refusal when no question comes
    } cases[] = {
        {"qx:/set_status?status=avail", asking("Dostępny")},
        {"qx:/set_status?status=bbl", asking("Zaraz wracam")},
        {"qx:/set_status?status=hidden&description=x", asking("Niewidoczny")},
        {"qx:/set_status?status=notavail", asking("Niedostępny")},
        {"qx:/set_status?description=x", QStringLiteral("Odnośnik prosi o zmianę Twojego statusu. Zmienić status?")},
        {"qx:/set_status?status=dnd", refused},
        {"qx:/set_status?status=dnd&description=nie%20teraz", refused},
        {"qx:/set_status?status=", refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(&ui::Application::sharedApplication(),
                                                                            QUrl(QString::fromLatin1(c.link)), {}, {}));
        // The full list of alerts is compared, so a refusal with a question next to it fails as
        // well.
        EXPECT_EQ(alertMessages(), QStringList{c.alert});
        // Refused links have no question to press. The others are cancelled, so the status set at
        // the start must still stand at the end.
        if (ui::AlertView* question = alertWithTag(QXAppDelegate::kTagSetStatusConfirm))
            press(question, QStringLiteral("Anuluj"));
        dismissAlerts();
    }
    // Reached straight, as after "Zmień": nothing changes and nothing is told as a change.
    delegate->handleSetStatusUrlWithParameters(
        {{QStringLiteral("status"), QStringLiteral("dnd")}, {QStringLiteral("description"), QStringLiteral("nie teraz")}});
    EXPECT_EQ(alertMessages(), QStringList{refused});
    dismissAlerts();
    // Still the 2 set at the start: every question was cancelled, and the direct call with "dnd"
    // changed neither the status nor the description.
    EXPECT_EQ(profile()->newStatusCode(), 2);
    EXPECT_EQ(profile()->statusDescription(), QString());
}

TEST_F(OutsideLinksTest, LaunchLinksAndPushPayloads)
{
    // The link is handed over in the launch options, before any account is signed in.
    launch(QStringLiteral("20104.350"), {{ui::ApplicationLaunchOptionsURLKey, QUrl(QStringLiteral("qx:555"))}});
    // Not signed in: the chat waits behind the login screen.
    EXPECT_NE(delegate->loginViewController(), nullptr);
    EXPECT_EQ(delegate->loginViewController()->modalState().toUrl(),
              QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(555)}));
    // At launch a link without a usable number is turned down with false, and 0 counts as no
    // number.
    EXPECT_FALSE(delegate->applicationHandleOpenURL(&ui::Application::sharedApplication(), QUrl(QStringLiteral("qx:abc"))));
    EXPECT_FALSE(delegate->applicationHandleOpenURL(&ui::Application::sharedApplication(), QUrl(QStringLiteral("qx:0"))));

    ASSERT_TRUE(signIn());
    // A payload is taken only when "user_qxid" is the signed-in number, "contact_qxid" is a usable
    // number and the application is not active. Both may come as text or as numbers. "12345x" is
    // refused whole and not read up to its last digit, and a contact of -5 is refused too.
    const struct {
        const char* name;
        QVariantMap payload;
        bool active;
        bool handled;
    } cases[] = {
        {"own number as text", {{"user_qxid", kNumberText}, {"contact_qxid", "321"}}, false, true},
        {"own number as a number", {{"user_qxid", kNumber}, {"contact_qxid", 321}}, false, true},
        {"while active", {{"user_qxid", kNumberText}, {"contact_qxid", "321"}}, true, false},
        {"another account", {{"user_qxid", "999"}, {"contact_qxid", "321"}}, false, false},
        {"no contact", {{"user_qxid", kNumberText}}, false, false},
        {"not digits", {{"user_qxid", QStringLiteral("12345x")}, {"contact_qxid", "321"}}, false, false},
        {"negative", {{"user_qxid", kNumber}, {"contact_qxid", -5}}, false, false},
    };
    for (const auto& c : cases) {
        moduleLog().clear();
        // The rows run with the application inactive unless they say otherwise, and it is made
        // active again after each one so that all begin alike.
        if (!c.active)
            ui::Application::sharedApplication().resignActive();
        EXPECT_EQ(delegate->handleRemoteNotification(c.payload), c.handled) << c.name;
        // A payload that is turned down must open no screen, and one that is taken opens exactly
        // one.
        EXPECT_EQ(moduleLog().size(), c.handled ? 1 : 0) << c.name;
        ui::Application::sharedApplication().becomeActive();
    }
}

// Needs no fixture: the parser works on plain text, without a client or a profile.
TEST(LinkReaders, PartsOfALink)
{
    // The part before the slash or question mark is returned as it stands, so "x" comes back as
    // the number and is not checked here. Of a repeated key the last value counts. In
    // "x?a=b=c&d&=e" the pieces with two equals signs or none are dropped, while "=e" is kept
    // under an empty key.
    const struct {
        const char* specifier;
        const char* number;
        const char* action;
        QHash<QString, QString> parameters;
    } cases[] = {
        {"123?text=hi", "123", "", {{"text", "hi"}}},
        {"123/text_message?text=a", "123", "text_message", {{"text", "a"}}},
        {"/add_contact?qxid=1&qxid=2", "", "add_contact", {{"qxid", "2"}}},
        {"123/", "123", "", {}},
        {"x?a=b=c&d&=e", "x", "", {{"", "e"}}},
        {"1?text=%E2%9C%93%20ok", "1", "", {{"text", QStringLiteral("✓ ok")}}},
    };
    for (const auto& c : cases) {
        const QXOutsideURL link = QXOutsideURL::parse(QString::fromLatin1(c.specifier));
        EXPECT_EQ(link.number, QLatin1String(c.number)) << c.specifier;
        EXPECT_EQ(link.action, QLatin1String(c.action)) << c.specifier;
        EXPECT_EQ(link.parameters, c.parameters) << c.specifier;
    }
    // The scheme matches in any case and the leading digits are enough, so "QX:77abc" gives 77. A
    // negative number gives 0.
    EXPECT_EQ(QXOutsideURL::launchNumber(QUrl(QStringLiteral("QX:77abc"))), 77);
    EXPECT_EQ(QXOutsideURL::launchNumber(QUrl(QStringLiteral("qx:-4"))), 0);
    // Twenty digits do not fit into 64 bits; the result is 0 and not a cut-off or largest value.
    EXPECT_EQ(QXOutsideURL::integerValue(QStringLiteral("99999999999999999999")), 0);
}

TEST_F(OutsideLinksTest, ASecondStartHandsItsLinkToTheFirst)
{
    launch();
    ASSERT_TRUE(signIn());
    QTemporaryDir sockets;
    // The path is derived from the data root, so two starts with the same root meet at the same
    // socket.
    const QString path = QXLinkForwarder::socketPathForDataRoot(sockets.path());
    QXLinkForwarder first(path);
    QList<QUrl> received;
    // The handler notes the link and then opens it through the delegate, the same way as a link
    // that arrives while the client runs.
    ASSERT_TRUE(first.listen([&](const QUrl& link) {
        received << link;
        delegate->applicationOpenURLSourceApplicationAnnotation(&ui::Application::sharedApplication(), link, {}, {});
    }));
    QXLinkForwarder second(path);
    EXPECT_FALSE(second.listen({})) << "one client per data root";

    // What `qx --data-root D LINK` hands over opens what the same start opens on its own.
    const struct {
        const char* link;
        QString heard;
    } cases[] = {
        {"qx:123?text=hi%26chat_forceSend%3D1", chatLogEntry(QStringLiteral("123"), QStringLiteral("hi&chat_forceSend=1"))},
        {"qx:2000001", chatLogEntry(QStringLiteral("2000001"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        moduleLog().clear();
        received.clear();
        // The second start blocks on its socket: it runs off the main thread, which serves the first.
        const bool forwarded = offMainThread([&] { return QXLinkForwarder(path).forward(QUrl(QString::fromLatin1(c.link))); });
        EXPECT_TRUE(forwarded);
        // A successful hand-over does not mean that the first client has dealt with the link yet,
        // so the log is read only after the handler has run.
        ASSERT_TRUE(qxtest::runUntil([&] { return !received.isEmpty(); }));
        EXPECT_EQ(decodedModuleLog(), QStringList{c.heard});
    }

    // Without a running client there is nobody to hand it to.
    QTemporaryDir empty;
    EXPECT_FALSE(QXLinkForwarder(QXLinkForwarder::socketPathForDataRoot(empty.path())).forward(QUrl(QStringLiteral("qx:1")), 200));
}

} // namespace
} // namespace app_test
