/*
 * Shows the top of a stack of navigation items and keeps the views in step with it. A change of
 * the items, the style or the tint goes through rebuild, which drops the old side views, creates
 * new ones for the top item, observes that item and lays the bar out at once. A change to an
 * observed key leads back to rebuild. Layout places the side views first and gives the title what
 * is left between them. Taps on the back button ask the delegate before popping, while direct
 * calls to pop do not.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ui {

NavigationBar::NavigationBar(const QRectF& frame) : View(frame)
{
    setAutoresizingMask(FlexibleWidth);
    titleLabel_ = new Label();
    titleLabel_->setBackgroundColor(Color());
    titleLabel_->setOpaque(false);
    titleLabel_->setFont(Font::boldSystemFontOfSize(20));
    titleLabel_->setTextColor(Color::whiteColor());
    titleLabel_->setShadowColor(Color::colorWithWhiteAlpha(0, 0.5));
    titleLabel_->setShadowOffset(QSizeF(0, -1));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    titleLabel_->setMinimumFontSize(14);
    addSubview(titleLabel_);
}

NavigationBar::~NavigationBar()
{
    // The observations go first, so that no change reported during the teardown can start a
    // rebuild.
    observations_.clear();
    clearShown(left_);
    clearShown(right_);
    releaseTitleView();
}

void NavigationBar::setBarStyle(BarStyle style)
{
    barStyle_ = style;
    rebuild(false);
    setNeedsDisplay();
}

void NavigationBar::setTintColor(const Color& color)
{
    tintColor_ = color;
    rebuild(false);
    setNeedsDisplay();
}

// An explicit tint wins over the style; without one, a style other than the default gives near
// black and the default gives a grey blue.
Color NavigationBar::effectiveTint() const
{
    if (tintColor_.isValid())
        return tintColor_;
    if (barStyle_ != BarStyle::Default)
        return Color::colorWithWhiteAlpha(0.1, 1);
    return Color::rgb255(109, 132, 162);
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const
{
    return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const
{
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

// Replaces the whole stack without asking or telling the delegate, unlike a push or a pop.
void NavigationBar::setItemsAnimated(std::vector<std::shared_ptr<NavigationItem>> items, bool animated)
{
    items_ = std::move(items);
    rebuild(animated);
}

void NavigationBar::pushNavigationItemAnimated(std::shared_ptr<NavigationItem> item, bool animated)
{
    if (!item)
        return;
    // The delegate is locked once, so the same object that allowed the push is told of it after
    // the bar shows the new item.
    auto d = delegate_.lock();
    if (d && !d->navigationBarShouldPushItem(this, item.get()))
        return;
    items_.push_back(item);
    rebuild(animated);
    if (d)
        d->navigationBarDidPushItem(this, item.get());
}

// Does not ask the delegate, only tells it afterwards, and will take the last item too. An empty
// stack gives null.
std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool animated)
{
    if (items_.empty())
        return nullptr;
    auto item = items_.back();
    items_.pop_back();
    rebuild(animated);
    if (auto d = delegate_.lock())
        d->navigationBarDidPopItem(this, item.get());
    return item;
}

void NavigationBar::backButtonTapped()
{
    auto top = topItem();
    if (!top || items_.size() < 2)
        return;
    // The delegate may destroy the bar or change its items while it answers. The pop goes on only
    // if the bar still exists and the item it was asked about is still on top.
    QPointer<NavigationBar> self(this);
    if (auto d = delegate_.lock(); d && !d->navigationBarShouldPopItem(this, top.get()))
        return;
    if (self && topItem() == top)
        popNavigationItemAnimated(true);
}

void NavigationBar::setTitleLineBreakMode(LineBreakMode mode)
{
    titleLabel_->setLineBreakMode(mode);
}

View* NavigationBar::backButtonView() const
{
    return backButton_;
}

View* NavigationBar::titleItemView() const
{
    return shownTitleView_ ? shownTitleView_ : titleLabel_;
}

QString NavigationBar::backTitleForItem(const NavigationItem* item)
{
    if (!item)
        return QStringLiteral("Wstecz");
    if (auto back = item->backBarButtonItem(); back && !back->title().isEmpty())
        return back->title();
    if (!item->title().isEmpty())
        return item->title();
    return QStringLiteral("Wstecz");
}

// An owned view is deleted. A view owned elsewhere is only detached, and only while it is still in
// this bar, since it may have been placed in another view by now.
void NavigationBar::clearShown(Shown& shown)
{
    if (shown.view) {
        if (shown.owned)
            delete shown.view;
        else if (shown.view->superview() == this)
            shown.view->removeFromSuperview();
    }
    shown = Shown();
}

void NavigationBar::releaseTitleView()
{
    if (!shownTitleView_)
        return;
    // The width is given back only if it is still the one the bar set. A 200 point view narrowed
    // to 120 leaves at 200, but if it was set to 150 in the meantime it leaves at 150.
    if (shownTitleView_->frame().width() == titleViewGivenWidth_) {
        QRectF f = shownTitleView_->frame();
        f.setWidth(titleViewWidth_);
        shownTitleView_->setFrame(f);
    }
    if (shownTitleView_->superview() == this)
        shownTitleView_->removeFromSuperview();
    shownTitleView_ = nullptr;
    // -1 matches no real width, so the next layout takes the width it finds as the view's own.
    titleViewGivenWidth_ = -1;
}

void NavigationBar::observeTopItem()
{
    // Runs at each rebuild, so only the current top item and its two bar items are watched, not
    // those of an earlier top.
    observations_.clear();
    auto top = topItem();
    if (!top)
        return;
    QPointer<NavigationBar> self(this);
    auto refresh = [self](const fnd::KeyValueChange&) {
        if (self)
            self->rebuild(false);
    };
    for (const char* key : {"title", "titleView", "leftBarButtonItem", "rightBarButtonItem", "hidesBackButton"})
        observations_.push_back(top->observe(QString::fromLatin1(key), {}, refresh));
    for (const auto& item : {top->leftBarButtonItem(), top->rightBarButtonItem()}) {
        if (!item)
            continue;
        for (const char* key : {"title", "image", "style", "enabled", "width", "customView"})
            observations_.push_back(item->observe(QString::fromLatin1(key), {}, refresh));
    }
}

// Starts from nothing each time: old views are taken out before new ones are made. The animated
// flag is not used, so the change shows at once.
void NavigationBar::rebuild(bool)
{
    clearShown(left_);
    clearShown(right_);
    if (backButton_) {
        delete backButton_;
        backButton_ = nullptr;
    }
    releaseTitleView();

    auto top = topItem();
    const Color tint = effectiveTint();
    if (top) {
        if (auto item = top->leftBarButtonItem()) {
            left_.item = item;
            left_.view = BarItemButton::viewForItem(item, tint, left_.owned);
            addSubview(left_.view);
        } else if (items_.size() > 1 && !top->hidesBackButton()) {
            // Made only when the top item has no left item, does not hide the button, and has an
            // item below it to go back to.
            backButton_ = new BarItemButton(BarItemButton::Kind::Back, tint);
            backButton_->setTitleForState(backTitleForItem(backItem().get()), ControlStateFlag::Normal);
            backButton_->sizeToFit();
            QPointer<NavigationBar> self(this);
            backButton_->addTargetActionForControlEvents(this, [self](Control*, Event*) {
                if (self)
                    self->backButtonTapped();
            }, ControlEvent::TouchUpInside);
            addSubview(backButton_);
        }
        if (auto item = top->rightBarButtonItem()) {
            right_.item = item;
            right_.view = BarItemButton::viewForItem(item, tint, right_.owned);
            addSubview(right_.view);
        }
        if (View* titleView = top->titleView()) {
            shownTitleView_ = titleView;
            // Noted before the layout below can narrow the view.
            titleViewWidth_ = titleView->frame().width();
            addSubview(titleView);
        }
        titleLabel_->setText(top->title());
    } else {
        titleLabel_->setText(QString());
    }
    titleLabel_->setHidden(shownTitleView_ != nullptr);
    observeTopItem();
    setNeedsLayout();
    // Laid out now, so that the frames are already right when the caller reads them.
    layoutIfNeeded();
}

void NavigationBar::layoutSubviews()
{
    const QRectF b = bounds();
    const qreal margin = 5;
    auto placeVertically = [&](View* view, qreal x) {
        QRectF f = view->frame();
        f.moveLeft(x);
        f.moveTop(std::round((b.height() - f.height()) / 2));
        view->setFrame(f);
    };
    // An item may draw past its frame (the divider beside a bar button): the title keeps its
    // margin from what the item draws.
    auto drawnExtent = [](View* view) {
        const QRectF frame = view->frame();
        // Subview frames are moved into the bar's coordinates and joined to the view's own. A view
        // at x 5, 60 wide, with a 2 point subview at its x 60 reaches to 67, so the title area
        // starts at 72 instead of 70.
        QRectF extent = frame;
        for (View* subview : view->subviews())
            if (!subview->isHidden())
                extent |= subview->frame().translated(frame.topLeft() - view->bounds().topLeft());
        return extent;
    };
    qreal leftEdge = margin;
    qreal rightEdge = b.width() - margin;
    View* leftView = left_.view ? left_.view : backButton_;
    if (leftView) {
        placeVertically(leftView, margin);
        leftEdge = drawnExtent(leftView).right() + margin;
    }
    if (right_.view) {
        placeVertically(right_.view, b.width() - margin - right_.view->frame().width());
        rightEdge = drawnExtent(right_.view).left() - margin;
    }
    // The title is centred on the bar, pushed aside only as far as the items need, and narrowed
    // (a label cuts its text) where it would reach an item.
    const qreal available = std::max<qreal>(0, rightEdge - leftEdge);
    if (shownTitleView_) {
        QRectF f = shownTitleView_->frame();
        // A width other than the one the bar last gave was set from outside and becomes the view's
        // own. Otherwise the remembered width stays, so a narrowed view widens again when room
        // returns.
        if (f.width() != titleViewGivenWidth_)
            titleViewWidth_ = f.width();
        f.setWidth(std::min(titleViewWidth_, std::floor(available)));
        titleViewGivenWidth_ = f.width();
        qreal x = (b.width() - f.width()) / 2;
        // In a 320 point bar with edges at 100 and 315, a 180 point view would be centred at 70
        // and is pushed to 100. The inner max keeps the bounds in order when there is no room at
        // all.
        x = std::clamp(x, leftEdge, std::max(leftEdge, rightEdge - f.width()));
        f.moveLeft(std::round(x));
        f.moveTop(std::round((b.height() - f.height()) / 2));
        shownTitleView_->setFrame(f);
    } else {
        // Text reaching a bare edge of the bar keeps twice the items' margin from it: a long
        // name beside the back button does not run to the window's edge.
        const qreal textLeft = leftView ? leftEdge : 2 * margin;
        const qreal textRight = right_.view ? rightEdge : b.width() - 2 * margin;
        // With no side items in a 320 point bar the text may run from 10 to 310, so a 400 point
        // title is cut to 300 and a 100 point one sits at 110.
        const qreal textWidth = std::min(std::max<qreal>(0, textRight - textLeft), titleLabel_->sizeThatFits(QSizeF()).width());
        qreal x = (b.width() - textWidth) / 2;
        x = std::clamp(x, textLeft, std::max(textLeft, textRight - textWidth));
        titleLabel_->setFrame(QRectF(std::round(x), 0, textWidth, b.height()));
    }
}

namespace {

// One drawer shared by all bars, held in a function so that it is constructed at first use.
NavigationBar::BackgroundDrawer& backgroundDrawer()
{
    static NavigationBar::BackgroundDrawer drawer;
    return drawer;
}

} // namespace

// Only stores the function: bars already drawn keep their look until they are next drawn.
void NavigationBar::setBackgroundDrawer(BackgroundDrawer drawer)
{
    backgroundDrawer() = std::move(drawer);
}

void NavigationBar::drawRect(const QRectF&)
{
    QPainter* painter = graphicsGetCurrentContext();
    if (!painter)
        return;
    const QRectF b = bounds();
    if (const auto& drawer = backgroundDrawer()) {
        drawer(b);
        return;
    }
    const QColor base = effectiveTint().qColor();
    QLinearGradient fill(b.topLeft(), b.bottomLeft());
    fill.setColorAt(0, base.lighter(125));
    fill.setColorAt(0.5, base.lighter(105));
    // Two stops almost at the same place make a sharp step at half height instead of a smooth
    // blend, with the lighter half on top.
    fill.setColorAt(0.5001, base);
    fill.setColorAt(1, base.darker(105));
    painter->save();
    // Multiplied with the opacity in force, so a painter at 0.5 draws at 0.4; restore brings the
    // old value back.
    if (isTranslucent())
        painter->setOpacity(painter->opacity() * 0.8);
    painter->fillRect(b, fill);
    painter->fillRect(QRectF(b.left(), b.bottom() - 1, b.width(), 1), base.darker(160));
    painter->restore();
}

// The height is fixed at 44; a width of zero or less means the current width.
QSizeF NavigationBar::sizeThatFits(const QSizeF& size) const
{
    return QSizeF(size.width() > 0 ? size.width() : bounds().width(), 44);
}

} // namespace ui
