#pragma once

#include "platform/ui/View.h"

#include <memory>

class QXRootViewController;

// The root screen's own view: its layout pass is the controller's (which lays out only when it
// marked a layout as needed).
class QXRootView : public ui::View {
public:
    explicit QXRootView(const std::shared_ptr<QXRootViewController>& controller, const QRectF& frame = QRectF());

    void layoutSubviews() override;

private:
    std::weak_ptr<QXRootViewController> controller_;
};
