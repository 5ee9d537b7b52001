// The table screen's own pop-ups: drawn with the engine over a half-dark veil.
#include "games/poker/PokerGameLayer.h"

#include "games/poker/PokerGameModule.h"
#include "games/poker/PokerPlayer.h"
#include "platform/foundation/StringTable.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/FadeTo.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/Sprite.h"

#include <cmath>

namespace {

// Opacity runs from 0 to 255, so 125 is about 49 percent. Both veils start at alpha 0 and fade up
// to it.
constexpr std::uint8_t kVeilOpacity = 125;
constexpr double kVeilFade = 0.6;
constexpr int kFirstLabelTag = 120;
constexpr int kSecondLabelTag = 121;
// Both pop-ups are added at this one height, which has to stay above that of the table's elements
// for the veil to cover them.
constexpr int kPopUpZ = 7;

// Makes a centred label whose text is laid out inside the given box. Callers pass a button's own
// size to centre a caption across that button.
std::shared_ptr<game::Label> popUpLabel(const QString& text, const QSizeF& size, const QString& font, qreal fontSize,
                                        const game::Color3B& colour)
{
    auto made =
        game::Label::labelWithStringDimensionsAlignmentFontNameFontSize(text, size, ui::TextAlignment::Center, font, fontSize);
    made->setColor(colour);
    return made;
}

// Falls back to an empty sprite when the picture cannot be loaded, so callers can position and
// measure the result without a null check.
std::shared_ptr<game::Sprite> spriteAt(const QString& path)
{
    auto sprite = game::Sprite::spriteWithFile(path);
    return sprite ? sprite : std::make_shared<game::Sprite>();
}

} // namespace

// Builds a button whose answer travels in its tag. Items made here all report to buttonPopUp(),
// which gets the item as sender, so the tag is what tells them apart.
std::shared_ptr<game::MenuItemImage> PokerGameLayer::popUpItem(const QString& normalPath, const QString& selectedPath,
                                                               PopUpAnswer answer)
{
    // The layer keeps such items in btn1 and btn2. A strong pointer in the callback would close a
    // cycle and neither would ever be freed.
    std::weak_ptr<PokerGameLayer> weak = std::static_pointer_cast<PokerGameLayer>(shared_from_this());
    auto item = game::MenuItemImage::itemFromNormalImageSelectedImageDisabledImageTargetSelector(
        normalPath, selectedPath, normalPath, weak, [weak](game::MenuItemImage* sender) {
            if (const auto self = weak.lock())
                self->buttonPopUp(sender);
        });
    item->setTag(answer);
    return item;
}

// Two separate choices shape this pop-up: the button texts select the menu, and type selects the
// labels. Type 1 shows title, header and message; type 0 shows the header with the two blinds and
// ignores title and message; another type adds none of these. The result is kept in layer.
void PokerGameLayer::showCustomAlertViewTitleMessageBgButton1Button2Button1ValueButton2ValueType(
    const QString& header, const QString& title, const QString& message, const QString& background,
    const QString& button1, const QString& button2, const QString& button1Value, const QString& button2Value, int type)
{
    const QSizeF size = contentSize();
    const qreal sh = screenHeight;
    // Rounded down to a whole number for menus and labels: a width of 375 gives 187, while the
    // background is centred at 187.5.
    const qreal x0 = std::floor(size.width() / 2);
    layer = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, size.width(), size.height());
    layer->setPosition(QPointF(0, 0));
    layer->runAction(game::FadeTo::actionWithDurationOpacity(kVeilFade, kVeilOpacity));
    auto backgroundSprite = spriteAt(background);
    backgroundSprite->setPosition(QPointF(size.width() / 2, sh / 2));
    layer->addChild(backgroundSprite);
    // Measured once the picture is loaded, because the offsets of the menu, the title and the
    // blind columns are all fractions of it.
    const QSizeF bg = backgroundSprite->contentSize();

    // A question with two buttons is the all-in one; one button is the end's "Jeszcze raz" or
    // the blinds notice's "OK".
    btn1 = popUpItem(button1, button1, button2Value.isEmpty() ? kAnswerNoticeOK : kAnswerAllInYes);
    // Forgets the second button of an earlier pop-up. Further down, btn2 being set is what means
    // "two buttons", so a leftover would misplace the captions.
    btn2.reset();
    // Made from the passed button's size before the end menu swaps btn1 for another item. It is
    // harmless there, as the end menu does not add this label.
    auto firstLabel = popUpLabel(button1Value, btn1->contentSize(), QStringLiteral("Helvetica"), 14, game::kWhite);
    std::shared_ptr<game::Menu> menu;
    bool endMenu = false;
    if (!button2Value.isEmpty()) {
        btn2 = popUpItem(button2, button2, kAnswerAllInNo);
        menu = game::Menu::menuWithItems({btn1, btn2});
        menu->alignItemsHorizontallyWithPadding(5);
    } else if (button1Value == fnd::localizedString(QStringLiteral("Jeszcze raz"))) {
        // The end menu brings its own pictures, so the button1 path passed in is not what appears.
        // Only the first item answers through its tag; the other two call their own methods.
        endMenu = true;
        btn1 = popUpItem(imagePath(QStringLiteral("button_jeszczeraz.png")),
                         imagePath(QStringLiteral("button_jeszczeraz.png")), kAnswerPlayAgain);
        auto others = itemFrom(QStringLiteral("button_pokazinnegry.png"), QStringLiteral("button_pokazinnegry.png"),
                               QStringLiteral("button_pokazinnegry.png"), &PokerGameLayer::buttonShowOtherGamesPressed);
        auto close = itemFrom(QStringLiteral("button_zamknij.png"), QStringLiteral("button_zamknij_s.png"),
                              QStringLiteral("button_zamknij.png"), &PokerGameLayer::buttonClosePressed);
        menu = game::Menu::menuWithItems({btn1, others, close});
        menu->alignItemsVerticallyWithPadding(5);
    } else {
        menu = game::Menu::menuWithItems({btn1});
    }
    // The end menu stacks three items and is therefore shifted further. With a screen height of
    // 480 and a background height of 240, one or two buttons are placed at 240 - 80 - 2 = 158, the
    // end menu at 240 - 80 - 40 = 120.
    menu->setPosition(QPointF(x0, sh / 2 - bg.height() / 3 - (endMenu ? 40 : 2)));
    layer->addChild(menu);

    // Captions are children of the veil rather than of the menu, so they are placed relative to
    // this point and have to be moved along with any change to it.
    const QPointF menuAt = menu->position();
    if (btn2) {
        // The pair of captions sits 33 to each side of the menu's centre. The figure is fixed, so
        // wider button pictures or another padding would need a new one.
        firstLabel->setPosition(menuAt + QPointF(-33, -5));
        auto secondLabel = popUpLabel(button2Value, btn2->contentSize(), QStringLiteral("Helvetica"), 14, game::kWhite);
        secondLabel->setPosition(menuAt + QPointF(33, -5));
        layer->addChild(secondLabel, 0, kSecondLabelTag);
    } else {
        // A single caption is shifted by a fifth of the button's height: 10 for a button 50 high.
        firstLabel->setPosition(menuAt - QPointF(0, btn1->contentSize().height() / 5));
    }
    if (!endMenu)
        layer->addChild(firstLabel, 0, kFirstLabelTag);

    if (type == 1) {
        auto titleLabel = popUpLabel(title, QSizeF(100, 20), QStringLiteral("Helvetica"), 16, game::kWhite);
        titleLabel->setPosition(QPointF(x0, sh / 2 + bg.height() / 3 + 12));
        layer->addChild(titleLabel);
        auto headerLabel = popUpLabel(header, QSizeF(140, 50), QStringLiteral("Helvetica-Bold"), 18, game::kBlack);
        headerLabel->setPosition(QPointF(x0, sh / 2 + 20));
        layer->addChild(headerLabel);
        auto messageLabel = popUpLabel(message, QSizeF(180, 100), QStringLiteral("Helvetica"), 18, game::kBlack);
        messageLabel->setPosition(QPointF(x0, sh / 2 - 40));
        layer->addChild(messageLabel);
    } else if (type == 0) {
        // In type 0 the header takes the place that the title has in type 1.
        auto headerLabel = popUpLabel(header, QSizeF(100, 20), QStringLiteral("Helvetica"), 16, game::kWhite);
        headerLabel->setPosition(QPointF(x0, sh / 2 + bg.height() / 3 + 12));
        layer->addChild(headerLabel);
        const auto& me = PokerGameModule::shared().myPlayer;
        // One row for each blind, so both columns share the drawing loop below. Without a player
        // the amounts are empty and the rest is still drawn.
        const struct {
            qreal x;
            const char* image;
            const char* name;
            const char* polish;
            QString amount;
        } columns[] = {
            {x0 - bg.width() / 5, "small_blind.png", "Small Blind", "(Mała ciemna)", me ? me->smallBlind : QString()},
            {x0 + bg.width() / 5, "big_blind.png", "Big Blind", "(Duża ciemna)", me ? me->bigBlind : QString()},
        };
        for (const auto& column : columns) {
            auto picture = spriteFrom(QString::fromLatin1(column.image));
            // Each column hangs from this height. For a screen of 480 and a background of 240 it
            // is 240 + 48 = 288, which puts the name at 253, the Polish name at 233 and the amount
            // at 208.
            const qreal y = sh / 2 + bg.height() / 5;
            picture->setPosition(QPointF(column.x, y));
            layer->addChild(picture);
            auto name = popUpLabel(QString::fromLatin1(column.name), QSizeF(100, 20), QStringLiteral("Helvetica"), 14,
                                   game::kBlack);
            name->setPosition(QPointF(column.x, y - 35));
            layer->addChild(name);
            // Read as UTF-8, unlike the names above: the "ł" takes two bytes, which Latin-1 would
            // turn into two wrong characters.
            auto polish = popUpLabel(QString::fromUtf8(column.polish), QSizeF(100, 20), QStringLiteral("Helvetica"), 12,
                                     game::kBlack);
            polish->setPosition(QPointF(column.x, y - 55));
            layer->addChild(polish);
            auto amount = popUpLabel(column.amount, QSizeF(100, 20), QStringLiteral("Helvetica"), 18, game::kBlack);
            amount->setPosition(QPointF(column.x, y - 80));
            layer->addChild(amount);
        }
    }
    // Both kinds of pop-up carry the same tag, so a lookup by tag cannot tell them apart; the
    // members layer and layer2 can.
    addChild(layer, kPopUpZ, kTagPopUp);
}

// Builds the draw dialog in layer2, apart from the other pop-up's layer, so reactOnPopUp() can
// close it without touching that one. btn1 and btn2 are shared, however, and point to the buttons
// of whichever pop-up was built last.
void PokerGameLayer::showCustomAlertViewMessageButtons(const QString& title, const QString& message,
                                                       const QSet<QString>& buttons)
{
    const QSizeF size = contentSize();
    const qreal sh = screenHeight;
    const qreal x0 = std::floor(size.width() / 2);
    layer2 = game::ColorLayer::layerWithColorWidthHeight(game::Color4B{0, 0, 0, 0}, size.width(), size.height());
    layer2->setPosition(QPointF(0, 0));
    layer2->runAction(game::FadeTo::actionWithDurationOpacity(kVeilFade, kVeilOpacity));
    auto picture = spriteFrom(QStringLiteral("poker_pop_up.png"));
    picture->setPosition(QPointF(size.width() / 2, sh / 2 + 50));
    layer2->addChild(picture);
    const qreal pictureHeight = picture->contentSize().height();
    // Any other title gives a dialog with the message alone: no title label and no buttons.
    if (title == QLatin1String("REMIS")) {
        if (buttons.size() == 1) {
            // These buttons call their own methods directly and carry no answer tag, unlike those
            // from popUpItem().
            btn1 = itemFrom(QStringLiteral("button_once_again.png"), QStringLiteral("button_once_again.png"),
                            QStringLiteral("button_once_again.png"), &PokerGameLayer::buttonDrawPressedCancel);
            auto menu = game::Menu::menuWithItems({btn1});
            // Placed from the button's height: with a screen of 480 and a button 40 high, 240 - 80
            // + 25 = 185. The two-button menu uses the same formula.
            menu->setPosition(QPointF(x0, sh / 2 - 2 * btn1->contentSize().height() + 25));
            layer2->addChild(menu);
            auto cancel = popUpLabel(QStringLiteral("ANULUJ"), btn1->contentSize(), QStringLiteral("Helvetica"), 14,
                                     game::kWhite);
            cancel->setPosition(menu->position() - QPointF(0, btn1->contentSize().height() / 5));
            layer2->addChild(cancel, 0, kFirstLabelTag);
        } else if (buttons.size() == 2) {
            btn1 = itemFrom(QStringLiteral("button_pop_up_yes.png"), QStringLiteral("button_pop_up_yes.png"),
                            QStringLiteral("button_pop_up_yes.png"), &PokerGameLayer::buttonDrawPressedYES);
            btn2 = itemFrom(QStringLiteral("button_pop_up_no.png"), QStringLiteral("button_pop_up_no.png"),
                            QStringLiteral("button_pop_up_no.png"), &PokerGameLayer::buttonDrawPressedNO);
            auto menu = game::Menu::menuWithItems({btn1, btn2});
            menu->alignItemsHorizontallyWithPadding(5);
            // Set before the captions below, which read the menu's position.
            menu->setPosition(QPointF(x0, sh / 2 - 2 * btn1->contentSize().height() + 25));
            layer2->addChild(menu);
            auto yes = popUpLabel(QStringLiteral("TAK"), btn1->contentSize(), QStringLiteral("Helvetica"), 14, game::kWhite);
            yes->setPosition(menu->position() + QPointF(-33, -5));
            layer2->addChild(yes, 0, kFirstLabelTag);
            auto no = popUpLabel(QStringLiteral("NIE"), btn2->contentSize(), QStringLiteral("Helvetica"), 14, game::kWhite);
            no->setPosition(menu->position() + QPointF(33, -5));
            layer2->addChild(no, 0, kFirstLabelTag);
        }
        auto titleLabel = popUpLabel(title, QSizeF(160, 65), QStringLiteral("Helvetica-Bold"), 22, game::kBlack);
        // Worked out from the screen's middle, although the picture itself is shifted by 50: for a
        // picture 240 high the title is at 240 + 120 = 360.
        titleLabel->setPosition(QPointF(x0, sh / 2 + pictureHeight / 2));
        layer2->addChild(titleLabel);
    }
    auto messageLabel = popUpLabel(message, QSizeF(150, 100), QStringLiteral("Helvetica"), 18, game::kBlack);
    // The message keeps its distance from the title by the number of buttons. In the same example
    // it is at 300 with one button and at 260 with two; other counts leave the label's position
    // unset.
    if (buttons.size() == 1)
        messageLabel->setPosition(QPointF(x0, sh / 2 + pictureHeight / 2 - 60));
    else if (buttons.size() == 2)
        messageLabel->setPosition(QPointF(x0, sh / 2 + pictureHeight / 2 - 100));
    layer2->addChild(messageLabel);
    addChild(layer2, kPopUpZ, kTagPopUp);
}
