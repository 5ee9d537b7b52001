/*
 * Wraps a badge-carrying button as the custom view of a bar button item and passes every badge
 * call on to it. The button is held through a QPointer, so after its deletion the badge reads as a
 * null text and the setters do nothing.
 */
#include "Framework/QXFramework/QXBarButtonItem/QXBarButtonItem.h"

#include "Framework/QXFramework/QXBarButtonItem/QXBarButton.h"

// The frame is 20 wider than the image and always 30 high: a 24-wide image gives 44 by 30.
QXBarButtonItem::QXBarButtonItem(const ui::Image& image, ui::Target target, ui::Control::Action action)
    : QXBarButtonItem(new QXBarButton(QRectF(0, 0, image.size().width() + 20, 30), image, std::move(target),
                                      std::move(action)))
{
}

QXBarButtonItem::QXBarButtonItem(QXBarButton* button) : ui::BarButtonItem(button), buttonView_(button)
{
    buttonView_->setBadgeOffset(QSizeF(2, 4));
}

QXBarButtonItem::~QXBarButtonItem() = default;

QString QXBarButtonItem::badge() const
{
    return buttonView_ ? buttonView_->badge() : QString();
}

void QXBarButtonItem::setBadge(const QString& badge)
{
    if (buttonView_)
        buttonView_->setBadge(badge);
}

void QXBarButtonItem::setBadgeObservableKeyPath(const std::shared_ptr<fnd::Observable>& observable,
                                                const QString& keyPath)
{
    if (buttonView_)
        buttonView_->setBadgeObservableKeyPath(observable, keyPath);
}
