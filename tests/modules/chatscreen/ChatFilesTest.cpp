// Sending pictures and videos from the chat screen: the picker's set-up, the partner's check,
// and the transfer through the loopback e-disc service into the chat.
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscSentFile.h"
#include "modules/status/QXContactExternals.h"

#include "Framework/QXFramework/QXCategories/NSString+DateStyle.h"
#include "platform/net/ManualReachability.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXPicturePickerFiles.h"
#include "tests/peer/AccountEvents.h"
#include "tests/peer/EdiscService.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace messages_test {
namespace {

// The loopback service is built with this token and openChatWithAla has the peer send the same one
// to the profile, so both sides of the e-disc sign-in agree.
const QString kFilesToken = QStringLiteral("edisc-token");
const QString kUnavailableAlert = QStringLiteral("Nie udało się wysłać pliku. Twój znajomy jest niedostępny.");

// Gives the bytes an upload is expected to carry. The tests compare byte for byte, so the quality
// has to match exactly; it is on Qt's scale of 0 to 100, and a picture quality of 0.6 is passed as
// 60.
QByteArray jpeg(const QImage& image, int quality)
{
    QByteArray data;
    // The buffer writes straight into `data`, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return data;
}

// The profile signed in to the loopback IM server with its e-disc on the loopback service,
// Ala on the contact list, and the chat screen showing the chat with her. The picker offers
// the files the test names.
class ChatFilesTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        // Replaces the process-wide reachability, so a test can switch between Wi-Fi and cellular
        // through `reachability`.
        net::Reachability::setReachabilityForInternetConnection(reachability);
        // File names carry the time of sending. With this clock a picture is named
        // "Obrazek_2026-03-04 05.06.07.jpg".
        clock->setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        QXPicturePickerFiles::install();
        // As the chat screen's registration at start does.
        QXChatsViewControllerChat::installEdiscChatMessages();
        // Each time the picker asks for a file it gets the next queued path, or an empty string
        // once the queue has run out. The lambda holds `this`, so TearDown has to remove it.
        QXPicturePickerFiles::setFileChooser([this](const QString&) { return files.isEmpty() ? QString() : files.takeFirst(); });
        configurationService.setAPIURL(QStringLiteral("edisc"), edisc.baseURL().toString());
        // Larger than the 1000 used as the cellular size limit, so an upload that was scaled by
        // mistake would differ from the expected bytes.
        picture = QImage(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(30, 120, 200));
        picturePath = folder.filePath(QStringLiteral("zdjecie.png"));
        // PNG is lossless: the pixels read back from this file equal those of `picture`, which
        // lets a test compare the upload with a JPEG made from `picture` directly.
        ASSERT_TRUE(picture.save(picturePath));
    }
    // Undoes SetUp's process-wide settings. The screen comes off the window before the fixture
    // drops its own pointer, and both happen while the base fixture is still standing.
    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        screen.reset();
        // The chooser and the settings after it are static, so they would otherwise last into the
        // next test, the chooser with a pointer to a destroyed fixture.
        QXPicturePickerFiles::setFileChooser(nullptr);
        QXPicturePicker::setMaker(nullptr);
        QXEdiscManager::setChatMessageSink(nullptr);
        MessagesTest::TearDown();
        // The manual reachability stays installed until the base fixture has finished its own
        // teardown.
        net::Reachability::setReachabilityForInternetConnection(nullptr);
    }
    // Adds the contacts, interlocutor contacts and e-disc managers to the context. The casts to
    // QXContactsManagerImpl below depend on the first of them.
    void extraMakers(QXContextMemberMakers& makers) override
    {
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
        QXEdiscManager::registerMemberMaker(makers);
    }
    // Signed in with a token for the e-disc, Ala listed with `status`, her chat on screen.
    void openChatWithAla(qint32 status = 2)
    {
        // A fatal ASSERT returns only from the function it stands in, so a call to a helper that
        // asserts is wrapped to stop the caller too.
        ASSERT_NO_FATAL_FAILURE(signIn());
        peer::sendAccessToken(*ownSession, kFilesToken);
        // The token travels over the IM session and arrives some time later. The set-up goes on
        // only once the profile holds it.
        ASSERT_TRUE(qxtest::runUntil([&] { return profile->accessToken() == kFilesToken; }));
        // The context hands out the contacts manager by its interface; the cast reaches the data
        // model on which the contact is created.
        const auto contacts = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(kAla));
        create->setShowName(QStringLiteral("Ala"));
        create->performOn(*contacts->dataModel());
        // Follows the creation of the contact, because setAlaStatus looks up Ala's externals by
        // her number.
        setAlaStatus(status);
        // The chat becomes active before the screen is made, so that it is among the pages the new
        // screen shows.
        withAla = openChat(kAla);
        ASSERT_TRUE(withAla);
        screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
        window->setRootViewController(screen);
        ui::TestDriver::layout();
    }
    // Turns the number into interlocutors and asks for the active chat with them. It needs no
    // sign-in, so the signed-out test uses it too; the tests that go on to send check the result
    // for null.
    std::shared_ptr<QXChatsChat> openChat(qint64 number)
    {
        return QXChatsChat::activeChatWithInterlocutorsInContext(
            QXChatsQXInterlocutor::interlocutorsWithQXNumbersAsStringInContext(QString::number(number), *context), *context);
    }
    // Writes the status straight into the contact's externals. No IM traffic is involved, so a
    // test can change it between the choice of a file and the acceptance of the preview.
    void setAlaStatus(qint32 status)
    {
        const auto contacts = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        contacts->contactExternalsWithUin(kAla)->setStatusCode(status);
    }
    // The chat's left button: the sheet, its gallery entry, then the chosen file.
    void pickFromSheet(const QString& file)
    {
        // The path is queued before the sheet opens, since the chooser takes it from `files` when
        // the picker asks.
        files << file;
        screen->sendFile();
        ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), QString());
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wyślij z galerii")));
        // Lets the pending events run, so that the picker has dealt with the file before the
        // caller looks at the preview.
        qxtest::drainEvents();
    }
    // The cast is on a reference, so a picker of another class throws here instead of giving a
    // null pointer.
    QXPicturePickerFiles& picker() { return dynamic_cast<QXPicturePickerFiles&>(*screen->picturePicker()); }
    // Presses "Wyślij" on the preview and lets its short pause pass.
    void acceptPreview()
    {
        const auto preview = picker().previewController();
        ASSERT_TRUE(preview);
        const auto items = preview->toolBarView()->items();
        // The two buttons tested stand at the ends of the toolbar; the three items between them
        // are not looked at.
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items.front()->title(), QStringLiteral("Anuluj"));
        EXPECT_EQ(items.back()->title(), QStringLiteral("Wyślij"));
        preview->acceptButtonPressed();
        // The second press stands for a double tap. It must not send the file again, which the
        // callers notice by the exact number of tickets they expect.
        preview->acceptButtonPressed();
        EXPECT_FALSE(items.front()->isEnabled());
        EXPECT_FALSE(items.back()->isEnabled());
        // Moves the test's clock past the pause without real waiting; the events drained next
        // carry out what was due.
        clock->advance(std::chrono::milliseconds(100));
        qxtest::drainEvents();
    }
    // Waits until there are exactly `tickets` tickets and each has received its bytes. The count
    // covers the whole test, so a second file is awaited with 2. A surplus ticket already present
    // keeps the condition false.
    bool uploaded(int tickets)
    {
        return qxtest::runUntil([&] {
            if (edisc.tickets().size() != tickets)
                return false;
            // The service lists a ticket before its file arrives, so the count alone would not
            // show that the upload is done.
            for (const auto& ticket : edisc.tickets())
                if (ticket.file.isEmpty())
                    return false;
            return true;
        });
    }
    // Without an alert the result is empty, so a comparison fails with a readable message and no
    // null pointer is followed.
    QString alertMessage() const
    {
        ui::AlertView* alert = ui::TestDriver::visibleAlertView();
        return alert ? alert->message() : QString();
    }

    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    // Accepts the shared token for the test's own number, the account that signIn uses.
    peer::EdiscService edisc{kFilesToken, QString::number(kOwn)};
    QTemporaryDir folder;
    // Paths still to be handed out by the file chooser, first in, first out.
    QStringList files;
    QImage picture;
    QString picturePath;
    std::shared_ptr<QXChatsChat> withAla;
    std::shared_ptr<QXChatsViewControllerChat> screen;
};

TEST_F(ChatFilesTest, SignedOutUserIsAskedToSignInAndNoPickerShows)
{
    withAla = openChat(kAla);
    screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
    window->setRootViewController(screen);
    screen->sendFile();
    EXPECT_EQ(alertMessage(), QStringLiteral("Zaloguj się, żeby wysłać plik."));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->title(), QString());
    EXPECT_FALSE(ui::TestDriver::visibleActionSheet());
    // The refusal happens before any contact with the e-disc, so not even a sign-in request may
    // have arrived.
    EXPECT_TRUE(edisc.fixture().requests().isEmpty());
}

TEST_F(ChatFilesTest, PreviewedPictureReachesThePartnerThroughTheEdiscAndShowsInTheChat)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    QStringList heard;
    // Declared after `heard`, which its callback fills, so the registration is destroyed first.
    fnd::ObserverRegistration observation(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("kQXEdiscReceivedTicketNotification"), nullptr, [&](const fnd::Notification& notification) {
                heard << notification.userInfo.value(QStringLiteral("ticketId")).toString();
            }));
    QStringList texts;
    // Collects the texts passing through the relay. The list has to stay empty to the end, as the
    // link in the chat is a local message.
    relay->setTextObserver([&](std::int32_t, std::int32_t, const std::string& text) { texts << QString::fromStdString(text); });
    ASSERT_NO_FATAL_FAILURE(pickFromSheet(picturePath));
    EXPECT_TRUE(edisc.tickets().isEmpty()) << "nothing goes before the preview is accepted";
    ASSERT_NO_FATAL_FAILURE(acceptPreview());
    ASSERT_TRUE(uploaded(1));

    const auto& ticket = edisc.tickets().front();
    EXPECT_EQ(ticket.fields.value(QStringLiteral("recipient")).toString(), QString::number(kAla));
    // The colons of the time 05:06:07 become dots in the file name.
    EXPECT_EQ(ticket.fields.value(QStringLiteral("file_name")).toString(), QStringLiteral("Obrazek_2026-03-04 05.06.07.jpg"));
    EXPECT_EQ(ticket.file, jpeg(picture, 100)) << "Wi-Fi: full size at quality 1.0";
    EXPECT_EQ(ticket.fields.value(QStringLiteral("file_size")).toString(), QString::number(ticket.file.size()));
    EXPECT_EQ(edisc.signIns(), 1);
    EXPECT_EQ(edisc.lastClientMetadata().value(QStringLiteral("type")).toString(), QStringLiteral("mobile"));
    // Comparing whole lists checks the count as well: the ticket is announced once, under the
    // service's id.
    EXPECT_EQ(heard, QStringList{ticket.id});

    // The transfer stands in the chat at once, as a message link that was never sent.
    const QStringList chat = bodies(withAla);
    ASSERT_EQ(chat.size(), 1);
    EXPECT_TRUE(chat.front().startsWith(QStringLiteral("qx-edisc:///index?index_mode=sent&index_ticketId=")));
    // The link is percent-encoded, so the space between date and time appears as %20.
    EXPECT_TRUE(chat.front().contains(QStringLiteral("&index_fileName=Obrazek_2026-03-04%2005.06.07.jpg&")));
    // %C5%82 is the UTF-8 form of "ł", so the text reads "Wysyłasz plik Obrazek_".
    EXPECT_TRUE(chat.front().contains(QStringLiteral("kQXLinkViewLocalNotificationBody=Wysy%C5%82asz%20plik%20Obrazek_")));
    EXPECT_TRUE(texts.isEmpty()) << "nothing of the transfer goes over the IM connection";
    const auto manager = context->ediscManager();
    // The service may hold all the bytes before the client has handled the answer, so the sent
    // state is waited for.
    EXPECT_TRUE(qxtest::runUntil([&] { return manager->sentFileStateForTicketId(ticket.id) == QXEdiscSentFileStateSent; }))
        << manager->sentFileStateForTicketId(ticket.id);
    EXPECT_FALSE(ui::TestDriver::visibleAlertView());
}

TEST_F(ChatFilesTest, CellularConnectionShrinksAndCompressesPictures)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    // What is expected after each change of network. The quality follows the network at once,
    // going 1.0, 0.6, 1.0, while the size and media types of the cellular row remain in the last
    // one.
    struct Case {
        const char* name;
        net::NetworkStatus network;
        qreal quality;
        qreal desiredSize;
        int compressable;
    };
    // The picker keeps the cellular settings once made, like the screen's picker on the phone.
    const Case cases[] = {
        {"Wi-Fi", net::NetworkStatus::ReachableViaWiFi, 1.0, 0, 0},
        {"cellular", net::NetworkStatus::ReachableViaWWAN, 0.6, 1000, QXPicturePicker::MediaTypeCameraPhoto},
        {"Wi-Fi again", net::NetworkStatus::ReachableViaWiFi, 1.0, 1000, QXPicturePicker::MediaTypeCameraPhoto},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reachability->setStatus(c.network);
        EXPECT_EQ(QXChatsViewControllerChat::sentPictureQuality(), c.quality);
        // Opening the sheet applies the current network to the picker. The sheet is then
        // cancelled, because the picture is handed over by a direct call below.
        screen->sendFile();
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Anuluj")));
        EXPECT_EQ(picker().desiredSizeOfImage(), c.desiredSize);
        EXPECT_EQ(picker().compressableMediaTypes(), c.compressable);
        EXPECT_TRUE(picker().shouldPresentPreview());
        EXPECT_TRUE(picker().allowMediaTypeVideo());
        // Plays the picker's part towards its delegate, passing over the preview and the picker's
        // scaling. The upload therefore keeps its full size and differs only in quality.
        screen->picturePickerPickedImage(&picker(), ui::Image(picture));
        ASSERT_TRUE(uploaded(++sent));
        EXPECT_EQ(edisc.tickets().back().file, jpeg(picture, qRound(c.quality * 100)));
    }
    // A camera photo is scaled on cellular, a picture from disk is not.
    struct Kind {
        const char* name;
        int kind;
        QSizeF size;
    };
    QList<QSizeF> delivered;
    // Takes the screen's place as the picker's delegate, so that the size after scaling can be
    // read without sending anything.
    struct Recorder : QXPicturePickerDelegate {
        QList<QSizeF>* sizes;
        void picturePickerPickedImage(QXPicturePicker*, const ui::Image& image) override { *sizes << image.size(); }
    };
    auto recorder = std::make_shared<Recorder>();
    recorder->sizes = &delivered;
    picker().setDelegate(recorder);
    QImage camera(2592, 1936, QImage::Format_RGB32);
    camera.fill(Qt::white);
    // The longer side goes down to 1000 and the other in proportion: 1936 * 1000 / 2592 is 746.9,
    // rounded to 747. The compressable types name only camera photos, so the gallery picture keeps
    // its 2592 x 1936.
    for (const Kind& k : {Kind{"camera photo", QXPicturePicker::MediaTypeCameraPhoto, QSizeF(1000, 747)},
                          Kind{"picture from disk", QXPicturePicker::MediaTypeGalleryPhoto, QSizeF(2592, 1936)}}) {
        SCOPED_TRACE(k.name);
        picker().deliverImageOfKind(ui::Image(camera), k.kind);
        ASSERT_FALSE(delivered.isEmpty());
        // Taking the entry out empties the list, so the check for a delivery in the next round
        // cannot pass on an old one.
        EXPECT_EQ(delivered.takeLast(), k.size);
    }
}

TEST_F(ChatFilesTest, PartnerWhoIsNotAvailableGetsNothing)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    struct Case {
        const char* name;
        qint32 status;
        bool sent;
    };
    // Codes 2 and 4 let a file go, the others stop it. The accepted case comes last, so it also
    // shows that earlier refusals do not block a later transfer.
    const Case cases[] = {{"not available", 1, false},
                          {"not available, with a description", 21, false},
                          {"blocked", 99, false},
                          {"unknown status", 0, false},
                          {"available, with a description", 4, true}};
    int tickets = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Available when the picker opens; the status changes before the preview is accepted.
        setAlaStatus(2);
        ASSERT_NO_FATAL_FAILURE(pickFromSheet(picturePath));
        setAlaStatus(c.status);
        ASSERT_NO_FATAL_FAILURE(acceptPreview());
        if (c.sent) {
            ASSERT_TRUE(uploaded(++tickets));
            EXPECT_FALSE(ui::TestDriver::visibleAlertView());
        } else {
            EXPECT_EQ(alertMessage(), kUnavailableAlert);
            // Closes the alert, so that the next round cannot mistake it for its own.
            ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
        }
    }
    // Gives a wrongly started transfer the chance to show up before the counts are compared. One
    // accepted case out of five leaves one ticket and one chat message.
    qxtest::drainEvents();
    EXPECT_EQ(edisc.tickets().size(), tickets);
    EXPECT_EQ(bodies(withAla).size(), tickets);
}

TEST_F(ChatFilesTest, StrangerWithAStatusOutsideTheListGetsNothing)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    const auto stranger = openChat(kBob);
    ASSERT_TRUE(stranger);
    // A new screen, so that the stranger's chat is one of its pages.
    screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
    window->setRootViewController(screen);
    // The same code 2 that counts as available for Ala. Here it stands only on the interlocutor's
    // contact, not in the contact list, and must not be enough.
    context->interlocutorsManager()->contactWithUin(kBob)->setDummyStatusCode(2);
    // The picture goes to the chat on the current page, so the screen has to be moved to the
    // stranger's chat first.
    screen->scrollToChatAtPageAnimated(screen->dataSrcs()->indexOfActiveChat(stranger), false);
    screen->picturePickerPickedImage(&picker(), ui::Image(picture));
    EXPECT_EQ(alertMessage(), kUnavailableAlert);
    qxtest::drainEvents();
    EXPECT_TRUE(edisc.tickets().isEmpty());
}

TEST_F(ChatFilesTest, VideosAreSentUnderAFilmName)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    const QString moviePath = folder.filePath(QStringLiteral("nagranie.mov"));
    QFile movie(moviePath);
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    // The two videos differ in length and content, so each ticket can be matched to its source.
    movie.write(QByteArray(4096, 'v'));
    // Closing writes out the buffered bytes before the picker reads the file.
    movie.close();

    // A recorded file, chosen on disk: sent from a copy, without a preview.
    ASSERT_NO_FATAL_FAILURE(pickFromSheet(moviePath));
    EXPECT_FALSE(picker().previewController());
    ASSERT_TRUE(uploaded(1));
    // Video bytes handed over directly.
    clock->advance(std::chrono::seconds(61));
    screen->picturePickerPickedVideo(&picker(), QByteArray(100, 'w'));
    ASSERT_TRUE(uploaded(2));

    const auto& tickets = edisc.tickets();
    EXPECT_EQ(tickets[0].fields.value(QStringLiteral("file_name")).toString(), QStringLiteral("Film_2026-03-04 05.06.07.mov"));
    EXPECT_EQ(tickets[0].file, QByteArray(4096, 'v'));
    // 61 seconds after 05:06:07 is 05:07:08, which gives the second film a name of its own. The
    // bytes came without a file name and still get the .mov ending.
    EXPECT_EQ(tickets[1].fields.value(QStringLiteral("file_name")).toString(), QStringLiteral("Film_2026-03-04 05.07.08.mov"));
    EXPECT_EQ(tickets[1].file, QByteArray(100, 'w'));
    EXPECT_TRUE(QFile::exists(moviePath)) << "the user's file stays where it was";
}

TEST_F(ChatFilesTest, RefusedTicketTellsTheUserAndUploadsNothing)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    // The service refuses to issue a ticket, so the transfer fails before there is anything to
    // upload to.
    edisc.failTickets(507);
    screen->picturePickerPickedImage(&picker(), ui::Image(picture));
    ASSERT_TRUE(qxtest::runUntil([&] { return ui::TestDriver::visibleAlertView(); }));
    EXPECT_EQ(alertMessage(), QStringLiteral("Nieznany błąd wysyłania pliku."));
    EXPECT_TRUE(edisc.tickets().isEmpty());
    ASSERT_EQ(bodies(withAla).size(), 1) << "the transfer's message stays, showing the failure";
    const QString link = bodies(withAla).front();
    // Cuts the id out of the link: the part after "index_ticketId=", up to the next "&". From
    // "index_ticketId=X&index_fileName=..." it gives X. No ticket was issued, so this is the id
    // the transfer had on the client's side.
    const QString temporary = link.section(QStringLiteral("index_ticketId="), 1).section(QLatin1Char('&'), 0, 0);
    EXPECT_TRUE(qxtest::runUntil(
        [&] { return context->ediscManager()->sentFileStateForTicketId(temporary) == QXEdiscSentFileStateError; }));
}

// The bubble on screen follows its transfer from the start: a ticket the service refuses after
// the bubble showed "Oczekiwanie" turns it to "Błąd" as the alert comes, never the one without
// the other.
TEST_F(ChatFilesTest, ABubbleShownBeforeItsTicketFailedShowsTheFailure)
{
    // The bubbles find the transfers through the application's current context.
    const auto application = std::make_shared<QXAppDelegate>();
    application->setContext(context);
    ui::Application::sharedApplication().setDelegate(application);
    // A scope guard: a shared_ptr built with a deleter calls it even for a null pointer. The
    // delegate and context are thus detached on every way out, including a failed ASSERT.
    const std::shared_ptr<void> detach(nullptr, [&](void*) {
        ui::Application::sharedApplication().setDelegate({});
        application->setContext(nullptr);
    });
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    // The refusal is held back until releaseStalled, which gives the test time to see the bubble
    // in its waiting state.
    peer::EdiscService::Fault refused;
    refused.status = 507;
    refused.stallBeforeHead = true;
    edisc.injectFault(QStringLiteral("PUT"), QStringLiteral("/send_ticket"), refused);
    ASSERT_NO_FATAL_FAILURE(pickFromSheet(picturePath));
    ASSERT_NO_FATAL_FAILURE(acceptPreview());
    QXChatsLinkView* bubble = nullptr;
    // Searches the view tree depth first for a visible link view that carries a ticket id. Hidden
    // link views and links of other kinds are passed over. It is a std::function because it calls
    // itself.
    const std::function<QXChatsLinkView*(ui::View*)> find = [&](ui::View* root) -> QXChatsLinkView* {
        if (auto* link = dynamic_cast<QXChatsLinkView*>(root); link && !link->isHidden() && !link->ediscTicketId().isEmpty())
            return link;
        for (ui::View* child : root->subviews())
            if (QXChatsLinkView* found = find(child))
                return found;
        return nullptr;
    };
    // Brings the layout up to date before reading, so that the text reflects the transfer's
    // current state. A bubble without the label gives an empty string.
    const auto shown = [&] {
        ui::TestDriver::layout();
        bubble->layoutIfNeeded();
        return bubble->openLabel() ? bubble->openLabel()->text() : QString();
    };
    // The layout is repeated on each try, because the bubble can be found only after the page has
    // taken in the new message.
    ASSERT_TRUE(qxtest::runUntil([&] {
        ui::TestDriver::layout();
        bubble = find(screen->view());
        return bubble != nullptr;
    }));
    // Makes sure that the request has reached the service and is being held; only then does the
    // waiting text belong to an unanswered ticket.
    ASSERT_TRUE(qxtest::runUntil([&] { return edisc.fixture().stalledAnswers() == 1; }));
    EXPECT_EQ(shown(), QStringLiteral("Oczekiwanie ≫"));

    edisc.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return ui::TestDriver::visibleAlertView(); }));
    EXPECT_EQ(alertMessage(), QStringLiteral("Nieznany błąd wysyłania pliku."));
    // The label is read anew on each try, since the alert and the bubble need not change in the
    // same turn of the event loop.
    EXPECT_TRUE(qxtest::runUntil([&] { return shown() == QStringLiteral("Błąd"); })) << shown().toStdString();
}

TEST_F(ChatFilesTest, ExpiredEdiscSessionIsOpenedAgainAndTheFileStillGoes)
{
    ASSERT_NO_FATAL_FAILURE(openChatWithAla());
    screen->picturePickerPickedImage(&picker(), ui::Image(picture));
    ASSERT_TRUE(uploaded(1));
    edisc.expireSession();
    screen->picturePickerPickedImage(&picker(), ui::Image(picture));
    ASSERT_TRUE(uploaded(2));
    // The first sign-in plus the one after the expiry. The second picture meets one refusal, the
    // session is opened again and the same transfer continues, so the chat gets two messages and
    // not three.
    EXPECT_EQ(edisc.signIns(), 2);
    EXPECT_EQ(edisc.unauthorizedAnswers(), 1);
    EXPECT_EQ(bodies(withAla).size(), 2);
}

} // namespace
} // namespace messages_test
