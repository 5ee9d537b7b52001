#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/View.h"

#include <QRectF>
#include <QString>

namespace chatscreen_test {

// The height of the phone's keyboard, in points.
inline constexpr qreal kKeyboardHeight = 216;

// The keyboard's notice (will or did show or hide) as the phone posts it: the keyboard at the
// bottom of `window`.
inline void postKeyboardNotice(const ui::View& window, const QString& name)
{
    const QRectF bounds = window.bounds();
    fnd::NotificationCenter::defaultCenter().post(
        name, nullptr,
        {{ui::KeyboardFrameEndUserInfoKey, QRectF(0, bounds.height() - kKeyboardHeight, bounds.width(), kKeyboardHeight)},
         {ui::KeyboardAnimationDurationUserInfoKey, 0.25},
         {ui::KeyboardAnimationCurveUserInfoKey, int(ui::AnimationCurve::EaseInOut)}});
}

} // namespace chatscreen_test
