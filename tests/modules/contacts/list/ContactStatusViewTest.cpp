// The compact view of one contact: its layout for the length of the description and how it
// follows the contact.
#include "tests/modules/contacts/list/ContactListTestSupport.h"

#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/list/QXContactStatusView.h"
#include "modules/contacts/list/QXContactStatusViewDelegate.h"
#include "modules/contacts/list/QXStatusView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/StringDrawing.h"

#include <cmath>
#include <functional>

namespace contactlist_test {
namespace {

// Keeps every reported size, so a test can check both how often the view reported and what it said
// last.
class RecordingStatusViewDelegate : public QXContactStatusViewDelegate {
public:
    QList<QSizeF> sizes;
    void contactStatusViewDidResizeTo(QXContactStatusView*, const QSizeF& size) override { sizes << size; }
};

// Every test starts with one contact, Ala with number 501, whose status code is 2 and who has no
// description and no picture.
class ContactStatusViewTest : public ContactListTest {
protected:
    void SetUp() override
    {
        ContactListTest::SetUp();
        serverContact(QStringLiteral("501"), QStringLiteral("Ala"));
        ASSERT_TRUE(importAndSettle());
        contact = manager()->contacts().front();
        live(501)->setStatusCode(2);
    }
    // Measures the text at run time with the 12-point system font, so the expected frames follow
    // the font in use. The limit of 20000 leaves the height practically free, and only the width
    // forces line breaks.
    static qreal descriptionHeight(const QString& text, qreal width)
    {
        return ui::sizeWithFontConstrainedToSizeLineBreakMode(text, ui::Font::systemFontOfSize(12), QSizeF(width, 20000),
                                                              ui::LineBreakMode::WordWrap)
            .height();
    }
    std::shared_ptr<QXContactDataModel> contact;
};

// At 54 points high everything is centred: the name at (54 - 16) / 2 = 19, the icon at (54 - 20) /
// 2 = 17, the avatar button at (54 - 44) / 2 = 5. With a long text the name moves up to 5, the
// description follows at 5 + 16 = 21, and 5 points remain below it, which makes d + 26.
TEST_F(ContactStatusViewTest, ShortDescriptionsKeepFiftyFourPointsAndLongOnesGrowWithTheNameAtFive)
{
    QXContactStatusView view(QRectF(0, 0, 320, 54), contact);
    EXPECT_EQ(view.sizeForWidth(320), QSizeF(320, 54)) << "no description";
    view.layoutSubviews();
    // Without a picture the text starts at 40 and is 240 wide; the name row is centred.
    EXPECT_EQ(view.showNameLabel()->frame(), QRectF(40, 19, 240, 16));
    EXPECT_EQ(view.statusIconImageView()->frame(), QRectF(10, 17, 20, 20));
    EXPECT_EQ(view.avatarButton()->frame(), QRectF(5, 5, 44, 44));

    const QString longText = QStringLiteral("Wyjechałem na długi urlop nad morze, wracam pod koniec miesiąca, "
                                            "w pilnych sprawach proszę dzwonić do biura albo pisać maile");
    live(501)->setStatusDescription(longText);
    const qreal d = descriptionHeight(longText, 240);
    // Guards the expectations below: with a shorter text the view would keep the centred layout
    // and they would not apply.
    ASSERT_GT(d + 16, 54) << "the text must wrap to at least three lines";
    EXPECT_EQ(view.sizeForWidth(320), QSizeF(320, d + 26));
    view.setFrame(QRectF(0, 0, 320, d + 26));
    view.layoutSubviews();
    EXPECT_EQ(view.showNameLabel()->frame().y(), 5);
    EXPECT_EQ(view.statusDescriptionLabel()->frame(), QRectF(40, 21, 240, d));

    // Too small a frame: laid out as if it were as high as the text needs.
    view.setFrame(QRectF(0, 0, 320, 54));
    view.layoutSubviews();
    EXPECT_EQ(view.showNameLabel()->frame().y(), 5);
    // Centred in the needed height, rounded down, and not in the frame's 54 points, which would
    // give 5 again.
    EXPECT_EQ(view.avatarButton()->frame().y(), (std::floor(d + 26) - 44) / 2);
}

TEST_F(ContactStatusViewTest, ItFollowsTheContactAndTellsItsDelegateTheSize)
{
    RecordingStatusViewDelegate delegate;
    // Held by pointer so that the view can be destroyed in the middle of the test while the
    // delegate and the contact live on.
    auto view = std::make_unique<QXContactStatusView>(QRectF(0, 0, 320, 54), contact);
    view->setDelegate(&delegate);
    EXPECT_EQ(view->showNameLabel()->text(), QStringLiteral("Ala"));
    EXPECT_EQ(view->statusIconImageView()->statusCode(), 2);

    live(501)->setStatusDescription(QStringLiteral("w pracy"));
    EXPECT_EQ(view->statusDescriptionLabel()->text(), QStringLiteral("w pracy"));
    live(501)->setStatusCode(4);
    EXPECT_EQ(view->statusIconImageView()->statusCode(), 2) << "the icon of the plain code";
    // One report for the description and one for the status code. The delegate was set after
    // construction, so the first layout of the view does not count.
    ASSERT_EQ(delegate.sizes.size(), 2);
    EXPECT_EQ(delegate.sizes.last(), QSizeF(320, 54));

    // Gone views stop listening; the contact lives on.
    view.reset();
    // A view that still listened would add a third size here.
    live(501)->setStatusDescription(QStringLiteral("w domu"));
    EXPECT_EQ(delegate.sizes.size(), 2);
}

// While signing in the own row's name changes from the number to the name: the old text goes
// before the new one comes, so the two are never drawn over each other.
TEST_F(ContactStatusViewTest, ANewNameNeverStandsOverTheOldOne)
{
    // The fixture turns animations off, but this test is about what is drawn during one. The
    // destructor turns them off again even when an assertion ends the test early, and the view,
    // declared later, is destroyed first.
    struct Animations {
        Animations() { ui::View::setAnimationsEnabled(true); }
        ~Animations() { ui::View::setAnimationsEnabled(false); }
    } animations;
    QXStatusView view(QRectF(0, 0, 320, 54));
    view.setNewShowName(QStringLiteral("1000001"));
    // Lets the first name come to rest, so that exactly one text is shown before the change
    // starts.
    advance(1);
    // Walks the whole view tree and counts labels that have text, are not hidden and have an
    // opacity above 0.05; a label that has almost faded out no longer counts. It is a
    // std::function because it calls itself.
    const std::function<int(ui::View*)> shownTexts = [&](ui::View* root) {
        int shown = 0;
        for (ui::View* child : root->subviews()) {
            if (auto* label = dynamic_cast<ui::Label*>(child); label && !label->text().isEmpty() && !label->isHidden()
                                                             && label->layer()->opacity() > 0.05)
                ++shown;
            shown += shownTexts(child);
        }
        return shown;
    };
    EXPECT_EQ(shownTexts(&view), 1);
    view.setNewShowName(QStringLiteral("Jan Demo"));
    // 25 steps of 20 ms cover half a second. The check comes before the clock moves, so step 0
    // sees the view right after the new name was set.
    for (int step = 0; step < 25; ++step) {
        EXPECT_LE(shownTexts(&view), 1) << "at " << step * 20 << " ms";
        advance(0.02);
    }
    EXPECT_EQ(view.showName(), QStringLiteral("Jan Demo"));
    EXPECT_EQ(shownTexts(&view), 1);
}

} // namespace
} // namespace contactlist_test
