#pragma once

#include "platform/ui/Window.h"

#include <vector>

namespace ui {

// The window above the application's that shows alerts and action sheets: visible (dimming the
// screen and taking every touch) while it shows one; only the latest shown is on screen, the
// earlier ones come back as the later ones go. Views it lets go are deleted on the next turn
// of the event loop (or when the next one is shown).
class OverlayWindow : public Window {
public:
    static OverlayWindow& shared();

    void present(View* view);
    void dismiss(View* view);
    // The views shown, oldest first (the last is on screen).
    const std::vector<View*>& presented() const { return presented_; }

private:
    OverlayWindow();
    void update();
    void purge();

    std::vector<View*> presented_;
    std::vector<View*> dismissed_;
    bool coveringNativeViews_ = false;
};

} // namespace ui
