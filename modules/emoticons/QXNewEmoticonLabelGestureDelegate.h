#pragma once

#include <QUrl>

namespace ui {
class GestureRecognizer;
}
class QXNewEmoticonLabel;

// Hears the long press on an emoticon label (the message cell shows its menu) and a tap on a web
// address in it (the cell hands it on as a link's tap).
class QXNewEmoticonLabelGestureDelegate {
public:
    virtual ~QXNewEmoticonLabelGestureDelegate() = default;

    // longPressRecognized:inEmoticonLabel:
    virtual void longPressRecognizedInEmoticonLabel(ui::GestureRecognizer* /*recognizer*/, QXNewEmoticonLabel* /*label*/) {}
    virtual void linkTappedInEmoticonLabel(const QUrl& /*url*/, QXNewEmoticonLabel* /*label*/) {}
};
