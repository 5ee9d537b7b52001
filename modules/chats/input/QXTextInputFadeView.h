#pragma once

#include "platform/ui/View.h"

// The band above the chat's input bar in which the messages fade into the chat background.
// Draws with the theme's chat background colour of the moment, so a redraw follows the theme.
class QXTextInputFadeView : public ui::View {
public:
    explicit QXTextInputFadeView(const QRectF& frame = QRectF());

    void drawRect(const QRectF& rect) override;
};
