#pragma once

#include "Framework/QXFramework/QXBadge/QXBadgedButtonStyle.h"

#include "platform/ui/Button.h"

#include <memory>

class QXBadgeButton;
class QXKVForwarder;
namespace fnd {
class Observable;
}

// An image button with a badge (a QXBadgeButton) in its top-right corner, drawn over a
// gradient look that darkens while the button is pressed, and cross-fading between its
// normal and selected images. The badge can follow an observed value (a count, a number or a
// text); a zero or empty value hides it.
class QXBadgedButton : public ui::Button {
public:
    static constexpr qreal kBadgeSide = 19;
    inline static const QString kBadgeWithObjectKey = QStringLiteral("badgeWithObject");

    QXBadgedButton(const QRectF& frame, const ui::Image& image, ui::Target target, ui::Control::Action action);
    ~QXBadgedButton() override;

    // Null: no gradient look.
    const QXBadgedButtonStyle* style() const { return style_; }
    void setStyle(const QXBadgedButtonStyle* style);
    const QXBadgedButtonStateStyle* curStateStyle() const { return curStateStyle_; }

    QXBadgeButton* badgeView() const { return badgeView_; }
    QString badge() const;
    // An empty text hides the badge.
    void setBadge(const QString& badge);
    void setBadgeWithObject(const QVariant& object);
    // Follows `keyPath` of `observable`: now and on every change the value passes through
    // setBadgeWithObject. The observed object is kept until the button goes.
    void setBadgeObservableKeyPath(const std::shared_ptr<fnd::Observable>& observable, const QString& keyPath);
    QSizeF badgeOffset() const;
    void setBadgeOffset(const QSizeF& offset);
    // Places the badge at the top-right corner, moved by `offset`.
    void updateBadgeFrameWithOffset(const QSizeF& offset);

    void setSelected(bool selected) override;
    bool beginTrackingWithTouchWithEvent(ui::Touch* touch, ui::Event* event) override;
    void endTrackingWithTouchWithEvent(ui::Touch* touch, ui::Event* event) override;
    void cancelTrackingWithEvent(ui::Event* event) override;
    void drawRect(const QRectF& rect) override;

    void setValueForKey(const QVariant& value, const QString& key) override;

private:
    void setCurrentStateStyle(const QXBadgedButtonStateStyle* stateStyle);

    const QXBadgedButtonStyle* style_ = nullptr;
    const QXBadgedButtonStateStyle* curStateStyle_ = nullptr;
    QXBadgeButton* badgeView_ = nullptr;
    std::unique_ptr<QXKVForwarder> kvForwarder_;
};
