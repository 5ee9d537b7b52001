#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/Target.h"

#include <functional>
#include <memory>

namespace ui {
class PinchGestureRecognizer;
}

// The message table of a chat page: besides scrolling it recognises two fingers pinched
// together and then sends its action once per pinch (the chat screen closes the chat).
class QXTableViewWithPinchRecognition : public ui::TableView {
public:
    using Action = std::function<void(QXTableViewWithPinchRecognition* table)>;

    // Fingers at this fraction of their starting distance or closer send at once; a pinch
    // that ends at the looser one sends on release.
    static constexpr qreal kPinchScale = 0.5;
    static constexpr qreal kEndedPinchScale = 0.7;

    explicit QXTableViewWithPinchRecognition(const QRectF& frame = QRectF(), ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~QXTableViewWithPinchRecognition() override;

    void setTargetForPinchGestureAction(ui::Target target, Action action);
    // The recogniser's report: its scale and whether the gesture ended.
    void didPinch(ui::PinchGestureRecognizer* recognizer);
    void didPinchWithScaleEnded(qreal scale, bool ended);
    void didRecognizePinchGesture();
    // A scroll that starts on a row's subview leaves that subview its touches.
    bool touchesShouldCancelInContentView(ui::View*) const { return false; }

    void touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event) override;

    const std::shared_ptr<ui::PinchGestureRecognizer>& pinchRecognizer() const { return pinch_; }

private:
    ui::Target gestureTarget_;
    Action gestureActionMethod_;
    bool messageSent_ = false;
    std::shared_ptr<ui::PinchGestureRecognizer> pinch_;
};
