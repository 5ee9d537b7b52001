#pragma once

#include "platform/game/Layer.h"

#include <memory>

class CCSliderControlDelegate;

namespace game {
class Sprite;
}

// A horizontal slider of the engine: a track and a thumb the player drags. It claims its own
// touches ahead of the screen's layers and reports the thumb's place as a fraction from 0 (left
// end) to 1 (right end); what the fraction stands for is the owner's business.
class CCSliderControl : public game::Layer {
public:
    static constexpr int kTouchPriority = -1;
    inline static const QString kTrackImage = QStringLiteral("suwak.png");
    inline static const QString kThumbImage = QStringLiteral("suwak_b.png");

    static std::shared_ptr<CCSliderControl> initWithMaxValueMinValue(qint32 maxValue, qint32 minValue);

    float value() const { return value_; }
    // Clamped to 0..1; the thumb follows; the delegate is not told.
    void setValue(float value);
    std::weak_ptr<CCSliderControlDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<CCSliderControlDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isEnabled() const { return isEnabled_; }
    void setIsEnabled(bool enabled) { isEnabled_ = enabled; }

    // Places the thumb for an amount between the bounds without a touch and tells the delegate
    // the fraction, which is not clamped (an amount beyond the bounds puts the thumb past the
    // track's end).
    void setThumbPositionMaxMin(float amount, float maximum, float minimum);

    bool isTouchForMe(const QPointF& point) const;
    QPointF locationFromTouch(const ui::Touch* touch) const;

    void registerWithTouchDispatcher() override;
    bool touchBeganWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchMovedWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchEndedWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchCancelledWithEvent(ui::Touch* touch, ui::Event* event) override;

    float minX() const { return minX_; }
    float maxX() const { return maxX_; }
    qint32 maxValue() const { return maxValue_; }
    qint32 minValue() const { return minValue_; }
    game::Sprite* track() const { return track_.get(); }
    game::Sprite* thumb() const { return thumb_.get(); }

private:
    void setThumbX(float x);
    float fractionOfThumb() const;
    void tellDelegate(float value);

    float value_ = 0;
    std::weak_ptr<CCSliderControlDelegate> delegate_;
    float minX_ = 0;
    float maxX_ = 0;
    bool isEnabled_ = true;
    qint32 maxValue_ = 0;
    qint32 minValue_ = 0;
    std::shared_ptr<game::Sprite> track_;
    std::shared_ptr<game::Sprite> thumb_;
};
