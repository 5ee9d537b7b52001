// The online-archive client against the loopback archive: every fetch, deletion and search with
// its one callback and the activity indicator back where it started, the escaping of what goes
// into a query, the refused search, the parse operations and the service's faults.
#include "tests/modules/contacts/ContactsTestSupport.h"
#include "tests/support/OneCallback.h"

#include "modules/archive/QXArchiveAPI.h"

#include "platform/ui/AlertView.h"
#include "tests/peer/ArchiveService.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

using namespace contacts_test;
using Archived = peer::ArchiveService::ArchivedMessage;
using Step = peer::ArchiveService::Step;
using Fault = peer::ServiceFault;

// Writes down every callback, in order.
class Recorder : public QXArchiveAPIDelegate {
public:
    // One list for every kind of callback, so a second or a wrong one shows up whichever method it
    // comes through.
    QStringList calls;
    // The last search answer as it was delivered, for the tests that look inside it.
    QJsonValue searchData;
    void AOLDataReceived() override { calls << QStringLiteral("received"); }
    void AOLDataNotReceived() override { calls << QStringLiteral("not received"); }
    void AOLDataDeleted() override { calls << QStringLiteral("deleted"); }
    void AOLDataNotDeleted() override { calls << QStringLiteral("not deleted"); }
    void searchInAOLFinishedWithData(const QJsonValue& data) override
    {
        searchData = data;
        // A search can finish without a value, when the answer's body was no JSON. That is written
        // down differently, so the fault table can tell it from an answer that was read.
        calls << (data.isUndefined() ? QStringLiteral("found nothing readable") : QStringLiteral("found"));
    }
    void searchInAOLFailed() override { calls << QStringLiteral("search failed"); }
    void exportToAOLFailed() override { calls << QStringLiteral("export failed"); }
};

// Out of range, QList::value gives an empty variant and that an empty map, so a missing entry
// fails the expectation on its field instead of ending the test run.
QVariantMap mapAt(const QVariantList& list, qsizetype i)
{
    return list.value(i).toMap();
}

class ArchiveAPITest : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        // Set before the API is made and asks for anything. Some tests put another configurator in
        // later, and the same API object then follows it.
        configuration->setCurrentConfigurator(configuratorWithServices(
            {{QStringLiteral("unicontacter"), apiURL(service.baseURL().toString())},
             {QStringLiteral("archive"), apiURL(archive.baseURL().toString())}}));
        profile->setName(QStringLiteral("Ja"));
        api = QXArchiveAPI::initWithContextAndDelegate(context, recorder);
        seed();
    }
    void TearDown() override
    {
        // The API goes before the base fixture takes down the context it was given.
        api.reset();
        // Alerts belong to the application and not to a test. The refused search leaves one open,
        // which would be counted in a later test.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        ContactsTest::TearDown();
    }

    // Ala (2001) in two conversations, one of them with a file; a conference; a type the client
    // does not show and one it drops.
    void seed()
    {
        // The second argument is the interlocutor's type. Types 1, 2 and 3 are listed by the
        // client and 4 is not, so three of these four come back.
        archive.addInterlocutor(QStringLiteral("2001"), 1);
        archive.addInterlocutor(QStringLiteral("ff"), 2, QStringLiteral("12345,2001,2002"));
        archive.addInterlocutor(QStringLiteral("bot"), 3);
        archive.addInterlocutor(QStringLiteral("x"), 4);
        // Each entry starts with the message's and the conversation's number, which the API sees
        // as hexadecimal text: 0xa is conversation "a". Five messages lie in "a", at times 100 to
        // 140, and one in "b" at 500, which makes "b" the newer.
        archive.setHistory(QStringLiteral("2001"),
                           {Archived{0x10, 0xa, 100, QStringLiteral("2001"), QStringLiteral("Cześć"), 1},
                            Archived{0x11, 0xa, 110, kOwnNumber, QStringLiteral("hej"), 2},
                            Archived{0x12, 0xa, 120, QStringLiteral("2001"), QStringLiteral("z telefonu"), 3},
                            Archived{0x13, 0xa, 130, QStringLiteral("2001"), QString(), 6, QStringLiteral("plik.txt"), 1536,
                                     QStringLiteral("drive:/a/plik.txt")},
                            Archived{0x14, 0xa, 140, QStringLiteral("2001"), QStringLiteral("?"), 9},
                            Archived{0x20, 0xb, 500, QStringLiteral("2001"), QStringLiteral("później"), 1}});
        archive.setHistory(QStringLiteral("ff"),
                           {Archived{0x30, 0xc, 300, QStringLiteral("2002"), QStringLiteral("w grupie"), 1, {}, 0, {}, 2}});
        // Only "b" gets a preview. "a" and the conference stay without one, so that the client has
        // to fill in its own text for them.
        archive.setContentPreview(0xb, QStringLiteral("później"));
        // One file and one link. The link has no name and no size, and the client is to give it
        // back as its bare address.
        archive.setConversationAttachments(
            0xa, {peer::ArchiveService::Attachment{0x13, QStringLiteral("drive:/a/plik.txt"), QStringLiteral("plik.txt"), 1536},
                  peer::ArchiveService::Attachment{0x10, QStringLiteral("http://example.pl/"), QString(), 0}});
    }

    ::testing::AssertionResult completes(const std::function<void()>& request)
    {
        // The rule of one callback, with the indicator back in place, is checked here for each
        // request that goes through. The tests then only ask which callback it was.
        return qxtest::completesWithOneCallback(request, recorder->calls, application->indicator);
    }
    // With nothing recorded the index is -1, for which value() gives an empty string, so a
    // comparison fails without a crash.
    QString last() const { return recorder->calls.value(recorder->calls.size() - 1); }
    // The route must have been asked before: last() may not be called on an empty list.
    QUrlQuery lastQuery(const QString& route) const { return archive.requestsForRoute(route).last().query(); }

    // Knows one user by number and token, the same pair the profile signs its requests with.
    peer::ArchiveService archive{kOwnNumber, kToken};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<QXArchiveAPI> api;
};

// The two functions do opposite things. The pattern loses certain signs but keeps case and Polish
// letters; the text keeps its signs but is lowered and loses its accents.
TEST(ArchiveTextsTest, PatternsAndTextsAreSimplifiedForFindingHits)
{
    struct Case {
        const char* input;
        const char* pattern;
        const char* text;
    };
    // Only listed signs leave the pattern: "<x>" becomes "x>", with the closing bracket still
    // there, and the space before "zostaje" is not trimmed. Ł has no decomposition in Unicode, so
    // dropping accent marks alone would not turn "Łąki" into "laki".
    const Case cases[] = {
        {"(a|b)", "ab", "(a|b)"},
        {"<x>", "x>", "<x>"},
        {"!@~\"^$\\ zostaje", " zostaje", "!@~\"^$\\ zostaje"},
        {"Żółć Łąki", "Żółć Łąki", "zolc laki"},
        {"ĘŚŹĆŃ", "ĘŚŹĆŃ", "eszcn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(QXArchiveAPI::simplifyPattern(QString::fromUtf8(c.input)), QString::fromUtf8(c.pattern));
        EXPECT_EQ(QXArchiveAPI::simplifyText(QString::fromUtf8(c.input)), QString::fromUtf8(c.text));
    }
    // Letters and - . _ ~ pass as they are. The other signs here are escaped, a space as %20 and
    // not as a plus, and ż as its two UTF-8 bytes, %C5%BC.
    EXPECT_EQ(QXArchiveAPI::escapedQueryValue(QStringLiteral("!*'\"();:@&=+$,/?%#[] a-._~ż")),
              QStringLiteral("%21%2A%27%22%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20a-._~%C5%BC"));
}

TEST(ArchiveAnswersTest, ParseOperationsReadTheirPartOfTheAnswer)
{
    // What the parser needs to know of the user: the own number, the own name, and a function that
    // gives a name for any other number.
    const QXArchiveAPI::Reader reader{QStringLiteral("12345"), QStringLiteral("Ja"),
                                      [](qint64 n) { return QStringLiteral("nr %1").arg(n); }};
    // Five entries of which three count. The type "3" is accepted as text, type 4 is dropped, and
    // so is the last entry, which is no object.
    const QByteArray interlocutors = R"({"result":{"interlocutors":[
        {"interlocutorID":"1","interlocutorType":1,"lastConversationEndTime":5},
        {"interlocutorID":"ff","interlocutorType":2,"participants":"1,2"},
        {"interlocutorID":"b","interlocutorType":"3"},{"interlocutorID":"x","interlocutorType":4},"junk"]}})";
    const QVariantList listed = QXArchiveAPI::interlocutorsFromData(interlocutors);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(mapAt(listed, 1).value(QStringLiteral("participants")).toString(), QStringLiteral("1,2"));
    EXPECT_FALSE(mapAt(listed, 0).contains(QStringLiteral("participants"))) << "absent stays absent";

    const QVariantList conference = QXArchiveAPI::conversationsFromData(
        R"({"result":{"conversationsInfo":[{"interlocutorType":2,"conversations":[{"conversationID":"a","endTime":1},{"conversationID":"b","contentPreview":"tekst"}]}]}})");
    ASSERT_EQ(conference.size(), 2);
    EXPECT_EQ(mapAt(conference, 0).value(QStringLiteral("contentPreview")).toString(), QStringLiteral("<Konferencja>"));
    EXPECT_EQ(mapAt(conference, 1).value(QStringLiteral("contentPreview")).toString(), QStringLiteral("tekst"));
    const QVariantList person = QXArchiveAPI::conversationsFromData(
        R"({"result":{"conversationsInfo":[{"interlocutorType":1,"conversations":[{"conversationID":"a","contentPreview":""}]}]}})");
    EXPECT_EQ(mapAt(person, 0).value(QStringLiteral("contentPreview")).toString(), QStringLiteral("<Rozmowa>"));
    EXPECT_TRUE(QXArchiveAPI::conversationsFromData(R"({"result":{"conversationsInfo":[]}})").isEmpty());

    const QVariantList messages = QXArchiveAPI::messagesFromData(R"({"result":{"conversations":[{"messages":[
        {"qxMessageID":"1","messageType":1,"senderID":"12345","content":"moja","sentTime":1},
        {"qxMessageID":"2","messageType":3,"senderID":"7","sentTime":2},
        {"qxMessageID":"3","messageType":6,"senderID":"8","senderType":2,"fileName":"a b.jpg","fileSize":1536,"fileUrl":"u"}]},
        {"messages":[{"qxMessageID":"9"}]}]}})",
                                                                 reader);
    ASSERT_EQ(messages.size(), 3) << "only the first conversation";
    // The sender's number 12345 is the reader's own, which makes the message "me" and gives it the
    // reader's name.
    EXPECT_EQ(mapAt(messages, 0).value(QStringLiteral("sender")).toString(), QStringLiteral("me"));
    EXPECT_EQ(mapAt(messages, 0).value(QStringLiteral("senderName")).toString(), QStringLiteral("Ja"));
    EXPECT_EQ(mapAt(messages, 1).value(QStringLiteral("content")).toString(), QString()) << "no content is empty text";
    EXPECT_TRUE(mapAt(messages, 1).value(QStringLiteral("viaSMS")).toBool());
    // Number 7 is not the user's, so its name comes from the reader's function.
    EXPECT_EQ(mapAt(messages, 1).value(QStringLiteral("senderName")).toString(), QStringLiteral("nr 7"));
    // With senderType 2 the name is a general one for a conference member; the function is not
    // used for number 8.
    EXPECT_EQ(mapAt(messages, 2).value(QStringLiteral("senderName")).toString(), QStringLiteral("Uczestnik konferencji"));
    // A file has no text of its own, so name, size and address are packed into one link. 1536
    // bytes are 1.5 times 1024, written "1,5 kB" with a decimal comma; comma and space are then
    // escaped.
    EXPECT_EQ(mapAt(messages, 2).value(QStringLiteral("content")).toString(),
              QStringLiteral("qx-archiveedisc://fileName=a%20b.jpg&fileSize=1%2C5%20kB&fileUrl=u"));
    EXPECT_EQ(mapAt(messages, 2).value(QStringLiteral("messageType")).toInt(), 6);

    // From no body at all to a well-formed answer with the wrong type inside. Each parser must
    // give an empty list for each of them, as the callers get no other sign of a broken answer
    // here.
    for (const char* broken : {"", "<html>", "[]", R"({"result":[]})", R"({"result":{"interlocutors":{}}})"}) {
        SCOPED_TRACE(broken);
        EXPECT_TRUE(QXArchiveAPI::interlocutorsFromData(QByteArray(broken)).isEmpty());
        EXPECT_TRUE(QXArchiveAPI::conversationsFromData(QByteArray(broken)).isEmpty());
        EXPECT_TRUE(QXArchiveAPI::messagesFromData(QByteArray(broken), reader).isEmpty());
        EXPECT_TRUE(QXArchiveAPI::attachmentsFromData(QByteArray(broken)).isEmpty());
    }
}

// Goes through the routes one after another on one API object. Each result is read after its
// callback, from the list that belongs to that kind of fetch.
TEST_F(ArchiveAPITest, EveryFetchAsksItsRouteAndReadsItsAnswer)
{
    ASSERT_TRUE(completes([&] { api->interlocutorsRequest(); }));
    EXPECT_EQ(last(), QStringLiteral("received"));
    const QVariantList interlocutors = api->interlocutors();
    ASSERT_EQ(interlocutors.size(), 3) << "types 1, 2 and 3 of four";
    EXPECT_EQ(mapAt(interlocutors, 1).value(QStringLiteral("interlocutorID")).toString(), QStringLiteral("ff"));
    EXPECT_EQ(mapAt(interlocutors, 1).value(QStringLiteral("participants")).toString(), QStringLiteral("12345,2001,2002"));
    // 500 is the time of the newest message seeded for this person, the one in conversation "b".
    EXPECT_EQ(mapAt(interlocutors, 0).value(QStringLiteral("lastConversationEndTime")).toLongLong(), 500);
    EXPECT_EQ(archive.requestsForRoute(QStringLiteral("interlocutors")).last().header("Authorization"),
              QByteArray("IMToken ") + kToken.toUtf8());

    ASSERT_TRUE(completes([&] { api->conversationsRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("2001"), 1); }));
    // Compared as a whole string, so the order of the parameters is held fixed as well as their
    // values.
    EXPECT_EQ(archive.requestsForRoute(QStringLiteral("conversationsInfo")).last().url.query(),
              QStringLiteral("interlocutorType=1&interlocutorID=2001&attachmentsMaxCount=0"));
    const QVariantList conversations = api->conversations();
    ASSERT_EQ(conversations.size(), 2);
    EXPECT_EQ(mapAt(conversations, 0).value(QStringLiteral("contentPreview")).toString(), QStringLiteral("później"));
    EXPECT_EQ(mapAt(conversations, 1).value(QStringLiteral("contentPreview")).toString(), QStringLiteral("<Rozmowa>"));
    EXPECT_EQ(mapAt(conversations, 1).value(QStringLiteral("conversationID")).toString(), QStringLiteral("a"));

    ASSERT_TRUE(completes([&] { api->conversationsRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("ff"), 2); }));
    EXPECT_EQ(mapAt(api->conversations(), 0).value(QStringLiteral("contentPreview")).toString(), QStringLiteral("<Konferencja>"));

    ASSERT_TRUE(completes([&] { api->messagesRequestWithConversationsID(QStringLiteral("a")); }));
    EXPECT_EQ(lastQuery(QStringLiteral("conversations")).queryItemValue(QStringLiteral("stripHtml")), QStringLiteral("true"));
    const QVariantList messages = api->messages();
    // The message of conversation "b" is not among them. One of unknown type is kept, with its
    // number, and not dropped as an unknown interlocutor is.
    ASSERT_EQ(messages.size(), 5) << "types 1, 2, 3, 6 and an unknown one";
    EXPECT_EQ(mapAt(messages, 1).value(QStringLiteral("sender")).toString(), QStringLiteral("me"));
    EXPECT_EQ(mapAt(messages, 0).value(QStringLiteral("senderName")).toString(), QStringLiteral("2001"));
    EXPECT_TRUE(mapAt(messages, 2).value(QStringLiteral("viaSMS")).toBool());
    EXPECT_EQ(mapAt(messages, 3).value(QStringLiteral("content")).toString(),
              QStringLiteral("qx-archiveedisc://fileName=plik.txt&fileSize=1%2C5%20kB&fileUrl=drive%3A%2Fa%2Fplik.txt"));
    EXPECT_EQ(mapAt(messages, 4).value(QStringLiteral("messageType")).toInt(), 9);

    ASSERT_TRUE(completes([&] { api->attachmentsRequestWithConversationsID(QStringLiteral("a")); }));
    EXPECT_EQ(lastQuery(QStringLiteral("attachments")).queryItemValue(QStringLiteral("attachmentTypes")),
              QStringLiteral("video,music,link,other,image"));
    const QVariantList attachments = api->attachments();
    // The file comes back as the same kind of link as in the messages, the web address unchanged.
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_TRUE(mapAt(attachments, 0).value(QStringLiteral("content")).toString().startsWith(QStringLiteral("qx-archiveedisc://fileName=plik.txt")));
    EXPECT_EQ(mapAt(attachments, 1).value(QStringLiteral("content")).toString(), QStringLiteral("http://example.pl/"));

    // A reference message is given without its conversation. The two only make sense together, so
    // the query goes out without the reference.
    ASSERT_TRUE(completes([&] {
        api->lastMessagesRequestWithInterlocutorIDAndInterlocutorTypeAndNumberOfMessagesAndReferenceQxMessageIdAndReferenceConversationID(
            QStringLiteral("255"), 2, 20, QStringLiteral("10"), QString());
    }));
    // A conference's number is sent in hexadecimal, as the service lists it: 255 is 15 * 16 + 15,
    // "ff".
    EXPECT_EQ(lastQuery(QStringLiteral("lastMessages")).queryItemValue(QStringLiteral("interlocutorID")), QStringLiteral("ff"));
    EXPECT_FALSE(lastQuery(QStringLiteral("lastMessages")).hasQueryItem(QStringLiteral("referenceQxMessageID")));
    EXPECT_EQ(api->lastMessages().value(0).toList().size(), 1);
    ASSERT_TRUE(completes([&] {
        api->lastMessagesRequestWithInterlocutorIDAndInterlocutorTypeAndNumberOfMessagesAndReferenceQxMessageIdAndReferenceConversationID(
            QStringLiteral("255"), 1, 20, QString(), QString());
    }));
    // The same 255 with type 1 is a person's number and stays decimal.
    EXPECT_EQ(lastQuery(QStringLiteral("lastMessages")).queryItemValue(QStringLiteral("interlocutorID")), QStringLiteral("255"));
}

TEST_F(ArchiveAPITest, IdentifiersStayOneValueOfTheirQuery)
{
    // Put in as it is, this identifier would add a second stripHtml to the query and cut off the
    // rest at the # as a fragment.
    ASSERT_TRUE(completes([&] { api->messagesRequestWithConversationsID(QStringLiteral("a&stripHtml=false#x")); }));
    const peer::WebRequest request = archive.requestsForRoute(QStringLiteral("conversations")).last();
    // Read fully encoded, because a decoded query would not show whether the & and = belong to the
    // value. The decoded value below must give the identifier back unchanged.
    EXPECT_EQ(request.url.query(QUrl::FullyEncoded), QStringLiteral("conversationID=a%26stripHtml%3Dfalse%23x&stripHtml=true"));
    EXPECT_EQ(request.query().queryItemValue(QStringLiteral("conversationID"), QUrl::FullyDecoded),
              QStringLiteral("a&stripHtml=false#x"));

    ASSERT_TRUE(completes([&] { api->deleteRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("2001&interlocutorType=2"), 1); }));
    EXPECT_EQ(last(), QStringLiteral("not deleted")) << "no such interlocutor";
    // Type and identifier and nothing more; an unescaped & would have made a third item.
    EXPECT_EQ(archive.requestsForRoute(QStringLiteral("interlocutors")).last().query().queryItems().size(), 2);
}

// A deletion's callback follows the status in the service's answer and not merely the fact that
// one came.
TEST_F(ArchiveAPITest, DeletionsReportTheServicesStatus)
{
    ASSERT_TRUE(completes([&] { api->deleteRequestWithConversationsID(QStringLiteral("b")); }));
    EXPECT_EQ(last(), QStringLiteral("deleted"));
    EXPECT_EQ(archive.requestsForRoute(QStringLiteral("conversations")).last().method, QStringLiteral("DELETE"));
    // The same conversation a second time, which the service no longer has.
    ASSERT_TRUE(completes([&] { api->deleteRequestWithConversationsID(QStringLiteral("b")); }));
    EXPECT_EQ(last(), QStringLiteral("not deleted")) << "status 1: already gone";

    ASSERT_TRUE(completes([&] { api->deleteRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("ff"), 2); }));
    EXPECT_EQ(last(), QStringLiteral("deleted"));
    EXPECT_EQ(archive.requestsForRoute(QStringLiteral("interlocutors")).last().url.query(),
              QStringLiteral("interlocutorType=2&interlocutorID=ff"));
    ASSERT_TRUE(completes([&] { api->interlocutorsRequest(); }));
    // Of the three interlocutors listed at first, the conference has gone.
    EXPECT_EQ(api->interlocutors().size(), 2);

    // The service carries out the deletion but holds back its answer, so the client cannot tell
    // from this request whether it worked.
    archive.setFault(Step::DeleteInterlocutor, Fault::Stalled);
    ASSERT_TRUE(completes([&] {
        api->deleteRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("2001"), 1);
        // The connection may only be cut once the service holds its answer. Cut earlier, the
        // request might not have been carried out, and the expected "deleted" would not hold. An
        // ASSERT in here leaves only the lambda.
        ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().stalledAnswers() == 1; }));
        archive.fixture().dropConnections();
    }));
    EXPECT_EQ(last(), QStringLiteral("deleted"))
        << "a connection lost mid-answer after the service deleted: its list, asked for then, shows the entry gone";
    // The last request on the route is a GET and no longer the DELETE, which shows that the client
    // looked at the list before it reported.
    EXPECT_EQ(archive.requestsForRoute(QStringLiteral("interlocutors")).last().method, QStringLiteral("GET"));
}

TEST_F(ArchiveAPITest, SearchRefusesAnOpenQuoteAndSendsThePatternEscaped)
{
    // One quote has no partner, so the pattern is refused on the spot: false is returned, the user
    // is told, and no callback follows.
    EXPECT_FALSE(api->searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(QStringLiteral("a\"b"), std::nullopt, std::nullopt));
    const auto alerts = ui::AlertView::visibleAlertViews();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts.front()->title().isEmpty());
    EXPECT_EQ(alerts.front()->message(), QStringLiteral("Nie można wyszukać takiego wyrażenia."));
    ASSERT_EQ(alerts.front()->numberOfButtons(), 1);
    EXPECT_EQ(alerts.front()->buttonTitleAtIndex(0), QStringLiteral("OK"));
    // Gives a request sent by mistake time to arrive, without which the empty list below would
    // prove little.
    qxtest::drainEvents();
    EXPECT_TRUE(archive.searchQueries().isEmpty());
    EXPECT_TRUE(recorder->calls.isEmpty());
    EXPECT_EQ(application->indicator, 0);

    // completes() takes a function without a result, so the search's return value is carried out
    // through this variable.
    bool sent = false;
    ASSERT_TRUE(completes([&] {
        sent = api->searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(QStringLiteral("\"grupie\""), std::nullopt, std::nullopt);
    }));
    EXPECT_TRUE(sent);
    // A pair of quotes is allowed and travels escaped. Without an interlocutor the two parameters
    // that name one are left out, not sent empty.
    EXPECT_EQ(archive.searchQueries().last(), QStringLiteral("messages=true&stripHtml=true&pattern=%22grupie%22"));
    EXPECT_EQ(last(), QStringLiteral("found"));
    const QJsonArray found = recorder->searchData.toObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("conversations")).toArray();
    // The words stand only in the conference's single message, so one conversation with one
    // message is found.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().toObject().value(QStringLiteral("messages")).toArray().size(), 1);

    ASSERT_TRUE(completes([&] {
        api->searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(QStringLiteral("a/b\\c (x|y)"), QStringLiteral("2001"), 1);
    }));
    // Slash and backslash are taken out, so "a/b\c" becomes "abc". The brackets and the bar are
    // kept and escaped, although simplifyPattern would drop them: what is sent and what hits are
    // looked up with are prepared differently.
    EXPECT_EQ(archive.searchQueries().last(),
              QStringLiteral("messages=true&stripHtml=true&interlocutorID=2001&interlocutorType=1&pattern=abc%20%28x%7Cy%29"));

    ASSERT_TRUE(completes([&] {
        api->searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(QStringLiteral("plik"), QStringLiteral("2001"), 1);
    }));
    // No seeded message text holds this word. It stands in the file's name and address, so the hit
    // is listed among the attachments.
    EXPECT_EQ(recorder->searchData.toObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("attachments")).toArray().size(), 1);
}

TEST_F(ArchiveAPITest, ASearchOfALargeArchiveIsAnsweredInFull)
{
    // 30,000 texts holding the word, some 4 MB of answer, as a large archive gives it.
    QList<Archived> history;
    // Twenty messages to a conversation, by whole-number division: messages 0 to 19 fall in the
    // first, 20 to 39 in the next.
    for (quint64 i = 0; i < 30000; ++i)
        history << Archived{0x1000 + i, 0x100 + i / 20, qint64(1000 + i), QStringLiteral("2001"), QStringLiteral("Jak się masz?"), 1};
    archive.setHistory(QStringLiteral("2001"), history);
    ASSERT_TRUE(completes([&] {
        api->searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(QStringLiteral("się"), std::nullopt, std::nullopt);
    }));
    ASSERT_EQ(last(), QStringLiteral("found"));
    const QJsonArray found = recorder->searchData.toObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("conversations")).toArray();
    // 30,000 messages in groups of 20 make 1500 conversations. An answer cut short would not parse
    // as JSON, so it could not have been told as "found" above.
    EXPECT_EQ(found.size(), 1500);
}

// Crosses eight outcomes with six requests. completes() checks in each of the 48 rounds that there
// is exactly one callback, and the table says which.
TEST_F(ArchiveAPITest, FaultsOfTheServiceEndEveryRequestWithOneCallback)
{
    // The step names where in the service the fault is set, and must be the one that the request
    // reaches.
    struct Request {
        const char* name;
        Step step;
        std::function<void(QXArchiveAPI&)> start;
    };
    // The conversation to delete does not exist. The seeded data thus stays the same for all
    // rounds, and the deletion fails even where there is no fault.
    const Request requests[] = {
        {"interlocutors", Step::Interlocutors, [](QXArchiveAPI& a) { a.interlocutorsRequest(); }},
        {"conversations", Step::ConversationsInfo,
         [](QXArchiveAPI& a) { a.conversationsRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("2001"), 1); }},
        {"messages", Step::Conversations, [](QXArchiveAPI& a) { a.messagesRequestWithConversationsID(QStringLiteral("a")); }},
        {"attachments", Step::Attachments, [](QXArchiveAPI& a) { a.attachmentsRequestWithConversationsID(QStringLiteral("a")); }},
        {"search", Step::Search,
         [](QXArchiveAPI& a) { a.searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(QStringLiteral("hej"), std::nullopt, std::nullopt); }},
        {"deletion", Step::DeleteConversation, [](QXArchiveAPI& a) { a.deleteRequestWithConversationsID(QStringLiteral("zz")); }},
    };
    // The expected callback by kind of request. The four fetches share a column, as they answer
    // alike to each fault.
    struct Outcome {
        Fault fault;
        const char* fetch;
        const char* search;
        const char* deletion;
    };
    // The kinds differ where the answer arrives but is poor. A body that is no JSON ends a search
    // as finished, without a value. JSON without a result fails a fetch, while a search passes it
    // on as found. A failure status in the answer stops neither of them.
    const Outcome outcomes[] = {
        {Fault::None, "received", "found", "not deleted"},
        {Fault::ServerError, "not received", "search failed", "not deleted"},
        {Fault::NotJson, "not received", "found nothing readable", "not deleted"},
        {Fault::EmptyBody, "not received", "found nothing readable", "not deleted"},
        {Fault::NoResult, "not received", "found", "not deleted"},
        {Fault::FailureStatus, "received", "found", "not deleted"},
        {Fault::Slow, "received", "found", "not deleted"},
        {Fault::Stalled, "not received", "search failed", "not deleted"},
    };
    for (const Outcome& outcome : outcomes) {
        for (const Request& request : requests) {
            SCOPED_TRACE(testing::Message() << request.name << " with fault " << int(outcome.fault));
            // Set anew in each round, which also replaces the fault that the row before left on
            // this step.
            archive.setFault(request.step, outcome.fault);
            ASSERT_TRUE(completes([&] {
                request.start(*api);
                if (outcome.fault == Fault::Stalled) {
                    // A stalled request would otherwise wait on. It is cut only when the service
                    // is holding the answer, so the loss falls after the request has arrived.
                    ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().stalledAnswers() == 1; }));
                    archive.fixture().dropConnections();
                }
            }));
            const char* expected = request.step == Step::Search ? outcome.search
                                   : request.step == Step::DeleteConversation ? outcome.deletion
                                                                              : outcome.fetch;
            EXPECT_EQ(last(), QString::fromLatin1(expected));
        }
    }
}

// Three situations in turn: no address for the service, a token it refuses, and a delegate that
// does nothing.
TEST_F(ArchiveAPITest, WithoutAServiceOrADelegateNothingHangs)
{
    // With no services configured the request cannot be sent, but whoever asked must still get the
    // callback.
    configuration->setCurrentConfigurator(configuratorWithServices({}));
    ASSERT_TRUE(completes([&] { api->interlocutorsRequest(); }));
    EXPECT_EQ(last(), QStringLiteral("not received"));
    ASSERT_TRUE(completes([&] { api->deleteRequestWithConversationsID(QStringLiteral("a")); }));
    EXPECT_EQ(last(), QStringLiteral("not deleted"));
    // Shows that the two callbacks above came from the client itself and not from an answer.
    EXPECT_TRUE(archive.fixture().requests().isEmpty());

    // A token the service does not know: 401, told as any failed answer.
    configuration->setCurrentConfigurator(configuratorWithServices({{QStringLiteral("archive"), apiURL(archive.baseURL().toString())}}));
    profile->setAccessToken(QStringLiteral("stale"));
    ASSERT_TRUE(completes([&] { api->interlocutorsRequest(); }));
    EXPECT_EQ(last(), QStringLiteral("not received"));
    ASSERT_TRUE(completes([&] { api->deleteRequestWithConversationsID(QStringLiteral("a")); }));
    EXPECT_EQ(last(), QStringLiteral("not deleted"));
    ASSERT_TRUE(completes([&] {
        api->searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(QStringLiteral("hej"), std::nullopt, std::nullopt);
    }));
    EXPECT_EQ(last(), QStringLiteral("search failed"));
    // The token is made good again and the service's log emptied, so that the last step can count
    // its own request alone.
    profile->setAccessToken(kToken);
    archive.fixture().clearRequests();

    // A delegate that answers nothing: the request still ends and takes its indicator count back.
    const auto silent = std::make_shared<QXArchiveAPIDelegate>();
    // From here on the recorder hears nothing, so completes() cannot be used; the end of the
    // request has to be seen in other ways.
    api->setDelegate(silent);
    api->interlocutorsRequest();
    // The indicator alone could also stand at 0 before the request has begun, so the wait asks for
    // the arrived request as well.
    ASSERT_TRUE(qxtest::runUntil([&] { return application->indicator == 0 && archive.fixture().requests().size() == 1; }));
}

} // namespace
