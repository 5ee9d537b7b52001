#pragma once

#include "platform/ui/Button.h"

// A self-drawn life button that darkens while pressed and lightens again a moment after the
// tap, so the press stays visible however short it was. Subclasses draw the dimmed look.
class QXLifeDimmingButton : public ui::Button {
public:
    bool isDimmed() const { return dimmed_; }
    void setDimmed(bool dimmed);

    void pressed(ui::Control* sender);
    void tapped(ui::Control* sender);
    void stopHighlight(ui::Control* sender);

protected:
    QXLifeDimmingButton(const QRectF& frame, double undimDelay);
    // A button that keeps the pressed look (a disabled one) stays dimmed when the finger goes:
    // its own tap may have disabled it.
    virtual bool keepsPressedLook() const { return false; }

private:
    double undimDelay_;
    bool dimmed_ = false;
};
