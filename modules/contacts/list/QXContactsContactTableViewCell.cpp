/*
 * Paints a contact's row by hand and keeps its values fed from observed objects. Each binding
 * hands the forwarder an object, a key path and one of the cell's keys; setValueForKey turns a key
 * and its value into a typed setter call, which stores the value and, where it shows, marks the
 * row for drawing. drawContentRect paints with the current theme and takes the text positions from
 * textLayout. The star, add button and swipe menu are subviews instead, placed by placeControls
 * after a drawing and on layout. A null description, unlike an empty one, means the row has none.
 */
#include "modules/contacts/list/QXContactsContactTableViewCell.h"

#include "modules/contacts/list/QXContactRowDescriptions.h"
#include "modules/status/QXAvatarImage.h"
#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/status/QXContactGift.h"

#include "Framework/QXFramework/QXCategories/UIFont+QXOSPorting.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXPreferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringDrawing.h"

#include <QPainter>

#include <cmath>

namespace {


// Made once for the class.
const ui::Font& nameFont()
{
    static const ui::Font font = ui::Font::boldSystemFontOfSize(15);
    return font;
}

// Shared by the measurement and the two-line limit in textLayout, so that both count in the same
// line height.
const ui::Font& measuringFont()
{
    static const ui::Font font = ui::Font::systemFontOfSize(11);
    return font;
}

// Null stands for the shared preferences. textLayout checks the result for null again and then
// falls back to visible avatars and the full description.
std::shared_ptr<QXPreferences> preferencesOrShared(const std::shared_ptr<QXPreferences>& preferences)
{
    return preferences ? preferences : QXPreferences::sharedPreferences();
}

} // namespace

// The label gets no text and an empty frame here: drawContentRect only borrows its font for the
// painted description. textLayout measures with measuringFont, so a new size has to be set in both
// places.
QXContactsContactTableViewCell::QXContactsContactTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : QXTableViewSwipeMenuCell(style, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    descriptionLabel_ = new ui::Label(QRectF());
    descriptionLabel_->setFont(ui::Font::italicSystemFontOfSize(11));
    descriptionLabel_->setTextColor(ui::Color::grayColor());
    addSubview(descriptionLabel_);
    setContentScaleFactor(ui::Screen::mainScreen().scale());
}

QXContactsContactTableViewCell::~QXContactsContactTableViewCell() = default;

// Common end of the binding setters. The key strings they pass must match the ones setValueForKey
// compares, or the value falls through to the base class. Without an object or a key path it
// returns before touching the forwarder, so an earlier binding of that key stays.
void QXContactsContactTableViewCell::bind(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath,
                                          const QString& key)
{
    if (!object || keyPath.isEmpty())
        return;
    kvForwarder_.addForwardWithObserveTargetKeyPathForwardTargetKeyPath(object, keyPath, this, key);
}

void QXContactsContactTableViewCell::setShowNameObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    bind(object, keyPath, QStringLiteral("showName"));
}

void QXContactsContactTableViewCell::setDescriptionObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    bind(object, keyPath, QStringLiteral("description"));
}

void QXContactsContactTableViewCell::setStatusCodeObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    bind(object, keyPath, QStringLiteral("statusCode"));
}

void QXContactsContactTableViewCell::setGiftObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    bind(object, keyPath, QStringLiteral("gift"));
}

void QXContactsContactTableViewCell::setBilateralAcquaintanceObservableKeyPath(const std::shared_ptr<fnd::Observable>& object,
                                                                               const QString& keyPath)
{
    bind(object, keyPath, QStringLiteral("bilateralAcquaintance"));
}

void QXContactsContactTableViewCell::setSipAudioObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    bind(object, keyPath, QStringLiteral("sipAudio"));
}

void QXContactsContactTableViewCell::setAvatarObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    bind(object, keyPath, QStringLiteral("avatar"));
}

// Entry point for values that arrive by key. An invalid description becomes a null text, which the
// layout takes as "no description" and moves the name down. Keys not listed here go to the base
// class.
void QXContactsContactTableViewCell::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == QLatin1String("showName"))
        setShowName(value.toString());
    else if (key == QLatin1String("description"))
        setDescription(value.isValid() ? value.toString() : QString());
    else if (key == QLatin1String("statusCode"))
        setStatusCode(value.toInt());
    else if (key == QLatin1String("gift"))
        setGift(fnd::objectFromVariant<QXContactGift>(value));
    else if (key == QLatin1String("bilateralAcquaintance")) {
        setBilateralAcquaintance(value.toBool());
        // The look runs only for values arriving by key; calling setBilateralAcquaintance directly
        // stores the flag and nothing more. The flag is stored first, so the look already finds
        // the new value in isBilateral(), and the redraw afterwards shows whatever it changed on
        // the cell.
        if (acquaintanceLook_) {
            acquaintanceLook_(*this, value.toBool());
            setNeedsDisplay();
        }
    }
    else if (key == QLatin1String("sipAudio"))
        setSipAudio(value.toBool());
    else if (key == QLatin1String("avatar")) {
        // A variant that holds no picture gives a null QImage, which becomes an empty image and so
        // counts as no avatar in textLayout.
        const QImage bitmap = value.value<QImage>();
        setAvatar(bitmap.isNull() ? ui::Image() : ui::Image(bitmap));
    } else
        QXTableViewSwipeMenuCell::setValueForKey(value, key);
}

void QXContactsContactTableViewCell::setAvatar(const ui::Image& avatar)
{
    avatar_ = avatar;
    setNeedsDisplay();
}

void QXContactsContactTableViewCell::setShowName(const QString& showName)
{
    showName_ = showName;
    setNeedsDisplay();
}

void QXContactsContactTableViewCell::setDescription(const QString& description)
{
    description_ = description;
    setNeedsDisplay();
}

// Only the icon is kept, not the code, so another icon size would need the code to be set again.
void QXContactsContactTableViewCell::setStatusCode(qint32 code)
{
    statusIcon_ = QXContactStatusIconView::iconForStatusCodeForSize(code, QSizeF(20, 20));
    setNeedsDisplay();
}

void QXContactsContactTableViewCell::setGift(const std::shared_ptr<QXContactGift>& gift)
{
    gift_ = gift;
    setNeedsDisplay();
}

// The flag is not stored in the cell but goes straight to the menu button at index 1, so
// reordering the menu's buttons means changing this index too.
void QXContactsContactTableViewCell::setSipAudio(bool sipAudio)
{
    swipeMenuView()->setButtonAtIndexEnabled(1, sipAudio);
    setNeedsDisplay();
}

void QXContactsContactTableViewCell::setUserbarPresent(bool present)
{
    userbarPresent_ = present;
    setNeedsDisplay();
}

void QXContactsContactTableViewCell::setUserbar(const ui::Image& userbar)
{
    userbar_ = userbar;
    setNeedsDisplay();
}

void QXContactsContactTableViewCell::setShowNameColor(std::optional<ui::Color> color)
{
    showNameColor_ = std::move(color);
    setNeedsDisplay();
}

void QXContactsContactTableViewCell::setDrawTopLine(bool draw)
{
    drawTopLine_ = draw;
    setNeedsDisplay();
}

void QXContactsContactTableViewCell::setDisplayFavouriteButton(bool display)
{
    displayFavouriteButton_ = display;
    setNeedsDisplay();
}

void QXContactsContactTableViewCell::setDisplayAddContactButton(bool display)
{
    displayAddContactButton_ = display;
    setNeedsDisplay();
}

// The button takes its size from the theme's picture here, and placeControls later reuses that
// size and sets only the position. sizeToFit therefore has to come after the images.
ui::Button* QXContactsContactTableViewCell::addContactButton()
{
    if (!addContactButton_) {
        addContactButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        if (const auto manager = themeManager()) {
            addContactButton_->setImageForState(manager->imageNamed(kQXThemeAddButtonImage), ui::ControlStateFlag::Normal);
            addContactButton_->setImageForState(manager->imageNamed(kQXThemeAddButtonSelectedImage), ui::ControlStateFlag::Highlighted);
        }
        addContactButton_->sizeToFit();
        addSubview(addContactButton_);
    }
    return addContactButton_;
}

// While highlighting is disabled, both turning it on and turning it off are dropped before the
// base class hears of them, so isHighlighted() keeps its last state.
void QXContactsContactTableViewCell::setHighlightedAnimated(bool highlighted, bool animated)
{
    if (highlightDisabled_)
        return;
    QXTableViewSwipeMenuCell::setHighlightedAnimated(highlighted, animated);
    setNeedsDisplay();
}

// Computed afresh on every call and stored nowhere, so it can be asked before the row is drawn.
// With a width of 320, a picture and no accessory, the text gets 320 - 40 - 100 = 180 and ends at
// 220, 20 short of the avatar. Without a picture it gets 240 and ends at 280, where the last 40
// points with the star begin. An accessory takes 30 more from either.
QXContactsContactTableViewCell::TextLayout QXContactsContactTableViewCell::textLayout(
    const std::shared_ptr<QXPreferences>& given) const
{
    const auto preferences = preferencesOrShared(given);
    const bool avatarsOn = preferences ? preferences->areAvatarsVisible() : true;
    const int descriptions = preferences ? preferences->descriptions() : kQXContactRowDescriptionsMultiline;
    const qreal width = bounds().width();
    // A gift reserves the space even without an avatar, but neither does when the preferences hide
    // avatars.
    const bool pictured = (!avatar_.isNull() || gift_) && avatarsOn;
    const qreal avatarSpace = pictured ? 100 : 40;
    const qreal accessorySpace = accessoryView() || accessoryType() != ui::TableViewCellAccessoryType::None ? 30 : 0;
    TextLayout layout;
    layout.textWidth = width - 40 - avatarSpace - accessorySpace;
    const bool hasDescription = !description_.isNull();
    if (hasDescription && descriptions != kQXContactRowDescriptionsNone) {
        // The height of 20000 is there so that wrapping is limited by the width alone.
        const qreal measured = ui::sizeWithFontConstrainedToSizeLineBreakMode(description_, measuringFont(),
                                                                               QSizeF(layout.textWidth, 20000),
                                                                               ui::LineBreakMode::WordWrap)
                                   .height();
        // The short setting caps the height at two lines. With a line height of 13, a text
        // measuring 65 gets 26, while a single line keeps its 13.
        layout.descriptionHeight = descriptions == kQXContactRowDescriptionsShort
                                       ? std::min(measured, 2 * qxLineHeight(measuringFont()))
                                       : measured;
        layout.nameTop = 6;
    } else {
        // With no description below it, the name moves down from 6 to sit nearer the middle of the
        // row, lower still beside a picture.
        layout.nameTop = pictured ? 14 : 10;
    }
    return layout;
}

// Without a painter or a theme manager nothing is painted and the controls are not placed, which
// then leaves the placing to layoutSubviews. The background has to be filled first, since the
// lines, avatar and texts go on top of it.
void QXContactsContactTableViewCell::drawContentRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    const auto manager = themeManager();
    if (!painter || !manager)
        return;
    const auto preferences = QXPreferences::sharedPreferences();
    const bool avatarsOn = preferences ? preferences->areAvatarsVisible() : true;
    const int descriptions = preferences ? preferences->descriptions() : kQXContactRowDescriptionsMultiline;
    if (descriptions == kQXContactRowDescriptionsNone && !description_.isNull())
        description_ = QString();
    const bool highlighted = isHighlighted();
    const qreal width = bounds().width();

    painter->save();
    painter->fillRect(rect, manager->colorNamed(highlighted ? kQXThemeContactCellBackgroundColorHighlighted
                                                            : kQXThemeContactCellBackgroundColor)
                                .brush());
    const qreal lineWidth = contentScaleFactor();
    if (drawTopLine_) {
        painter->setPen(QPen(manager->colorNamed(kQXThemeContactCellTopLineColor).brush(), lineWidth));
        painter->drawLine(QPointF(0, 0), QPointF(rect.right(), 0));
    }
    painter->setPen(QPen(manager->colorNamed(kQXThemeContactCellBottomLineColor).brush(), lineWidth));
    painter->drawLine(QPointF(0, rect.bottom()), QPointF(rect.right(), rect.bottom()));

    const bool descriptionShown = !description_.isNull() && descriptions != kQXContactRowDescriptionsNone;
    // In a row 320 wide the avatar covers 240 to 280, leaving the last 40 points to the star or
    // the add button. With avatars hidden an empty image is passed, and the status icon is still
    // handed over.
    QXAvatarImage::drawAvatarForImage(avatarsOn ? avatar_ : ui::Image(), true, statusIcon_, gift_, QRectF(width - 80, 3, 40, 40),
                                      true, descriptionShown);

    // Passes on the preferences already read above, so the layout and the painting work from the
    // same object.
    const TextLayout layout = textLayout(preferences);
    const qreal nameLine = qxLineHeight(nameFont());
    // The highlighted colour wins over a colour set by setShowNameColor, which in turn wins over
    // the theme's normal one.
    const ui::Color nameColor = highlighted ? manager->colorNamed(kQXThemeContactCellShowNameColorHighlighted)
                                            : showNameColor_.value_or(manager->colorNamed(kQXThemeContactCellShowNameColor));
    nameColor.setFill();
    ui::drawInRectWithFontLineBreakMode(showName_, QRectF(40, layout.nameTop, layout.textWidth, nameLine), nameFont(),
                                        ui::LineBreakMode::TailTruncation);
    // The height stays 0 without a description or when the preference hides it, so this one test
    // covers both cases.
    if (layout.descriptionHeight > 0) {
        manager->colorNamed(highlighted ? kQXThemeContactCellStatusDescriptionColorHighlighted
                                        : kQXThemeContactCellStatusDescriptionColor)
            .setFill();
        ui::drawInRectWithFontLineBreakMode(description_,
                                            QRectF(40, layout.nameTop + nameLine, layout.textWidth, layout.descriptionHeight),
                                            descriptionLabel_->font(), ui::LineBreakMode::TailTruncation);
    }
    // Pairs with the save above; the early return comes before that save, so the painter's state
    // stays balanced.
    painter->restore();
    placeControls(descriptionShown);
}

// Places the controls again when the size changes, without waiting for a drawing. The test for a
// shown description has to stay the same as in drawContentRect, or the star would jump between the
// two.
void QXContactsContactTableViewCell::layoutSubviews()
{
    QXTableViewSwipeMenuCell::layoutSubviews();
    const auto preferences = QXPreferences::sharedPreferences();
    const int descriptions = preferences ? preferences->descriptions() : kQXContactRowDescriptionsMultiline;
    placeControls(!description_.isNull() && descriptions != kQXContactRowDescriptionsNone);
}

void QXContactsContactTableViewCell::placeControls(bool descriptionShown)
{
    const qreal width = bounds().width();
    const qreal height = bounds().height();
    // Every row carries the star; only the contact list's rows show it. Left unplaced, it would
    // peek out of the pickers' rows at their top-left corner.
    if (ui::Button* star = favouriteButton()) {
        star->setHidden(!displayFavouriteButton_);
        if (displayFavouriteButton_) {
            // Beside an avatar or a gift the star sits at 5; otherwise at 0 above a description
            // and at 2 in a row without one.
            const qreal y = (!avatar_.isNull() || gift_) ? 5 : (descriptionShown ? 0 : 2);
            star->setFrame(QRectF(width - 38, y, 40, 33));
        }
    }
    if (displayAddContactButton_) {
        ui::Button* button = addContactButton();
        const QSizeF size = button->frame().size();
        // Centres the button in the last 40 points: with a width of 320 and a button 24 wide, 280
        // + 8 = 288.
        const qreal x = (width - 40) + std::round((width - (width - 40) - size.width()) * 0.5);
        const qreal y = (height - size.height()) * 0.5;
        button->setFrame(QRectF(std::round(x), std::round(y), size.width(), size.height()));
    }
    // The menu spans the whole row, so its frame has to follow every change of the bounds.
    swipeMenuView()->setFrame(QRectF(0, 0, width, height));
}
