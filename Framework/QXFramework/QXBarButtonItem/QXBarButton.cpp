/*
 * Makes a bar button out of a segmented control with a single segment and lays a badge view over
 * it. Observed values return through setValueForKey, become text in setBadgeWithObject and end in
 * the badge view.
 */
#include "Framework/QXFramework/QXBarButtonItem/QXBarButton.h"

#include "Framework/QXFramework/QXBadge/QXBadgeText.h"
#include "Framework/QXFramework/QXBadge/QXBadgeView.h"
#include "Framework/QXFramework/QXKVForwarder/QXKVForwarder.h"

QXBarButton::QXBarButton(const QRectF& frame, const ui::Image& image, ui::Target target, ui::Control::Action action)
    : ui::SegmentedControl(std::vector<ui::Image>{image}), kvForwarder_(std::make_unique<QXKVForwarder>())
{
    setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
    // The segment does not stay selected, so every tap counts as a change and sends ValueChanged,
    // the event the action is tied to.
    setMomentary(true);
    setTintColor(ui::Color::blackColor());
    setContentMode(ui::ContentMode::ScaleAspectFit);
    setFrame(frame);
    if (action)
        addTargetActionForControlEvents(std::move(target), std::move(action), ui::ControlEvent::ValueChanged);
    badgeView_ = new QXBadgeView();
    // Replaces the flexible mask from the badge view's constructor, leaving its frame to
    // updateFrame.
    badgeView_->setAutoresizingMask(ui::View::None);
    addSubview(badgeView_);
}

QXBarButton::~QXBarButton()
{
    // Released first because it was given this button as its target.
    kvForwarder_.reset();
}

QString QXBarButton::badge() const
{
    return badgeView_->badge();
}

void QXBarButton::setBadge(const QString& badge)
{
    // No hiding is needed: the badge view draws nothing for an empty text.
    badgeView_->setBadge(badge);
}

void QXBarButton::setBadgeWithObject(const QVariant& object)
{
    setBadge(qxBadgeTextWithObject(object));
}

void QXBarButton::setBadgeObservableKeyPath(const std::shared_ptr<fnd::Observable>& observable, const QString& keyPath)
{
    kvForwarder_->addForwardWithObserveTargetKeyPathForwardTargetKeyPath(observable, keyPath, this, kBadgeWithObjectKey);
}

QSizeF QXBarButton::badgeOffset() const
{
    return badgeView_->offset();
}

void QXBarButton::setBadgeOffset(const QSizeF& offset)
{
    badgeView_->setOffset(offset);
}

void QXBarButton::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == kBadgeWithObjectKey) {
        setBadgeWithObject(value);
        return;
    }
    ui::SegmentedControl::setValueForKey(value, key);
}
