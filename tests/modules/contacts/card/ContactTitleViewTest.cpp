// The contact title view: the items it follows, the avatar placeholder, taps and the userbar.
#include "tests/modules/contacts/card/ContactCardTestSupport.h"

#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/card/QXContactTitleView.h"

#include "accounts/QXProfileModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace contacts_test {
namespace {

// A person whose values the view follows; counts the observers added per key.
class Person : public fnd::Observable {
public:
    // Filled directly, this map announces nothing; only set() tells the observers. Tests use the
    // direct way for values that must be there before anything is bound.
    QMap<QString, QVariant> values;
    QMap<QString, int> observersAdded;
    QVariant valueForKey(const QString& key) const override
    {
        // The map wins over the inherited lookup, and a key missing from it is answered by
        // Observable as usual. An empty QVariant stored under a key still counts as present, so it
        // is returned as it is.
        return values.contains(key) ? values.value(key) : fnd::Observable::valueForKey(key);
    }
    void set(const QString& key, const QVariant& value)
    {
        // The write has to stand between the two calls: an observer told of the change reads the
        // new value only because the map is already updated by then.
        willChangeValueForKey(key);
        values[key] = value;
        didChangeValueForKey(key);
    }

protected:
    void didAddObserverForKey(const QString& key, fnd::ObservingOptions options) override
    {
        // Counts registrations per key, so a binding made twice would show as 2 even when the
        // label's text looks right.
        ++observersAdded[key];
        fnd::Observable::didAddObserverForKey(key, options);
    }
};

class TitleViewTest : public ContactCardTest {
protected:
    void SetUp() override
    {
        ContactCardTest::SetUp();
        // Written straight into the map, since nobody observes the person yet.
        person->values = {{QStringLiteral("name"), QStringLiteral("Ala")},
                          {QStringLiteral("status"), 2},
                          {QStringLiteral("description"), QStringLiteral("na obiedzie")}};
        title = new QXContactTitleView(QRectF(0, 0, 200, 44), context);
        host = new ui::View(QRectF(0, 0, 320, 44));
        // The host hangs in the root view's tree before the title joins it. The host is 320 wide
        // and the title 200, which leaves room for a touch that is off the title but still on the
        // host.
        root->view()->addSubview(host);
        host->addSubview(title);
    }
    void TearDown() override
    {
        // The host leaves the root view before it is deleted and before the base takes the screen
        // down. The title is its subview and gets no delete of its own here.
        host->removeFromSuperview();
        delete host;
        ContactCardTest::TearDown();
    }
    std::shared_ptr<Person> person = std::make_shared<Person>();
    QXContactTitleView* title = nullptr;
    ui::View* host = nullptr;
};

TEST_F(TitleViewTest, FollowsEachItemOnceAndEmptiesANullDescription)
{
    title->setNameObservableKeyPath(person, QStringLiteral("name"));
    // The same object and key path a second time must not register again; the count of 1 below
    // checks it.
    title->setNameObservableKeyPath(person, QStringLiteral("name"));
    title->setStatusObservableKeyPath(person, QStringLiteral("status"));
    title->setStatusDescriptionObservableKeyPath(person, QStringLiteral("description"));
    // A null object does not undo the binding made just before: the label keeps its text, and the
    // later change of "description" still reaches it.
    title->setStatusDescriptionObservableKeyPath(nullptr, QStringLiteral("description"));
    EXPECT_EQ(person->observersAdded.value(QStringLiteral("name")), 1);
    EXPECT_EQ(title->nameLabel()->text(), QStringLiteral("Ala"));
    EXPECT_EQ(title->statusImageView()->statusCode(), 2);
    EXPECT_EQ(title->statusDescriptionLabel()->text(), QStringLiteral("na obiedzie"));

    person->set(QStringLiteral("name"), QStringLiteral("Alicja"));
    // The key stays in the map with an empty value, so the label gets a real change to nothing and
    // must clear its text instead of keeping the former one.
    person->set(QStringLiteral("description"), QVariant());
    EXPECT_EQ(title->nameLabel()->text(), QStringLiteral("Alicja"));
    EXPECT_TRUE(title->statusDescriptionLabel()->text().isEmpty());
    EXPECT_EQ(title->frame().height(), 44) << "takes the height of its superview";
}

TEST_F(TitleViewTest, TheProfileWithoutAnAvatarOffersToAddOne)
{
    title->setAvatarEnabled(true);
    ASSERT_TRUE(title->avatarButton());
    // Bound to the profile's own model rather than to a person, which is the case where a missing
    // picture becomes the "add_avatar" placeholder on a visible button.
    title->setAvatarObservableKeyPath(profile->model(), QStringLiteral("qxId"));
    EXPECT_EQ(title->avatarButton()->imageForState(ui::ControlStateFlag::Normal).name(), QStringLiteral("add_avatar"));
    EXPECT_FALSE(title->avatarButton()->isHidden());
    // Switching the avatar off takes the button away altogether, not just out of sight, so a
    // pointer fetched earlier must not be used after this.
    title->setAvatarEnabled(false);
    EXPECT_EQ(title->avatarButton(), nullptr);
}

TEST_F(TitleViewTest, ATapSendsItsActionOnlyWhenItEndsInside)
{
    int taps = 0;
    // The target is made from the person, which the fixture keeps alive; the action only counts.
    title->setTargetAction(ui::Target(person), [&] { ++taps; });
    ui::TestDriver::touchDown(title, QPointF(20, 20));
    EXPECT_TRUE(title->isHighlighted());
    // x = 260 lies beyond the title's width of 200. The highlight goes as soon as the finger
    // leaves, and the release out there sends nothing, so taps stays 0 until the full tap at (20,
    // 20).
    ui::TestDriver::touchMove(title, QPointF(260, 20));
    EXPECT_FALSE(title->isHighlighted());
    ui::TestDriver::touchUp(title, QPointF(260, 20));
    EXPECT_EQ(taps, 0);
    ui::TestDriver::tap(title, QPointF(20, 20));
    EXPECT_EQ(taps, 1);

    // The action is still given, only the target is empty, so a count that stays at 1 shows that
    // the target decides.
    title->setTargetAction(ui::Target(), [&] { ++taps; });
    ui::TestDriver::tap(title, QPointF(20, 20));
    EXPECT_EQ(taps, 1) << "without a target no touches";
}

TEST_F(TitleViewTest, AUserbarTakesThePlaceOfTheDescription)
{
    title->setNameObservableKeyPath(person, QStringLiteral("name"));
    title->setStatusDescriptionObservableKeyPath(person, QStringLiteral("description"));
    ui::TestDriver::layout();
    EXPECT_FALSE(title->statusDescriptionLabel()->isHidden());
    // Put into the map before the binding and without an announcement: the view has to read the
    // value when it is bound.
    person->values[QStringLiteral("userbar")] = QVariant::fromValue(ui::Image::imageNamed(QStringLiteral("add_avatar")));
    title->setUserbarObservableKeyPath(person, QStringLiteral("userbar"));
    // Runs the layout pass directly, so that the hidden flags and the frames read below already
    // reflect the userbar.
    title->layoutSubviews();
    EXPECT_TRUE(title->statusDescriptionLabel()->isHidden());
    EXPECT_FALSE(title->statusUserbarView()->isHidden());
    const QRectF userbar = title->statusUserbarView()->frame();
    // In a height of 44 the userbar must end at 42 or above, 2 points off the lower edge.
    EXPECT_LE(userbar.bottom(), 44 - 2);
    // The gap under the name is 2 points, with 1 point of tolerance.
    EXPECT_GE(userbar.top(), title->nameLabel()->frame().bottom() + 2 - 1);
}

} // namespace
} // namespace contacts_test
