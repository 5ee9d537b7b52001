#pragma once

namespace ui {
class GestureRecognizer;
}
class QXNewEmoticonLabel;

// Hears the long press on an emoticon label (the message cell shows its menu).
class QXNewEmoticonLabelGestureDelegate {
public:
    virtual ~QXNewEmoticonLabelGestureDelegate() = default;

    // longPressRecognized:inEmoticonLabel:
    virtual void longPressRecognizedInEmoticonLabel(ui::GestureRecognizer* /*recognizer*/, QXNewEmoticonLabel* /*label*/) {}
};
