// The compact view of one contact: its layout for the length of the description and how it
// follows the contact.
#include "tests/modules/contacts/list/ContactListTestSupport.h"

#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/list/QXContactStatusView.h"
#include "modules/contacts/list/QXContactStatusViewDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"

#include <cmath>

namespace contactlist_test {
namespace {

class RecordingStatusViewDelegate : public QXContactStatusViewDelegate {
public:
    QList<QSizeF> sizes;
    void contactStatusViewDidResizeTo(QXContactStatusView*, const QSizeF& size) override { sizes << size; }
};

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
    static qreal descriptionHeight(const QString& text, qreal width)
    {
        return ui::sizeWithFontConstrainedToSizeLineBreakMode(text, ui::Font::systemFontOfSize(12), QSizeF(width, 20000),
                                                              ui::LineBreakMode::WordWrap)
            .height();
    }
    std::shared_ptr<QXContactDataModel> contact;
};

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
    EXPECT_EQ(view.avatarButton()->frame().y(), (std::floor(d + 26) - 44) / 2);
}

TEST_F(ContactStatusViewTest, ItFollowsTheContactAndTellsItsDelegateTheSize)
{
    RecordingStatusViewDelegate delegate;
    auto view = std::make_unique<QXContactStatusView>(QRectF(0, 0, 320, 54), contact);
    view->setDelegate(&delegate);
    EXPECT_EQ(view->showNameLabel()->text(), QStringLiteral("Ala"));
    EXPECT_EQ(view->statusIconImageView()->statusCode(), 2);

    live(501)->setStatusDescription(QStringLiteral("w pracy"));
    EXPECT_EQ(view->statusDescriptionLabel()->text(), QStringLiteral("w pracy"));
    live(501)->setStatusCode(4);
    EXPECT_EQ(view->statusIconImageView()->statusCode(), 2) << "the icon of the plain code";
    ASSERT_EQ(delegate.sizes.size(), 2);
    EXPECT_EQ(delegate.sizes.last(), QSizeF(320, 54));

    // Gone views stop listening; the contact lives on.
    view.reset();
    live(501)->setStatusDescription(QStringLiteral("w domu"));
    EXPECT_EQ(delegate.sizes.size(), 2);
}

} // namespace
} // namespace contactlist_test
