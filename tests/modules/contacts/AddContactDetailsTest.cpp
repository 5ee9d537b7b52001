/*
 * Tests the form that shows a person and adds them as a contact. show() opens it modally over the
 * root controller with the recording opener as delegate; a test then edits fields or calls
 * addAction() directly and reads the result from the contact manager, the alert text, the opener's
 * events or the contact-list service. The picture fetcher is set on the form class, not on one
 * form, so the fixture installs its stub before a form is made and clears it after the form is
 * released.
 */
#include "tests/modules/contacts/AddContactTestSupport.h"

#include "modules/status/QXImageController.h"

#include "Framework/QXFramework/QXAvatarView/QXAvatarImageView.h"
#include "Framework/QXFramework/QXAvatarView/QXImageFetcherInterface.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace contacts_test {
namespace {

// A picture fetcher under the test's control: it holds the pictures it is given and records
// what it was asked for.
class StubImageFetcher : public QXImageFetcherInterface {
public:
    // A URL with no entry gives a null image, which stands for a picture not downloaded yet.
    QHash<QUrl, ui::Image> images;
    QList<QUrl> asked;
    ui::Image imageForURL(const QUrl& url) override
    {
        asked << url;
        return images.value(url);
    }
    // The scale is ignored, but the request is still recorded because it goes through
    // imageForURL().
    ui::Image imageForURLScale(const QUrl& url, qreal) override { return imageForURL(url); }
    fnd::NotificationCenter& notificationCenter() override { return center; }
    void flushCache() override { images.clear(); }
    // Plays the end of a download. The picture is stored before the notification goes out, so an
    // observer that answers by calling imageForURL() already finds it; the other way round it
    // would get a null image.
    void deliver(const QUrl& url, const ui::Image& image)
    {
        images.insert(url, image);
        center.post(kQXImageFetcherImageDownloadedNotification, this, {{kQXImageFetcherUserInfoURLKey, url}});
    }
    fnd::NotificationCenter center;
};

class AddContactDetailsTest : public AddContactTest {
protected:
    void SetUp() override
    {
        AddContactTest::SetUp();
        QXAddContactDetailsViewController::setImageFetcher(fetcher);
    }
    void TearDown() override
    {
        form.reset();
        QXAddContactDetailsViewController::setImageFetcher(nullptr);
        AddContactTest::TearDown();
    }
    // The delegate is set before the form appears. A second call within a test replaces `form`, so
    // a reference kept from the first call should not be used afterwards.
    QXAddContactDetailsViewController& show(const QXPubDirAPIContact& person)
    {
        form = QXAddContactDetailsViewController::initWithContextAndAdditionalContactData(context, person);
        form->setDelegate(opener);
        form->presentModallyOn(root.get());
        qxtest::drainEvents();
        return *form;
    }
    // The first contact with the number, or null when there is none. It can't reveal duplicates;
    // the test that cares compares the size of contactWithUin() instead.
    std::shared_ptr<QXContactDataModel> stored(qint64 number)
    {
        const auto found = manager()->contactWithUin(number);
        return found.empty() ? nullptr : found.front();
    }

    std::shared_ptr<StubImageFetcher> fetcher = std::make_shared<StubImageFetcher>();
    std::shared_ptr<QXAddContactDetailsViewController> form;
};

TEST_F(AddContactDetailsTest, APersonOfANumberAloneShowsTheNumberEverywhere)
{
    show(QXPubDirAPIContact::initWithUin(4321));
    EXPECT_EQ(form->qxNumberTextField()->text(), QStringLiteral("4321"));
    EXPECT_FALSE(form->qxNumberTextField()->isEnabled());
    EXPECT_EQ(form->showNameField()->text(), QStringLiteral("4321"));
    EXPECT_EQ(form->showNameLabel()->text(), QStringLiteral("4321"));
    for (ui::TextField* field : {form->mobilePhoneTextField(), form->homePhoneTextField(), form->emailTextField(),
                                 form->wwwTextField()})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(form->mobilePhoneTextField()->keyboardType(), ui::KeyboardType::PhonePad);
    EXPECT_EQ(form->emailTextField()->keyboardType(), ui::KeyboardType::EmailAddress);
    EXPECT_EQ(form->wwwTextField()->keyboardType(), ui::KeyboardType::URL);
    EXPECT_TRUE(form->textFieldShouldBeginEditing(form->emailTextField()));
    EXPECT_EQ(form->editingTextField(), form->emailTextField());
}

TEST_F(AddContactDetailsTest, TheFormShrinksAboveTheKeyboardWhileOnScreen)
{
    show(QXPubDirAPIContact::initWithUin(4321));
    const QRectF full = form->view()->bounds();
    // The keyboard covers the bottom 216 points, so in a form 480 high it would start at 264 and
    // the scroll view would have to end there. The rectangle is converted because the notification
    // carries it outside the form's own coordinates.
    const QRectF keyboard = form->view()->convertRectToView(QRectF(0, full.height() - 216, full.width(), 216), nullptr);
    const auto post = [&](const QString& name) {
        fnd::NotificationCenter::defaultCenter().post(name, nullptr, {{ui::KeyboardFrameEndUserInfoKey, keyboard}});
    };
    post(ui::KeyboardWillShowNotification);
    EXPECT_EQ(form->innerScrollView()->frame(), QRectF(0, 0, full.width(), full.height() - 216));
    post(ui::KeyboardWillHideNotification);
    EXPECT_EQ(form->innerScrollView()->frame(), full);

    // Off screen the form no longer follows the keyboard.
    form->viewWillDisappear(false);
    // Only viewWillDisappear() was called and the form was not dismissed, so that callback has to
    // end the observing. The frame was already full, so any reaction to this post would show.
    post(ui::KeyboardWillShowNotification);
    EXPECT_EQ(form->innerScrollView()->frame(), full);
}

TEST_F(AddContactDetailsTest, DodajStoresWhatTheFieldsHoldAndTellsTheServerAndTheOpener)
{
    QXPubDirAPIContact person = QXPubDirAPIContact::initWithUin(4321);
    person.setLabel(QStringLiteral("Ala"));
    person.setEmail(QStringLiteral("ala@example.pl"));
    show(person);
    // An emptied name must win over the label the person came with: the stored ShowName attribute
    // is empty, and showName() gives nothing or the number, but not "Ala".
    form->showNameField()->setText(QString());
    form->mobilePhoneTextField()->setText(QStringLiteral("600 100 200"));
    form->homePhoneTextField()->setText(QStringLiteral("22 123 45 67"));
    form->addAction();

    const auto contact = stored(4321);
    ASSERT_TRUE(contact);
    EXPECT_TRUE(contact->showName().isEmpty() || contact->showName() == QStringLiteral("4321"));
    EXPECT_EQ(contact->attributeForType(QStringLiteral("ShowName")), QString());
    EXPECT_EQ(contact->mobilePhone(), QStringLiteral("600 100 200"));
    EXPECT_EQ(contact->homePhone(), QStringLiteral("22 123 45 67"));
    EXPECT_EQ(contact->email(), QStringLiteral("ala@example.pl"));
    EXPECT_TRUE(contact->isFriend());
    EXPECT_FALSE(contact->isWelcomeMessageToBeSent());
    // Checked before settle(), so the opener has to hear of the contact without waiting for the
    // export.
    EXPECT_EQ(opener->events, QStringList{QStringLiteral("added")});
    ASSERT_TRUE(settle());
    const auto exported = service.contactWithQXNumber(kOwnNumber, QStringLiteral("4321"));
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->valueOf(QStringLiteral("MobilePhone")), QStringLiteral("600 100 200"));
    EXPECT_EQ(exported->valueOf(QStringLiteral("HomePhone")), QStringLiteral("22 123 45 67"));
}

TEST_F(AddContactDetailsTest, ABotIsMarkedForItsWelcome)
{
    QXPubDirAPIContact bot = QXPubDirAPIContact::initWithUin(600);
    // This property is what leads to both marks below; the plain person in the test above is
    // stored with no welcome due.
    bot.setProperties({{QStringLiteral("bot"), true}});
    show(bot);
    form->addAction();
    ASSERT_TRUE(stored(600));
    EXPECT_TRUE(stored(600)->isWelcomeMessageToBeSent());
    EXPECT_TRUE(stored(600)->isBot());
}

TEST_F(AddContactDetailsTest, ANumberAddedMeanwhileOrARefusedChangeAddsNothing)
{
    show(QXPubDirAPIContact::initWithUin(4321));
    // The contact appears after the form was opened, so only a check made inside addAction() can
    // catch it.
    addLocalContact(4321, QStringLiteral("Już jest"));
    form->addAction();
    EXPECT_EQ(alertText(),
              QStringLiteral("Kontakt istnieje|Kontakt o numerze 4321 znajduje się już na Twojej liście kontaktów."));
    closeAlert();
    EXPECT_EQ(manager()->contactWithUin(4321).size(), 1u);

    // While the list is being imported the manager takes no change: the form keeps what was
    // typed and nobody hears of a contact.
    show(QXPubDirAPIContact::initWithUin(5555));
    form->mobilePhoneTextField()->setText(QStringLiteral("600"));
    manager()->importContactList();
    // Without a running import the addition below could succeed, and the refusal would not be
    // tested.
    ASSERT_TRUE(manager()->importInProgress());
    form->addAction();
    EXPECT_EQ(alertText(), QStringLiteral("|Nieznany błąd."));
    closeAlert();
    EXPECT_TRUE(manager()->contactWithUin(5555).empty());
    EXPECT_EQ(form->mobilePhoneTextField()->text(), QStringLiteral("600"));
    EXPECT_TRUE(opener->events.isEmpty());
    ASSERT_TRUE(settle());
}

TEST_F(AddContactDetailsTest, TheOwnNumberFromTheDirectoryIsRefusedWithAWord)
{
    show(QXPubDirAPIContact::initWithUin(kOwnNumber.toLongLong()));
    form->addAction();
    EXPECT_EQ(alertText(), QStringLiteral("Twój numer|Nie możesz dodać siebie do swoich kontaktów."));
    closeAlert();
    EXPECT_TRUE(manager()->contactWithUin(kOwnNumber.toLongLong()).empty());
    EXPECT_TRUE(opener->events.isEmpty());
    ASSERT_TRUE(settle());
}

TEST_F(AddContactDetailsTest, TheAvatarComesFromTheFetcherAndFadesIn)
{
    // This source sits in a shared controller that outlives the test, so the last line puts an
    // empty one back.
    QXImageController::sharedImageController()->setAvatarsDownloadServerSource([] { return QStringLiteral("https://avatars.test"); });
    show(QXPubDirAPIContact::initWithUin(4321));
    const QUrl url = form->avatarURL();
    ASSERT_FALSE(url.isEmpty());
    EXPECT_TRUE(url.toString().contains(QStringLiteral("4321"))) << url.toString().toStdString();
    EXPECT_EQ(fetcher->asked, QList<QUrl>{url});
    EXPECT_TRUE(form->avatarImageView()->image().isNull());

    QImage bitmap(40, 40, QImage::Format_ARGB32);
    bitmap.fill(Qt::red);
    // The notification names a URL that isn't this person's, so the form must compare it with its
    // own before taking a picture.
    fetcher->deliver(QUrl(QStringLiteral("https://avatars.test/other")), ui::Image(bitmap));
    EXPECT_TRUE(form->avatarImageView()->image().isNull()) << "another picture is not this person's";
    fetcher->deliver(url, ui::Image(bitmap));
    // No events are drained after deliver(), so the form must set the picture while the
    // notification is being posted.
    EXPECT_FALSE(form->avatarImageView()->image().isNull());
    EXPECT_EQ(form->avatarImageView()->alpha(), 1);
    QXImageController::sharedImageController()->setAvatarsDownloadServerSource({});
}

} // namespace
} // namespace contacts_test

namespace contacts_test {
namespace {

TEST_F(AddContactDetailsTest, OutlineOfTheForm)
{
    QXPubDirAPIContact person = QXPubDirAPIContact::initWithUin(4321);
    person.setLabel(QStringLiteral("Ala"));
    person.setCellphone(QStringLiteral("600100200"));
    person.setWww(QStringLiteral("http://ala.example.pl"));
    show(person);
    ui::TestDriver::layout();
    // The outline is taken from the presented controller, so it includes the navigation around the
    // form; layout() runs first so that the views have their frames.
    qxtest::expectViewOutline(presented()->view(), QStringLiteral("add_contact_details"));
}

} // namespace
} // namespace contacts_test
