/*
 * Builds links as text, gives each to a link view through the fixture's linkView and reads back
 * what the view shows, copies or hands to its delegate. The helpers at the top compose the links,
 * and sendingFile sets up a transfer that a test then drives through the record: by percentage, by
 * interruption or by the answer to the cancel question. After a record changes, the tests run
 * drainEvents and then layoutIfNeeded before they read the view, since the change has to arrive
 * first and be laid out second. The last test fetches real previews over HTTPS from a service on
 * the same machine.
 */
#include "tests/modules/chatcells/CellsTestSupport.h"

#include "modules/chats/cells/QXPreviewManager.h"
#include "modules/edisc/QXEdiscSentFile.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/net/TrustStore.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/PeeksService.h"
#include "tests/peer/web/WebServiceFixture.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TestDriver.h"

namespace {

using namespace cells_test;

// A null name or size leaves its parameter out of the link altogether, which is how the table of
// kinds gets a file with no name and no size. An empty string that is not null would still add the
// parameter, with nothing after the equals sign.
QString edisc(const QString& ticket, const QString& name = QStringLiteral("notes.txt"),
              const QString& size = QStringLiteral("1,5 kB"))
{
    // The ticket goes in as it stands, so it must hold only characters that need no escaping in a
    // link; name and size are escaped, as the default size has a comma and a space in it.
    QString link = QStringLiteral("qx-edisc:///index?index_mode=sent&index_ticketId=%1").arg(ticket);
    if (!name.isNull())
        link += QStringLiteral("&index_fileName=") + QXChatsLinkView::escapedLinkText(name);
    if (!size.isNull())
        link += QStringLiteral("&index_fileSize=") + QXChatsLinkView::escapedLinkText(size);
    return link;
}

// The signature is fixed, so the message alone decides what differs between two gifts. A null
// message is still passed on as a parameter, and the view is expected to put a stock text in its
// place.
QString gift(const QString& message)
{
    return QXChatsLinkView::linkWithSchemeAndParameters(
        QXChatsLinkView::kGiftScheme,
        {{QStringLiteral("index_notifMsg"), message}, {QStringLiteral("index_giftSignature"), QStringLiteral("od Ali")}});
}

QString conference(const QVariantMap& params)
{
    return QXChatsLinkView::linkWithSchemeAndParameters(QXChatsLinkView::kConferenceScheme, params);
}

class LinkViewTest : public CellsTest {
public:
    // The shown labels' texts, in the order of the view's label fields.
    static QStringList shownTexts(QXChatsLinkView* view)
    {
        // Hidden labels are skipped, but a shown label with no text still adds an empty string.
        // The length of the list therefore tells how many labels are shown: an archive link gives
        // "a.pdf", "2 MB" and two empty strings, which is four shown labels.
        QStringList texts;
        for (ui::Label* label : {view->titleLabel(), view->linkLabel(), view->descriptionLabel(), view->openLabel()})
            if (label && !label->isHidden())
                texts << label->text();
        return texts;
    }
    // A view that was not made counts as not shown, so a check for false passes both for a missing
    // view and for a hidden one.
    static bool shown(ui::View* view) { return view && !view->isHidden(); }

    // A file being sent under `ticket`, whose transfer counts its cancellations in `cancelled`.
    std::shared_ptr<QXEdiscSentFile> sendingFile(const QString& ticket, int& cancelled)
    {
        // The record comes from the manager by its ticket, so a link view made later with the same
        // ticket in its link has this record to find.
        auto manager = context->ediscManager();
        auto record = manager->sentFileForTicketId(ticket);
        record->setTicket({{QStringLiteral("id"), ticket},
                           {QStringLiteral("recipient"), QStringLiteral("2000")},
                           {QStringLiteral("send_status"), QStringLiteral("in_progress")}});
        // One map goes to both the record and the request; the path in it is what the two have in
        // common, and cancelling has nothing else here to match them by.
        const QVariantMap file{{QStringLiteral("path"), QStringLiteral("drive:/") + ticket}};
        record->setFile(file);
        // The counter is held by reference, so the caller's variable has to live as long as the
        // request can still be run.
        manager->addCancelableRequest({file, [&cancelled] { ++cancelled; }});
        return record;
    }
};

TEST_F(LinkViewTest, CapitalWebAddressShownLowerCasedAndTappedAsWritten)
{
    auto* view = linkView(QStringLiteral("WWW.Example.PL/A"));
    ASSERT_EQ(view->type(), QXChatsLinkKind::WebAddress);
    // Without a preview the icon stands in the thumbnail's place; the two are not shown together.
    EXPECT_TRUE(shown(view->downloadIcon()));
    EXPECT_FALSE(shown(view->thumbnail()));
    EXPECT_EQ(shownTexts(view), QStringList{QStringLiteral("www.example.pl/a")});
    ui::TestDriver::tap(view);
    ASSERT_EQ(linkDelegate->clicked.size(), 1);
    // QUrl lower-cases the host by itself on both sides of the comparison, so it is the capital A
    // of the path that proves the address was kept as written. The scheme is added, as the link
    // had none.
    EXPECT_EQ(linkDelegate->clicked.first(), QUrl(QStringLiteral("http://WWW.Example.PL/A")));
}

TEST_F(LinkViewTest, KindsWithTheirTexts)
{
    // Some rows show a rule: the line break at the start of a gift's message is dropped, privilege
    // 0 reads as leaving and 2 as joining, and a conference action the view does not know gives
    // the odd mark "<?}" instead of an empty row.
    const struct {
        QString link;
        QStringList texts;
    } cases[] = {
        {gift(QStringLiteral("\nWszystkiego dobrego")), {QStringLiteral("Wszystkiego dobrego"), QStringLiteral("od Ali")}},
        {gift(QString()), {QStringLiteral("Dostałeś prezent"), QStringLiteral("od Ali")}},
        {edisc(QStringLiteral("T7"), QString(), QString()), {QStringLiteral("Bez nazwy"), QStringLiteral("Nieznany"), QString(), QString()}},
        {conference({{QStringLiteral("index_action"), QStringLiteral("membershipChanged")},
                     {QStringLiteral("index_senderId"), QStringLiteral("4242")},
                     {QStringLiteral("index_newPrivilege"), QStringLiteral("0")}}),
         {QStringLiteral("4242 opuszcza rozmowę")}},
        {conference({{QStringLiteral("index_action"), QStringLiteral("membershipChanged")},
                     {QStringLiteral("index_senderId"), QStringLiteral("4242")},
                     {QStringLiteral("index_newPrivilege"), QStringLiteral("2")}}),
         {QStringLiteral("4242 dołącza do rozmowy")}},
        {conference({{QStringLiteral("index_action"), QStringLiteral("other")}}), {QStringLiteral("<?}")}},
        {conference({{QStringLiteral("index_action"), QStringLiteral("noInterlocutors")}}),
         {QStringLiteral("Wszyscy uczestnicy opuścili rozmowę.\nBez żadnych uczestników nie możesz już w niej pisać.\n"
                         "Zaproś nowych uczestników do rozmowy.")}},
        {QStringLiteral("qx-unknownmessagetype://a=1"), {QStringLiteral("Wiadomość nieznanego typu")}},
        {QStringLiteral("qx-archiveedisc://fileName=a.pdf&fileSize=2%20MB&fileUrl=drive%3A%2F%2Fx"),
         {QStringLiteral("a.pdf"), QStringLiteral("2 MB"), QString(), QString()}},
    };
    for (const auto& c : cases) {
        auto* view = linkView(c.link);
        EXPECT_EQ(shownTexts(view), c.texts) << c.link.toStdString();
        // Each view goes before the next case makes its own, so no two views of the table exist at
        // once.
        delete view;
    }
}

TEST_F(LinkViewTest, CopyOnlyForWebImageGiftAndUnknown)
{
    const struct {
        QString link;
        bool copy;
    } cases[] = {
        {QStringLiteral("http://a.pl/x"), true},
        {QStringLiteral("qx-embedimg://size=10&crc32=-5&qx=7"), true},
        {gift(QStringLiteral("hi")), true},
        {QStringLiteral("qx-unknownmessagetype://a=1"), true},
        {edisc(QStringLiteral("T1")), false},
        {QStringLiteral("qx-archiveedisc://fileName=a"), false},
        {QStringLiteral("qx-notification://index_body=x"), false},
        {conference({{QStringLiteral("index_action"), QStringLiteral("noInterlocutors")}}), false},
    };
    for (const auto& c : cases) {
        auto* view = linkView(c.link);
        EXPECT_EQ(view->offersCopyMenu(), c.copy) << c.link.toStdString();
        // copy is called for the kinds that do not offer it as well: the menu's offer and the
        // copying are separate, and what lands on the pasteboard is the whole link, not the text
        // shown.
        view->copy(nullptr);
        EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), c.link);
        delete view;
    }
}

TEST_F(LinkViewTest, TextOfNoKindStartsFromNothingAndOpensNothingOfItsOwn)
{
    auto* view = linkView(gift(QStringLiteral("hi")));
    // The view already holds a gift, so a title or signature left over from the first link would
    // show up in the checks below.
    view->setLink(QStringLiteral("qx-chats://chat?id=1"));
    view->layoutIfNeeded();
    EXPECT_FALSE(view->type());
    EXPECT_TRUE(shownTexts(view).isEmpty());
    EXPECT_FALSE(shown(view->thumbnail()));
}

TEST_F(LinkViewTest, TransferFromSendingToSentHidesProgressAndClosesTheQuestion)
{
    int cancelled = 0;
    auto record = sendingFile(QStringLiteral("T1"), cancelled);
    record->setPercentDone(0.25f);
    // The events are drained before the view exists, so the quarter done cannot reach it as a
    // change; the view has to read it from the record when it is given the link.
    qxtest::drainEvents();

    auto* view = linkView(edisc(QStringLiteral("T1")));
    EXPECT_TRUE(shown(view->progressBar()));
    EXPECT_TRUE(shown(view->cancelButton()));
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.25f);
    EXPECT_EQ(view->openLabel()->text(), QStringLiteral("Wysyłanie..."));
    const auto theme = appDelegate->themeManager();
    EXPECT_EQ(view->titleLabel()->textColor().qColor(), theme->colorNamed(kQXThemeChatsLinkViewEdiscLinkInactiveColor).qColor());

    ui::TestDriver::tap(view->cancelButton());
    ASSERT_TRUE(view->cancelAlert());
    EXPECT_EQ(view->cancelAlert()->message(), QStringLiteral("Czy na pewno przerwać wysyłanie pliku?"));
    EXPECT_TRUE(linkDelegate->clicked.isEmpty()) << "the button is no tap on the link";

    // The transfer finishes while the question is still open. The alert must go away by itself,
    // and its going must not count as an answer, so the counter stays at 0.
    record->setPercentDone(1.0f);
    qxtest::drainEvents();
    view->layoutIfNeeded();
    EXPECT_FALSE(view->cancelAlert());
    EXPECT_FALSE(ui::TestDriver::visibleAlertView());
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(shown(view->progressBar()));
    EXPECT_FALSE(shown(view->cancelButton()));
    EXPECT_EQ(view->openLabel()->text(), QStringLiteral("Otwórz ≫"));
    EXPECT_EQ(view->titleLabel()->textColor().qColor(), theme->colorNamed(kQXThemeChatsLinkViewEdiscLinkActiveColor).qColor());
    // If the theme gave both states one colour, the two title checks above would pass even when
    // the title did not change.
    EXPECT_NE(theme->colorNamed(kQXThemeChatsLinkViewEdiscLinkActiveColor).qColor(),
              theme->colorNamed(kQXThemeChatsLinkViewEdiscLinkInactiveColor).qColor());
}

// An upload the sign-out broke off says so in the word alone, greyed, with nothing left to stop
// and a tap that opens nothing.
TEST_F(LinkViewTest, AnUploadBrokenOffSaysSoWithoutProgressOrCancel)
{
    int cancelled = 0;
    auto record = sendingFile(QStringLiteral("T3"), cancelled);
    auto* view = linkView(edisc(QStringLiteral("T3")));
    // Proves the bar was there before the break, so that its absence afterwards is due to
    // setInterrupted.
    ASSERT_TRUE(shown(view->progressBar()));
    record->setInterrupted();
    qxtest::drainEvents();
    view->layoutIfNeeded();
    EXPECT_EQ(view->openLabel()->text(), QStringLiteral("Przerwano"));
    EXPECT_FALSE(shown(view->progressBar()));
    EXPECT_FALSE(shown(view->cancelButton()));
    const auto theme = appDelegate->themeManager();
    EXPECT_EQ(view->titleLabel()->textColor().qColor(), theme->colorNamed(kQXThemeChatsLinkViewEdiscLinkInactiveColor).qColor());
    // The record is asked directly instead of through a tap on the view. The manager must be left
    // without a preview controller, and the counter shows that a break does not run the cancel
    // request either.
    record->showInViewController(nullptr);
    EXPECT_FALSE(context->ediscManager()->previewController());
    EXPECT_EQ(cancelled, 0);
}

TEST_F(LinkViewTest, CancelQuestionAnsweredStopsTheTransfer)
{
    int cancelled = 0;
    auto record = sendingFile(QStringLiteral("T2"), cancelled);
    auto* view = linkView(edisc(QStringLiteral("T2")));
    view->cancelButtonPressed();
    // Going back closes the question and leaves the transfer running. The second press then has to
    // bring up a new question, so the first answer must not leave the view believing that one is
    // still open.
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Wróć")));
    EXPECT_EQ(cancelled, 0);
    view->cancelButtonPressed();
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Przerwij")));
    EXPECT_EQ(cancelled, 1);
}

TEST_F(LinkViewTest, PreviewFromTheLoopbackServiceComesIntoAShownLink)
{
    // The test authority has to be trusted before the first request, or the handshake with the
    // service would fail and no preview would come.
    net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
    auto fixture = peer::WebServiceFixture::https();
    peer::PeeksService service(*fixture, "view-token");
    const QString base = fixture->baseURL().toString();
    // The address is captured by value because the source is kept and called later, whenever the
    // manager needs the service.
    QXPreviewManager::setServiceSource([base] { return QXPreviewManager::Service{base, QStringLiteral("view-token")}; });
    // The time in milliseconds makes the address new on each run, so a preview kept from an
    // earlier run could not answer in place of the service.
    const QString page = QStringLiteral("https://news.example.pl/item-%1").arg(QDateTime::currentMSecsSinceEpoch());

    auto* view = linkView(page);
    EXPECT_TRUE(shown(view->downloadIcon())) << "the sole link until the preview comes";
    auto* other = linkView(QStringLiteral("https://elsewhere.pl/"));
    // An empty queue means both pages have been dealt with, so the second view can be checked
    // below without another wait.
    ASSERT_TRUE(qxtest::runUntil([&] { return QXPreviewManager::sharedPreviewManager()->fetchQueue().isEmpty(); }));
    view->layoutIfNeeded();
    EXPECT_TRUE(shown(view->thumbnail()));
    EXPECT_FALSE(shown(view->downloadIcon()));
    EXPECT_EQ(shownTexts(view), (QStringList{QStringLiteral("Title of ") + page, QStringLiteral("news.example.pl"),
                                             QStringLiteral("About ") + page}));
    EXPECT_DOUBLE_EQ(view->titleLabel()->alpha(), 1.0);
    // The size is that of the picture the service supplies, so this tells a fetched thumbnail from
    // a placeholder.
    EXPECT_EQ(view->thumbnail()->image().qImage().size(), QSize(40, 30));
    other->layoutIfNeeded();
    EXPECT_EQ(shownTexts(other), (QStringList{QStringLiteral("Title of https://elsewhere.pl/"), QStringLiteral("elsewhere.pl"),
                                              QStringLiteral("About https://elsewhere.pl/")}))
        << "each view takes only its own page";
    // The source is static and would outlast this test, leaving later ones pointed at a service
    // that is gone.
    QXPreviewManager::setServiceSource({});
}

} // namespace
