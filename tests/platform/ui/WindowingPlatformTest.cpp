// The windowing platform chosen for the session before the application object: web pages are
// windows the client places, which a Wayland compositor would not let it do.
#include "platform/ui/WindowingPlatform.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowingPlatformTest, WaylandSessionsWithX11RunOnX11)
{
    struct Case {
        const char* name;
        QByteArray requested, wayland, x11;
        QByteArray chosen;
    };
    const Case cases[] = {
        {"Wayland with XWayland", {}, "wayland-0", ":0", "xcb"},
        {"an X11 session", {}, {}, ":0", {}},
        {"Wayland alone", {}, "wayland-0", {}, {}},
        {"the user's own choice", "wayland", "wayland-0", ":0", {}},
        {"offscreen", "offscreen", "wayland-0", ":0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::windowingPlatformForSession(c.requested, c.wayland, c.x11), c.chosen);
    }
}

} // namespace
