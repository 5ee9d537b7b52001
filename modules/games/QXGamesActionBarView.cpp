/*
 * Builds and lays out the bar shown above a game. The constructor creates the title, both buttons
 * and the indicator once, and layoutSubviews places them afresh from the current bounds. Setters
 * that affect the layout store their value and ask for a new layout, so frames and the chat
 * button's visibility change in that one place. The indicator calls go straight to its view.
 */
#include "modules/games/QXGamesActionBarView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kButtonWidth = 41;
constexpr qreal kButtonHeight = 40;
constexpr qreal kIndicatorSide = 20;
constexpr qsizetype kLongestTitle = 16;

} // namespace

QXGamesActionBarView::QXGamesActionBarView(const QRectF& frame, std::function<void()> back, std::function<void()> backToChat)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::rgb255(48, 51, 58));
    title_ = new ui::Label(QRectF());
    title_->setTag(TitleTag);
    title_->setTextColor(ui::Color::whiteColor());
    title_->setBackgroundColor(ui::Color::clearColor());
    title_->setFont(ui::Font::fontWithNameSize(QStringLiteral("SohoGothicPro-Bold"), 16));
    addSubview(title_);
    // The separator sits at x = 39 in the 41-point back button, near its right edge; the chat
    // button's sits at 0, so both lines face the title.
    back_ = makeButton(QStringLiteral("back.png"), QStringLiteral("back_hover.png"), BackTag, kButtonWidth - 2,
                       std::move(back));
    backToChat_ = makeButton(QStringLiteral("backto_chat.png"), QStringLiteral("backto_chat_hover.png"), BackToChatTag, 0,
                             std::move(backToChat));
    indicator_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::White);
    indicator_->setTag(IndicatorTag);
    addSubview(indicator_);
}

// Makes a button, adds it to the bar and returns it. It stays at the origin until layoutSubviews
// moves it, but the size set here is the one the layout reads back.
ui::Button* QXGamesActionBarView::makeButton(const QString& image, const QString& highlighted, int tag, qreal separatorX,
                                             std::function<void()> action)
{
    auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(QRectF(0, 0, kButtonWidth, kButtonHeight));
    button->setImageForState(ui::Image::imageNamed(image), ui::ControlStateFlag::Normal);
    button->setImageForState(ui::Image::imageNamed(highlighted), ui::ControlStateFlag::Highlighted);
    button->setTag(tag);
    auto* separator = new ui::View(QRectF(separatorX, 0, 1, kButtonHeight));
    separator->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.8));
    separator->setAutoresizingMask(ui::View::FlexibleHeight);
    button->addSubview(separator);
    button->addTargetActionForControlEvents(ui::Target(button), [action = std::move(action)](ui::Control*, ui::Event*) {
        // An empty std::function would throw when called, so an owner may leave an action out and
        // the tap then does nothing.
        if (action)
            action();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(button);
    return button;
}

void QXGamesActionBarView::setTitleString(const QString& title)
{
    // A name of exactly 16 characters stays whole; one of 17 becomes 19 characters long with the
    // dots.
    title_->setText(title.size() > kLongestTitle ? QStringLiteral("%1...").arg(title.left(kLongestTitle)) : title);
    setNeedsLayout();
}

QString QXGamesActionBarView::titleString() const
{
    return title_->text();
}

void QXGamesActionBarView::setChatButtonVisible(bool visible)
{
    // Only the flag changes here; layoutSubviews hides or shows the button.
    chatButtonVisible_ = visible;
    setNeedsLayout();
}

void QXGamesActionBarView::startIndicator()
{
    indicator_->startAnimating();
}

void QXGamesActionBarView::stopIndicator()
{
    indicator_->stopAnimating();
}

bool QXGamesActionBarView::isIndicatorAnimating() const
{
    return indicator_->isAnimating();
}

void QXGamesActionBarView::layoutSubviews()
{
    const qreal width = bounds().width();
    back_->setFrame(QRectF(QPointF(0, 0), back_->frame().size()));
    // With the back button ending at 41 the indicator starts at x = 51, and its 20 points are
    // centred in the bar's height of 40.
    indicator_->setFrame(QRectF(back_->frame().right() + 10, 10, kIndicatorSide, kIndicatorSide));
    backToChat_->setHidden(!chatButtonVisible_);
    backToChat_->setFrame(QRectF(width - backToChat_->frame().width(), 0, backToChat_->frame().width(), kButtonHeight));
    // A hidden chat button still counts with its width, so the title does not shift when the
    // button comes or goes. In a bar 320 wide the room is 320 - 41 - 41 = 238; a longer title is
    // narrowed to that and, being centred, starts at x = 41.
    const qreal room = width - back_->frame().width() - backToChat_->frame().width();
    QSizeF size = title_->sizeThatFits(QSizeF(width, kButtonHeight));
    size.setWidth(std::min(size.width(), room));
    title_->setFrame(QRectF(std::round((width - size.width()) / 2), std::round((bounds().height() - size.height()) / 2),
                            std::round(size.width()), std::round(size.height())));
}

void QXGamesActionBarView::drawRect(const QRectF& rect)
{
    // The base class draws first so that the one-point line along the bottom edge stays on top of
    // whatever it paints.
    ui::View::drawRect(rect);
    if (QPainter* context = ui::graphicsGetCurrentContext())
        context->fillRect(QRectF(0, bounds().height() - 1, bounds().width(), 1), ui::Color::rgb255(24, 25, 26).qColor());
}
