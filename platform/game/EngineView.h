#pragma once

#include "platform/ui/View.h"

namespace game {

// The view the director draws the running scene into, one engine point a view point, and whose
// touches (several fingers at once) go to the engine's touch dispatcher. Ordinary subviews
// (a text field over the game) sit above the drawing and take their own touches. Made, it
// becomes the director's view.
class EngineView : public ui::View {
public:
    explicit EngineView(const QRectF& frame = QRectF());
    ~EngineView() override;

    void drawRect(const QRectF& rect) override;

    void touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelledWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
};

} // namespace game
