// A process that ends while views are still on the screen: the screen's scene goes with the
// process's other statics and deletes the layers it still holds.
#include "UiTestSupport.h"

#include "platform/ui/Layer.h"

#include <cstdlib>

namespace {

TEST(ProcessExitTest, ViewsLeftOnTheScreenGoQuietlyWithTheProcess)
{
    // The child runs this test alone, so the statics are made in this order there: the screen
    // first, then the layers' own bookkeeping, which the process then ends first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* window = new ui::Window; // left on screen, as a window is when the client quits
            window->makeKeyAndVisible();
            for (int i = 0; i < 200; ++i) {
                window->addSubview(new ui::View(QRectF(0, 0, 10, 10)));
                // A view that watched where it is shown, as a web page's does, and is gone.
                auto* watching = new ui::View(QRectF(0, 0, 10, 10));
                watching->layer()->setPlacementObserver([] {});
                delete watching;
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
