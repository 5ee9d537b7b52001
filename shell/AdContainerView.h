#pragma once

#include "platform/ui/View.h"

// The layer of a module screen that holds its banner ad: touches count as its own only on the
// ad (its last subview); everywhere else they pass through to the content below.
class AdContainerView : public ui::View {
public:
    using ui::View::View;

    bool pointInsideWithEvent(const QPointF& point, ui::Event* event) const override;
};
