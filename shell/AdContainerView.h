#pragma once

#include "platform/ui/View.h"

// The layer of a module screen that holds its banner ad: touches count as its own only on the
// ad (and the panel the ad pulls out), where they are seen; everywhere else they pass through
// to the content below.
class AdContainerView : public ui::View {
public:
    using ui::View::View;

    ui::View* hitTestWithEvent(const QPointF& point, ui::Event* event) override;
};
