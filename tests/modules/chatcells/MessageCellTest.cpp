/*
 * Checks how a chat row turns a message into parts and draws them. The body is cut at its
 * attachments' contents into texts and links, and the same split decides the row's height and
 * which labels and link views appear. Most tests make a message in an active chat, put it in a
 * cell inside the window and compare the laid-out frames with heights worked out from the parts.
 * Others change the message under a live cell, reuse the cell for another message, or show an
 * archived message in place of a stored one.
 */
#include "tests/modules/chatcells/CellsTestSupport.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "modules/chats/cells/QXSeparatorView.h"
#include "modules/archive/QXArchiveChatsMessage.h"
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"
#include "modules/emoticons/QXNewEmoticonLabel.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"

namespace {

using namespace cells_test;

const QString kWeb = QStringLiteral("https://example.pl/page");

// Only the content differs between entries; the id is 0 throughout, so nothing in these tests can
// depend on telling attachments apart by id.
QVariantList attachments(const QStringList& contents)
{
    QVariantList list;
    for (const QString& content : contents)
        list << QVariantMap{{QStringLiteral("content"), content}, {QStringLiteral("id"), 0}};
    return list;
}

class MessageCellTest : public CellsTest {
public:
    std::shared_ptr<QXChatsMessage> message(const QString& body, const QStringList& contents = {})
    {
        // The chat is asked for with the same person each time, so messages made within one test
        // are meant for one conversation.
        auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({person(chats_test::kA)}, *context);
        auto made = append(chat, chats_test::kA, body);
        // The attachments are set after the message has been appended; the split reads them from
        // the message when it is asked, so this must come before the message goes to a cell.
        made->setAttachments(attachments(contents));
        return made;
    }
    qreal textHeight(const QString& text, qreal width)
    {
        // Adds up the line heights the shared data source gives for the cell's own message font.
        // This is the expected height of one text part, so the width must be the one the row is
        // measured with, or lines would break elsewhere.
        auto source = QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource();
        qreal total = 0;
        for (qreal line : source->lineHeightsForRefactoredTextFontWidth(*source->refactoredTextForWidth(text, width),
                                                                        QXChatsBestTableViewCell::messageFont(), width))
            total += line;
        return total;
    }
    QXChatsBestTableViewCell* cell(const std::shared_ptr<QXArchiveMessageReading>& shown, const QString& name = QString())
    {
        // An empty name, which is the default, gives a row without header and time. The window
        // takes the cell as a subview, and the layout is run here so that callers can read frames
        // at once.
        auto* made = new QXChatsBestTableViewCell(ui::TableViewCellStyle::Default, QXChatsBestTableViewCell::kReuseIdentifier);
        made->setFrame(QRectF(0, 0, 320, 120));
        made->setMessage(shown);
        made->setViaSMS(false);
        made->setInterlocutorShowName(name);
        made->setMe(false);
        window->addSubview(made);
        made->layoutIfNeeded();
        return made;
    }
    template <class T>
    std::vector<T*> shown(QXChatsBestTableViewCell* made)
    {
        // Looks only at direct subviews of the content view, in their order there. Tests that read
        // labels[0] as the text before a link and labels[1] as the text after it rely on that
        // order.
        std::vector<T*> views;
        for (ui::View* view : made->contentView()->subviews())
            if (auto* typed = dynamic_cast<T*>(view); typed && !typed->isHidden())
                views.push_back(typed);
        return views;
    }
};

TEST_F(MessageCellTest, BodySplitIntoTextAndLinkParts)
{
    const QString chats = QStringLiteral("qx-chats://chat?id=1");
    // Contents are looked for in the order of the attachments, each after the end of the one
    // before. In "a L1 b L2" the first content, L2, is found at 7; L1 is then sought behind it and
    // not found, so "a L1 b " stays one text. Blanks at the end of the body are cut, and a body of
    // blanks alone gives no parts. A carriage return with a line feed becomes a single line feed.
    const struct {
        QString body;
        QStringList contents;
        QStringList parts;
    } cases[] = {
        {QStringLiteral(" \n\r\n  \n"), {}, {}},
        {QStringLiteral("abc  \n\n"), {}, {QStringLiteral("abc")}},
        {kWeb, {kWeb}, {kWeb}},
        {QStringLiteral("see ") + kWeb + QStringLiteral("\nbye"), {kWeb},
         {QStringLiteral("see "), kWeb, QStringLiteral("\nbye")}},
        {QStringLiteral("see ") + kWeb, {}, {QStringLiteral("see ") + kWeb}},
        // contents out of the body's order, or only in the cut blanks, stay text
        {QStringLiteral("a L1 b L2"), {QStringLiteral("L2"), QStringLiteral("L1")}, {QStringLiteral("a L1 b "), QStringLiteral("L2")}},
        {QStringLiteral("ab\r\ncd"), {}, {QStringLiteral("ab\ncd")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXChatsBestTableViewCell::refactorMessage(*message(c.body, c.contents)), c.parts) << c.body.toStdString();

    auto noContent = message(QStringLiteral("x"));
    // An attachment without a content has nothing to look for in the body, so it must not cut the
    // text or add an empty part.
    noContent->setAttachments({QVariantMap{{QStringLiteral("id"), 3}}});
    EXPECT_EQ(QXChatsBestTableViewCell::refactorMessage(*noContent), QStringList{QStringLiteral("x")});

    // A qx-chats address is no kind a link view draws: it stays text.
    const auto own = message(chats, {chats});
    EXPECT_EQ(QXChatsBestTableViewCell::refactorMessage(*own), QStringList{chats});
    EXPECT_FALSE(QXChatsBestTableViewCell::isLinkPart(*own, chats));
}

TEST_F(MessageCellTest, PartsHeightAndLayoutComeFromOneSplit)
{
    using Part = QXChatsBestTableViewCell::Part;
    const QString shortWeb = QStringLiteral("www.a.pl");
    // The flag has to come from the split and not from comparing strings. In the first case the
    // body is the address twice with one attachment: the first half is the link and the second
    // half, though the same text, is not. A second attachment with the same content makes a second
    // link only if the body holds it twice. A content that is no link still cuts the body, but
    // both pieces stay text.
    const struct {
        const char* name;
        QString body;
        QStringList contents;
        std::vector<Part> parts;
    } cases[] = {
        {"leftover equal to the link", shortWeb + shortWeb, {shortWeb}, {{shortWeb, true}, {shortWeb, false}}},
        {"two links of two attachments", kWeb + kWeb, {kWeb, kWeb}, {{kWeb, true}, {kWeb, true}}},
        {"one link of two attachments", kWeb, {kWeb, kWeb}, {{kWeb, true}}},
        {"text before equal to the link", shortWeb + QStringLiteral(" ") + shortWeb, {shortWeb},
         {{shortWeb, true}, {QStringLiteral(" ") + shortWeb, false}}},
        {"a content that is no link", QStringLiteral("ab ab"), {QStringLiteral("ab")},
         {{QStringLiteral("ab"), false}, {QStringLiteral(" ab"), false}}},
    };
    const qreal width = 300;
    for (const auto& c : cases) {
        const auto sent = message(c.body, c.contents);
        EXPECT_EQ(QXChatsBestTableViewCell::splitBodyWithAttachments(c.body, attachments(c.contents)), c.parts) << c.name;
        // Without a name the row starts from 5 and adds 60 for each link and the measured height
        // for each text. Two links and no text give 5 + 60 + 60 = 125.
        qreal expected = 5;
        int links = 0;
        for (const Part& part : c.parts) {
            expected += part.link ? 60 : textHeight(part.text, width);
            links += part.link ? 1 : 0;
        }
        const qreal height = QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(width, *sent, false).height();
        EXPECT_DOUBLE_EQ(height, expected) << c.name;
        auto* made = cell(sent);
        // The cell was first laid out at a height of 120; it now gets the computed one, as a table
        // would give it, so the check below is made against the real row.
        made->setFrame(QRectF(0, 0, 320, height));
        made->layoutIfNeeded();
        EXPECT_EQ(shown<QXChatsLinkView>(made).size(), size_t(links)) << c.name;
        // Nothing the row draws reaches past its height.
        for (ui::View* view : made->contentView()->subviews())
            if (!view->isHidden() && (dynamic_cast<QXChatsLinkView*>(view) || dynamic_cast<QXNewEmoticonLabel*>(view))) {
                EXPECT_LE(view->frame().bottom(), height) << c.name;
            }
    }
}

TEST_F(MessageCellTest, RowHeights)
{
    const qreal width = 300;
    // With a name the header takes the place of the 5 and is not added to it: a blank message is 5
    // high without a name and exactly the header with one.
    const qreal header = QXChatsBestTableViewCell::interlocutorFont().lineHeight() + 10;
    const auto height = [&](const std::shared_ptr<QXChatsMessage>& m, bool withName) {
        return QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(width, *m, withName).height();
    };
    EXPECT_DOUBLE_EQ(height(message(QStringLiteral("  \n\n")), false), 5);
    EXPECT_DOUBLE_EQ(height(message(QStringLiteral("  \n\n")), true), header);
    EXPECT_DOUBLE_EQ(height(message(kWeb, {kWeb}), false), 65);
    const QString before = QStringLiteral("see ");
    // The texts before and after the link are measured separately, since each is a label of its
    // own. Measured as one string they would come to a single line and the row would be too low.
    EXPECT_DOUBLE_EQ(height(message(before + kWeb + QStringLiteral(" after"), {kWeb}), true),
                     header + 60 + textHeight(before, width) + textHeight(QStringLiteral(" after"), width));
    const QString chats = QStringLiteral("qx-chats://chat?id=1");
    // The address is attached but is no kind of link the row draws, so it counts by its text
    // height and not as 60.
    EXPECT_DOUBLE_EQ(height(message(chats, {chats}), false), 5 + textHeight(chats, width));
    EXPECT_EQ(QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(width, *message(kWeb), false).width(),
              width);
}

// An own text waiting for the server: faint, with the clock. Acknowledged, it turns opaque and
// the clock goes; refused (or its wait ended otherwise), it turns opaque with the not-delivered
// mark in place of the clock.
TEST_F(MessageCellTest, AWaitingTextShowsItsAcknowledgementOrItsRefusal)
{
    struct Case {
        const char* ending;
        bool acked;
        bool iconHidden;
        const char* icon;
    };
    for (const Case& c : {Case{"acknowledged", true, true, "ic_sending_message"},
                          Case{"refused", false, false, "ic_message_not_delivered"}}) {
        SCOPED_TRACE(c.ending);
        auto waiting = message(QStringLiteral("hello"));
        // Waiting means not acknowledged and still waiting. Both flags false is the refused state,
        // which shows the other mark, so the two have to be set together.
        waiting->setAcked(false);
        waiting->setWaiting(true);
        auto* made = cell(waiting, QStringLiteral("Ala"));
        // These labels are read again after the message has changed, so the cell must restyle the
        // label it has and not replace it.
        auto labels = shown<QXNewEmoticonLabel>(made);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_DOUBLE_EQ(labels[0]->alpha(), 0.3);
        EXPECT_FALSE(made->sendingIcon()->isHidden());
        EXPECT_EQ(made->sendingIcon()->image().name(), QStringLiteral("ic_sending_message"));
        EXPECT_LE(labels[0]->frame().right(), made->sendingIcon()->frame().left()) << "the text keeps clear of the clock";
        EXPECT_FALSE(made->timeLabel()->text().isEmpty());
        EXPECT_FALSE(made->separatorView()->isHidden());

        // The acknowledgement is set before the wait ends. The other way round the message would
        // pass through the refused state for a moment.
        waiting->setAcked(c.acked);
        waiting->setWaiting(false);
        // Nothing sets the message again or asks for a layout, so the cell itself must have
        // noticed the change for this call to do anything.
        made->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(labels[0]->alpha(), 1.0);
        EXPECT_EQ(made->sendingIcon()->isHidden(), c.iconHidden);
        // An acknowledged message hides the icon but leaves the clock's image in it; only a
        // refusal swaps the image.
        EXPECT_EQ(made->sendingIcon()->image().name(), QString::fromLatin1(c.icon));
        EXPECT_FALSE(made->sendingIcon()->image().isNull());
        if (!c.iconHidden) {
            EXPECT_LE(labels[0]->frame().right(), made->sendingIcon()->frame().left()) << "the text keeps clear of the mark";
        }
    }
}

TEST_F(MessageCellTest, NoNameMeansNoHeaderAndNoTime)
{
    auto* made = cell(message(QStringLiteral("hello")));
    EXPECT_TRUE(made->timeLabel()->text().isEmpty());
    EXPECT_EQ(made->nameLabel()->frame(), QRectF());
    // A row without a name may either have made no separator or keep a hidden one; both are
    // accepted.
    EXPECT_TRUE(!made->separatorView() || made->separatorView()->isHidden());
    auto labels = shown<QXNewEmoticonLabel>(made);
    ASSERT_EQ(labels.size(), 1u);
    // With no header the text starts 3 below the top of the row.
    EXPECT_DOUBLE_EQ(labels[0]->frame().top(), 3);
}

TEST_F(MessageCellTest, LinksBetweenTextsWithSearchOffsetsAndReuse)
{
    // The body has two-character line ends, while offsets into the shown text count each as one.
    // This is what the offset checks below are about.
    const QString body = QStringLiteral("ab\r\n") + kWeb + QStringLiteral("\r\ncd");
    auto shownMessage = message(body, {kWeb});
    auto* made = cell(shownMessage);
    const qsizetype linkAt = 3; // "ab\n": the line end counts once
    // The range is one character at 3 + 2 = 5, inside the link. A search hit inside a link cannot
    // be drawn on a label, so the whole link view is marked.
    made->setHighlightedTextRanges({{linkAt + 2, 1}});
    made->layoutIfNeeded();
    auto labels = shown<QXNewEmoticonLabel>(made);
    auto links = shown<QXChatsLinkView>(made);
    ASSERT_EQ(labels.size(), 2u);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(labels[0]->textOffsetFromBody(), 0);
    // The address has 23 characters, so the second label begins at 3 + 23 = 26. Counting the first
    // line end as two would give 27 and shift highlights in that text by one.
    EXPECT_EQ(labels[1]->textOffsetFromBody(), linkAt + kWeb.size());
    EXPECT_TRUE(links[0]->isHighlightedForSearch());
    EXPECT_DOUBLE_EQ(links[0]->frame().height(), 60);
    // Parts are stacked without a gap, which is why the row's height is a plain sum.
    EXPECT_DOUBLE_EQ(links[0]->frame().top(), labels[0]->frame().bottom());

    // Reuse drops the link views but keeps the labels, so a label pointer taken before stays good
    // and the same object shows the new text.
    made->prepareForReuse();
    made->setMessage(message(QStringLiteral("plain")));
    made->layoutIfNeeded();
    EXPECT_EQ(shown<QXChatsLinkView>(made).size(), 0u);
    auto reused = shown<QXNewEmoticonLabel>(made);
    ASSERT_EQ(reused.size(), 1u);
    EXPECT_EQ(reused[0], labels[0]) << "labels are kept and placed again";
    EXPECT_EQ(reused[0]->plainText(), QStringLiteral("plain"));

    made->copy(nullptr);
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), QStringLiteral("plain"));
    EXPECT_TRUE(made->canPerformActionWithSender(QStringLiteral("copy:"), nullptr));
    EXPECT_FALSE(made->canPerformActionWithSender(QStringLiteral("paste:"), nullptr));
}

TEST_F(MessageCellTest, AnArchivedMessageIsShownAsTheStoredOneWouldBe)
{
    // The archive's file link and its attachment entry ("content", "qxMessageID").
    const QString file = QStringLiteral("qx-archiveedisc://fileName=a.txt&fileSize=2%20kB&fileUrl=drive%3A%2Fa.txt");
    const QString body = QStringLiteral("plik: ") + file;
    auto archived = std::make_shared<QXArchiveChatsMessage>();
    archived->setBody(body);
    archived->setTimestamp(clock->now());
    // The entry has a message id under another key and no "id" at all, so the split must go by the
    // content alone.
    archived->setAttachments({QVariantMap{{QStringLiteral("content"), file}, {QStringLiteral("qxMessageID"), QStringLiteral("13")}}});
    // With the flag set the archived text counts as delivered: it is opaque and carries neither
    // the clock nor the not-delivered mark.
    archived->setAcked(true);
    const auto stored = message(body, {file});

    EXPECT_EQ(QXChatsBestTableViewCell::refactorMessage(*archived), QXChatsBestTableViewCell::refactorMessage(*stored));
    // The table asks for the height before it has a cell, so the two message classes have to agree
    // here as well as in the split.
    EXPECT_DOUBLE_EQ(QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(300, *archived, true).height(),
                     QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(300, *stored, true).height());
    auto* made = cell(archived, QStringLiteral("Ala"));
    ASSERT_EQ(shown<QXChatsLinkView>(made).size(), 1u);
    auto labels = shown<QXNewEmoticonLabel>(made);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_DOUBLE_EQ(labels[0]->alpha(), 1.0);
    EXPECT_TRUE(made->sendingIcon()->isHidden());
    EXPECT_FALSE(made->timeLabel()->text().isEmpty());
}

TEST_F(MessageCellTest, SMSMarkAfterTheName)
{
    // Built by hand because the helper sets the SMS flag to false and lays the cell out before
    // returning.
    auto* made = new QXChatsBestTableViewCell(ui::TableViewCellStyle::Default, QXChatsBestTableViewCell::kReuseIdentifier);
    made->setFrame(QRectF(0, 0, 320, 80));
    made->setMessage(message(QStringLiteral("hi")));
    made->setViaSMS(true);
    made->setInterlocutorShowName(QStringLiteral("Ala"));
    made->setMe(false);
    window->addSubview(made);
    made->layoutIfNeeded();
    ASSERT_TRUE(made->sourceLabel());
    EXPECT_EQ(made->sourceLabel()->text(), QStringLiteral("przez SMS"));
    // The mark is placed from the name's right edge with a gap of 3, and must still end before the
    // time begins.
    EXPECT_DOUBLE_EQ(made->sourceLabel()->frame().left(), made->nameLabel()->frame().right() + 3);
    EXPECT_LE(made->sourceLabel()->frame().right(), made->timeLabel()->frame().left());
}

} // namespace
