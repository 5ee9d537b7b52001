/*
 * Runs a horizontal slider whose thumb position is the working record of its setting. Touches move
 * the thumb, its place between minX_ and maxX_ is turned into a fraction from 0 to 1, and the
 * delegate is told that fraction. Code can also place the thumb, by fraction or by an amount
 * between two bounds.
 */
#include "games/poker/CCSliderControl.h"

#include "games/core/QXGamesGraphicsController.h"
#include "games/poker/CCSliderControlDelegate.h"
#include "games/poker/PokerTable.h"
#include "platform/game/Director.h"
#include "platform/game/Sprite.h"

#include <algorithm>

namespace {

constexpr game::Color3B kTouchedTint{255, 255, 0};

float clampedFraction(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

std::shared_ptr<game::Sprite> spriteOrEmpty(const QString& name)
{
    auto sprite = game::Sprite::spriteWithFile(
        QXGamesGraphicsController::getPathForResourceFileName(PokerTable::kGameId, name));
    // An empty sprite stands in for a picture that fails to load, so the size and position calls
    // that follow never meet a null pointer.
    return sprite ? sprite : std::make_shared<game::Sprite>();
}

} // namespace

std::shared_ptr<CCSliderControl> CCSliderControl::initWithMaxValueMinValue(qint32 maxValue, qint32 minValue)
{
    auto control = std::make_shared<CCSliderControl>();
    control->setIsTouchEnabled(true);
    control->isEnabled_ = true;
    control->maxValue_ = maxValue;
    control->minValue_ = minValue;
    // Nothing reads the value before the owner places the thumb.
    control->value_ = float(maxValue);
    control->track_ = spriteOrEmpty(kTrackImage);
    control->thumb_ = spriteOrEmpty(kThumbImage);
    const QSizeF track = control->track_->contentSize();
    control->setContentSize(track);
    control->track_->setPosition(QPointF(track.width() / 2, track.height() / 2));
    const qreal thumbWidth = control->thumb_->contentSize().width();
    // The limits are for the thumb's centre, half its width in from each end: a track of 200 and a
    // thumb of 20 give 10 and 190.
    control->minX_ = float(thumbWidth / 2);
    control->maxX_ = float(track.width() - thumbWidth / 2);
    control->thumb_->setPosition(QPointF(control->minX_, track.height() / 2));
    control->addChild(control->track_);
    control->addChild(control->thumb_);
    return control;
}

void CCSliderControl::setThumbX(float x)
{
    thumb_->setPosition(QPointF(x, thumb_->position().y()));
}

float CCSliderControl::fractionOfThumb() const
{
    // A thumb as wide as the track, or two empty sprites, leaves no travel and would make the
    // division below meaningless.
    if (maxX_ <= minX_)
        return 0;
    return clampedFraction((float(thumb_->position().x()) - minX_) / (maxX_ - minX_));
}

void CCSliderControl::tellDelegate(float value)
{
    if (const auto delegate = delegate_.lock())
        delegate->valueChanged(value);
}

void CCSliderControl::setValue(float value)
{
    // Moves the thumb without telling the delegate, unlike setThumbPositionMaxMin.
    value_ = clampedFraction(value);
    setThumbX(minX_ + value_ * (maxX_ - minX_));
}

void CCSliderControl::setThumbPositionMaxMin(float amount, float maximum, float minimum)
{
    // Bounds that meet leave no span to divide: the thumb stands at the end the amount reaches.
    const float fraction = maximum != minimum ? (amount - minimum) / (maximum - minimum) : (amount >= minimum ? 1.0f : 0.0f);
    // Amount 30 between 10 and 50 reports 0.5. The fraction is not clamped, so the caller must
    // keep the amount within its bounds; value_ is left as it was.
    tellDelegate(fraction);
    setThumbX(minX_ + fraction * (maxX_ - minX_));
}

bool CCSliderControl::isTouchForMe(const QPointF& point) const
{
    return track_->boundingBox().contains(point);
}

QPointF CCSliderControl::locationFromTouch(const ui::Touch* touch) const
{
    return convertTouchToNodeSpace(touch);
}

void CCSliderControl::registerWithTouchDispatcher()
{
    // The last argument makes the slider swallow touches it accepts, so they do not reach targets
    // behind it.
    game::Director::sharedDirector().touchDispatcher().addTargetedDelegate(targetedDelegate(), kTouchPriority, true);
}

bool CCSliderControl::touchBeganWithEvent(ui::Touch* touch, ui::Event*)
{
    if (!isEnabled_)
        return false;
    const QPointF point = locationFromTouch(touch);
    if (!isTouchForMe(point))
        return false;
    thumb_->setColor(kTouchedTint);
    // The thumb jumps to the finger at once, but nothing is reported until a move or the end of
    // the touch.
    setThumbX(float(point.x()));
    return true;
}

void CCSliderControl::touchMovedWithEvent(ui::Touch* touch, ui::Event*)
{
    const QPointF point = locationFromTouch(touch);
    // Beyond the limits the thumb stays at its last place and nothing is reported.
    if (point.x() < minX_ || point.x() > maxX_)
        return;
    setThumbX(float(point.x()));
    value_ = fractionOfThumb();
    tellDelegate(value_);
}

void CCSliderControl::touchEndedWithEvent(ui::Touch*, ui::Event*)
{
    thumb_->setColor(game::kWhite);
    // Read from the thumb, not the finger, so a plain tap reports its value here too; a tap past
    // maxX_ is clamped to 1.
    value_ = fractionOfThumb();
    tellDelegate(value_);
}

void CCSliderControl::touchCancelledWithEvent(ui::Touch*, ui::Event*)
{
    // A touch taken away reports nothing, but the thumb must not stay lit.
    thumb_->setColor(game::kWhite);
}
