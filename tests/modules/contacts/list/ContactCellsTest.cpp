// The contact rows and the status icon view, without a contact list.
#include "tests/Framework/ViewsTestSupport.h"

#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"

#include "accounts/QXPreferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "resources/QXResources.h"

namespace contactlist_test {
namespace {

// A contact as far as a row binds it.
class Person : public fnd::Observable {
public:
    explicit Person(QString name) : name_(std::move(name)) {}
    QVariant valueForKey(const QString& key) const override
    {
        // Only the name and the status code are answered here; other keys go to the base class.
        if (key == QLatin1String("showName"))
            return name_;
        if (key == QLatin1String("statusCode"))
            return code_;
        return Observable::valueForKey(key);
    }
    // Stores the new name and tells the observers in one call, so a bound row sees the change at
    // once.
    void setName(const QString& name) { changeValueForKey(QStringLiteral("showName"), name_, name); }
    void setCode(int code) { changeValueForKey(QStringLiteral("statusCode"), code_, code); }

private:
    QString name_;
    // A person whose code was never set therefore shows the picture for code 1.
    int code_ = 1;
};

class ContactCellsTest : public viewstest::ViewsTest {
protected:
    void SetUp() override
    {
        // The pictures are compiled-in resources and have to be registered before the first one is
        // looked up by name.
        qxInitResources();
        ViewsTest::SetUp();
        preferences = QXPreferences::sharedPreferences();
        // The preferences object is shared by all tests, so the values changed here are saved
        // first and put back in TearDown.
        saved = {preferences->areAvatarsVisible(), preferences->descriptions()};
    }
    void TearDown() override
    {
        preferences->setAvatarsVisible(saved.first);
        preferences->setDescriptions(saved.second);
        ViewsTest::TearDown();
    }
    static QImage bitmap(const ui::Image& image) { return image.qImage(); }
    static QImage named(const char* name) { return ui::Image::imageNamed(QString::fromLatin1(name)).qImage(); }

    std::shared_ptr<QXPreferences> preferences;
    std::pair<bool, int> saved;
};

TEST_F(ContactCellsTest, AStatusIconIsThePlainCodesPictureInTheSetOfTheViewsSize)
{
    struct Case {
        qint32 code;
        QSizeF size;
        const char* image;
    };
    // The table covers two choices. Codes are reduced to their plain form: 2 and 4 share picture
    // 02, 22 gives 20, 21 gives 01 and 34 gives 33. The size picks the set: 20x20 and 16x16 use
    // the small one, while one side above 20 is enough for the large one, as 21x20 and 20x30 show.
    const Case cases[] = {
        {2, {20, 20}, "qx_status_02_20.png"}, {4, {20, 20}, "qx_status_02_20.png"}, {22, {20, 20}, "qx_status_20_20.png"},
        {21, {20, 20}, "qx_status_01_20.png"}, {2, {21, 20}, "qx_status_02_30.png"}, {2, {20, 30}, "qx_status_02_30.png"},
        {34, {30, 30}, "qx_status_33_30.png"}, {99, {16, 16}, "qx_status_99_20.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        // Two missing pictures would compare equal, so the expected one has to exist first.
        ASSERT_FALSE(named(c.image).isNull());
        QXContactStatusIconView view(QRectF(QPointF(0, 0), c.size));
        view.setStatusCode(c.code);
        EXPECT_EQ(bitmap(view.image()), named(c.image));
    }
    // Resizing picks the other set.
    QXContactStatusIconView view(QRectF(0, 0, 20, 20));
    view.setStatusCode(5);
    // The view keeps the reduced code: 5 goes in and 3 comes out, which is also the number in the
    // picture names below.
    EXPECT_EQ(view.statusCode(), 3);
    // The frame alone changes, the code is not set again; the view has to choose its picture anew
    // both when growing and when shrinking.
    view.setFrame(QRectF(0, 0, 30, 30));
    EXPECT_EQ(bitmap(view.image()), named("qx_status_03_30.png"));
    view.setFrame(QRectF(0, 0, 20, 20));
    EXPECT_EQ(bitmap(view.image()), named("qx_status_03_20.png"));
    // A view made for a code starts in the small set.
    std::unique_ptr<QXContactStatusIconView> made(QXContactStatusIconView::initWithStatusCode(23));
    EXPECT_EQ(bitmap(made->image()), named("qx_status_23_20.png"));
}

TEST_F(ContactCellsTest, TheTextLayoutFollowsThePreferencesThePictureAndTheAccessory)
{
    QXContactsContactTableViewCell cell(ui::TableViewCellStyle::Default, QStringLiteral("ContactCell"));
    cell.setFrame(QRectF(0, 0, 320, 61));
    cell.setShowName(QStringLiteral("Maria Anna"));
    const QString longText = QStringLiteral("bardzo długi opis, który zajmie co najmniej trzy linie tekstu w wierszu "
                                            "listy kontaktów, bo ciągnie się i ciągnie bez końca");
    cell.setDescription(longText);

    // The three settings give the whole text at 0, a shortened one at 1 and none at 2. The cell is
    // passed the preferences on each call, so the same row is measured anew after every change.
    preferences->setDescriptions(0);
    const auto multiline = cell.textLayout(preferences);
    preferences->setDescriptions(1);
    const auto shortened = cell.textLayout(preferences);
    EXPECT_EQ(multiline.nameTop, 6);
    EXPECT_GT(multiline.descriptionHeight, shortened.descriptionHeight);
    // Asks for a clear difference and not one of rounding: two lines against three would be about
    // 0.67 and pass.
    EXPECT_LT(shortened.descriptionHeight, multiline.descriptionHeight * 0.8);

    preferences->setDescriptions(2);
    // With no description the name moves down from 6 to 10.
    EXPECT_EQ(cell.textLayout(preferences).nameTop, 10);
    EXPECT_EQ(cell.textLayout(preferences).descriptionHeight, 0);
    // The picture moves the name on to 14 and takes 60 points from the text: 320 - 40 - 100 = 180
    // instead of 320 - 40 - 40 = 240.
    cell.setAvatar(ui::Image(QImage(40, 40, QImage::Format_ARGB32)));
    EXPECT_EQ(cell.textLayout(preferences).nameTop, 14);
    EXPECT_EQ(cell.textLayout(preferences).textWidth, 320 - 40 - 100);
    // The row still has its picture, but the preference overrules it, and both the top and the
    // width return to the values without one.
    preferences->setAvatarsVisible(false);
    EXPECT_EQ(cell.textLayout(preferences).nameTop, 10);
    EXPECT_EQ(cell.textLayout(preferences).textWidth, 320 - 40 - 40);
    // A checkmark costs another 30 points of width: 240 becomes 210.
    cell.setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(cell.textLayout(preferences).textWidth, 320 - 40 - 40 - 30);

    // Drawn with None, the description is gone.
    ui::TestDriver::renderView(&cell);
    // Drawing changes the row here: under the setting 2 it clears the stored description. This
    // step comes last because the measurements above need the text.
    EXPECT_TRUE(cell.description().isNull());
}

TEST_F(ContactCellsTest, RebindingAReusedRowDropsTheFormerContact)
{
    auto ala = std::make_shared<Person>(QStringLiteral("Ala"));
    auto jan = std::make_shared<Person>(QStringLiteral("Jan"));
    QXContactsContactTableViewCell cell(ui::TableViewCellStyle::Default, QStringLiteral("ContactCell"));
    cell.setShowNameObservableKeyPath(ala, QStringLiteral("showName"));
    cell.setStatusCodeObservableKeyPath(ala, QStringLiteral("statusCode"));
    // Binding takes over the current value at once, without waiting for a change.
    EXPECT_EQ(cell.showName(), QStringLiteral("Ala"));
    ala->setCode(2);
    EXPECT_EQ(cell.statusIcon().qImage(), named("qx_status_02_20.png"));

    cell.setShowNameObservableKeyPath(jan, QStringLiteral("showName"));
    cell.setStatusCodeObservableKeyPath(jan, QStringLiteral("statusCode"));
    // Two bindings, not four: binding the same property to Jan replaced the one to Ala.
    EXPECT_EQ(cell.kvForwarder().count(), 2u);
    // Ala still announces her changes, but the row no longer follows her and must show neither the
    // new name nor code 3.
    ala->setName(QStringLiteral("Alicja"));
    ala->setCode(3);
    EXPECT_EQ(cell.showName(), QStringLiteral("Jan"));
    // Jan's code was never set, so this is the picture for the default code 1.
    EXPECT_EQ(cell.statusIcon().qImage(), named("qx_status_01_20.png"));
    jan->setName(QStringLiteral("Janek"));
    EXPECT_EQ(cell.showName(), QStringLiteral("Janek"));

    // Nothing is bound without an object or a key path.
    cell.setDescriptionObservableKeyPath(nullptr, QStringLiteral("statusDescription"));
    // A key path is missing here and the object in the call above; either way the number of
    // bindings stays at 2.
    cell.setGiftObservableKeyPath(jan, QString());
    EXPECT_EQ(cell.kvForwarder().count(), 2u);
}

TEST_F(ContactCellsTest, OnlyARowThatDisplaysTheStarShowsItAtItsRightEdge)
{
    // Both directions are run, shown then hidden and hidden then shown, as a reused row can meet
    // either.
    for (const bool display : {false, true}) {
        QXContactsContactTableViewCell cell(ui::TableViewCellStyle::Default, QStringLiteral("ContactCell"));
        cell.setFrame(QRectF(0, 0, 320, 40));
        cell.setDisplayFavouriteButton(display);
        cell.layoutSubviews();
        // The button exists even while it is hidden, and the same pointer is used again after the
        // switch below.
        ui::Button* star = cell.favouriteButton();
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->isHidden(), !display) << display;
        if (display) {
            // 38 points in from the right edge of a 320 wide row, so at 282.
            EXPECT_EQ(star->frame().left(), 320 - 38);
        }
        // Displayed for a while, then not: a reused row drops it again.
        cell.setDisplayFavouriteButton(!display);
        // The layout pass is what carries the new setting over to the button.
        cell.layoutSubviews();
        EXPECT_EQ(star->isHidden(), display) << display;
    }
}

TEST_F(ContactCellsTest, ARowWithHighlightDisabledKeepsItsColourWhenTouched)
{
    QXContactsContactTableViewCell cell(ui::TableViewCellStyle::Default, QStringLiteral("ContactCell"));
    cell.setFrame(QRectF(0, 0, 320, 61));
    cell.setShowName(QStringLiteral("Ala"));
    // The untouched look, kept as the reference for both comparisons below.
    const QImage plain = ui::TestDriver::renderView(&cell);
    cell.setHighlightDisabled(true);
    cell.setHighlightedAnimated(true, false);
    EXPECT_FALSE(cell.isHighlighted());
    // Neither the state nor a single pixel may change while highlighting is disabled.
    EXPECT_EQ(ui::TestDriver::renderView(&cell), plain);
    cell.setHighlightDisabled(false);
    cell.setHighlightedAnimated(true, false);
    EXPECT_TRUE(cell.isHighlighted());
    // The counter-check: the same call now changes the drawing, which shows that the equality
    // above was not just a highlight nobody can see.
    EXPECT_NE(ui::TestDriver::renderView(&cell), plain);
}

} // namespace
} // namespace contactlist_test
