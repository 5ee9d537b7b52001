/*
 * Lays out and paints a row of module buttons with a mark under the selected one. Setters only
 * store state or change a button and then request a layout; layoutSubviews is where positions,
 * selected states and the mark's place are worked out from selectedIndex_. Taps go from a button
 * through iconClick to the root controller, which is held weakly and may be gone. Theme changes
 * replace the mark's image and repaint the lines.
 */
#include "shell/QXNavigationBarView.h"

#include "shell/QXRootViewController.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QXNavigationBarView::QXNavigationBarView(const std::shared_ptr<QXRootViewController>& controller)
    : QXNavigationBarView(ui::Screen::mainScreen().bounds())
{
    // The delegated constructor has already built the buttons and the mark; only the weak link for
    // taps is added here.
    controller_ = controller;
}

QXNavigationBarView::QXNavigationBarView(const QRectF& frame) : QXViewWithState(frame)
{
    setBackgroundColor(ui::Color::rgb255(32, 33, 35));
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new QXBadgedButton(QRectF(0, 0, 10, 10), ui::Image(), ui::Target(this),
                                          [this](ui::Control* sender, ui::Event*) { iconClick(sender); });
        button->setBadgeOffset(QSizeF(-2, 4));
        button->setStyle(nullptr);
        moduleButtons_.push_back(button);
        addSubview(button);
    }
    // updateTheme writes to selectedMark_, which is still null at this point, so the callback must
    // not run before the mark is made below.
    themeObserver_.observe(themeManager(), [this] { updateTheme(); });
    const auto manager = themeManager();
    selectedMark_ = new ui::ImageView(manager ? manager->imageNamed(kQXThemeSelectedModuleIndicatorImage) : ui::Image());
    addSubview(selectedMark_);
}

QXNavigationBarView::~QXNavigationBarView() = default;

std::shared_ptr<QXThemeManager> QXNavigationBarView::themeManager() const
{
    return QXAppDelegateServices::sharedThemeManager();
}

void QXNavigationBarView::setIconsSelectedIcons(const std::vector<ui::Image>& icons, const std::vector<ui::Image>& selectedIcons)
{
    // The shortest list decides: 6 icons, 4 selected icons and 5 buttons set 4 buttons and leave
    // the fifth as it was.
    const std::size_t count = std::min({icons.size(), selectedIcons.size(), moduleButtons_.size()});
    for (std::size_t i = 0; i < count; ++i) {
        QXBadgedButton* button = moduleButtons_[i];
        button->setImageForState(icons[i], ui::ControlStateFlag::Normal);
        button->setImageForState(icons[i], ui::ControlStateFlag::Highlighted);
        button->setImageForState(selectedIcons[i], ui::ControlStateFlag::Selected);
        // This puts the button back at x = 0, so the layout request below is needed to spread the
        // row again. The layout changes only x, and y stays 0.
        button->setFrame(QRectF(QPointF(0, 0), icons[i].size()));
    }
    setNeedsLayout();
}

void QXNavigationBarView::setNotificationCountForIndex(int count, int index)
{
    if (index < 0 || index >= int(moduleButtons_.size()))
        return;
    moduleButtons_[std::size_t(index)]->setBadge(count >= 1 ? QString::number(count) : QString());
}

void QXNavigationBarView::selectIconAnimate(int index, bool animate)
{
    // The index is stored unchecked; one outside the row deselects all buttons at the next layout
    // and leaves the mark where it was.
    selectedIndex_ = index;
    setNeedsLayout();
    if (!animate)
        return;
    // Running the pending layout inside the animation block is what makes the mark slide; left to
    // the next pass, the frames would change outside the animation.
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kSelectionAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState, [this] { layoutIfNeeded(); }, nullptr);
}

void QXNavigationBarView::iconClick(ui::Control* button)
{
    // The button's position in the list is the module index passed on, so the order of
    // moduleButtons_ must match the controller's entries.
    const auto found = std::find(moduleButtons_.begin(), moduleButtons_.end(), button);
    const auto controller = controller_.lock();
    if (found == moduleButtons_.end() || !controller)
        return;
    controller->showModuleByIdx(int(found - moduleButtons_.begin()));
    controller->setPreviousSelectedURL(QString());
}

void QXNavigationBarView::updateTheme()
{
    if (const auto manager = themeManager())
        selectedMark_->setImage(manager->imageNamed(kQXThemeSelectedModuleIndicatorImage));
    setNeedsDisplay();
}

void QXNavigationBarView::layoutSubviews()
{
    QXViewWithState::layoutSubviews();
    const qreal width = bounds().width();
    const qreal buttonWidth = moduleButtons_.front()->frame().width();
    // The first button's width stands for all of them. With a width of 320 and buttons of 40, gap
    // is 24 and half is 12, so the buttons start at 11, 75, 139, 203 and 267.
    const qreal gap = std::floor((width - kButtonCount * buttonWidth) / kButtonCount);
    const qreal half = std::floor(gap / 2);
    for (int i = 0; i < int(moduleButtons_.size()); ++i) {
        QXBadgedButton* button = moduleButtons_[std::size_t(i)];
        QRectF frame = button->frame();
        frame.moveLeft((i + 1) * gap - half + i * buttonWidth - 1);
        button->setFrame(frame);
        button->setSelected(i == selectedIndex_);
    }
    if (selectedIndex_ < 0 || selectedIndex_ >= int(moduleButtons_.size()))
        return;
    const QRectF selected = moduleButtons_[std::size_t(selectedIndex_)]->frame();
    const QSizeF mark = selectedMark_->frame().size();
    // The mark is centred under the button and reaches 2 points past the bottom: in a bar 40 high,
    // a mark 10 high starts at 32 and ends at 42.
    selectedMark_->setFrame(QRectF(selected.center().x() - std::floor(mark.width() / 2), bounds().height() - mark.height() + 2,
                                   mark.width(), mark.height()));
}

void QXNavigationBarView::drawRect(const QRectF& rect)
{
    QPainter* context = ui::graphicsGetCurrentContext();
    const auto manager = themeManager();
    if (context && manager) {
        const auto line = [&](qreal y, const QString& key) {
            QPen pen(manager->colorNamed(key).qColor());
            pen.setWidthF(1);
            context->setPen(pen);
            context->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        };
        context->save();
        // Half-point offsets make each 1-wide line fill a whole row: with a bottom of 40, the two
        // lines cover 38 to 39 and 39 to 40.
        line(rect.bottom() - 1.5, kQXThemeNavigationBarTopLineColor);
        line(rect.bottom() - 0.5, kQXThemeNavigationBarBottomLineColor);
        context->restore();
    }
    QXViewWithState::drawRect(rect);
}
