#pragma once

#include "platform/ui/SegmentedControl.h"

#include <memory>

class QXBadgeView;
class QXKVForwarder;
namespace fnd {
class Observable;
}

// A one-segment, momentary, bar-style image button with a badge at its top right that can
// follow an observed value (a zero or empty value shows no badge).
class QXBarButton : public ui::SegmentedControl {
public:
    inline static const QString kBadgeWithObjectKey = QStringLiteral("badgeWithObject");

    // `action` is sent to `target` when the button is pressed (its value changes).
    QXBarButton(const QRectF& frame, const ui::Image& image, ui::Target target, ui::Control::Action action);
    ~QXBarButton() override;

    QXBadgeView* badgeView() const { return badgeView_; }
    QString badge() const;
    void setBadge(const QString& badge);
    void setBadgeWithObject(const QVariant& object);
    void setBadgeObservableKeyPath(const std::shared_ptr<fnd::Observable>& observable, const QString& keyPath);
    QSizeF badgeOffset() const;
    void setBadgeOffset(const QSizeF& offset);

    void setValueForKey(const QVariant& value, const QString& key) override;

private:
    QXBadgeView* badgeView_ = nullptr;
    std::unique_ptr<QXKVForwarder> kvForwarder_;
};
