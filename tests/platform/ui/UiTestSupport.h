#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <memory>

namespace uitest {

// Every UI test runs on a manual clock with animations instant, in a fresh key window of the
// screen's size; nothing is left first responder or on screen afterwards.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::View::setAnimationsEnabled(false);
        window_ = std::make_unique<ui::Window>();
        window_->setBackgroundColor(ui::Color::whiteColor());
        window_->makeKeyAndVisible();
    }
    void TearDown() override
    {
        ui::View::setAnimationsEnabled(false);
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        for (ui::ActionSheet* sheet : ui::ActionSheet::visibleActionSheets())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        ui::MenuController::sharedMenuController().setMenuVisible(false);
        if (ui::Responder* responder = ui::Responder::currentFirstResponder())
            responder->resignFirstResponder();
        window_.reset();
        ui::View::setAnimationsEnabled(true);
    }
    ui::Window* window() const { return window_.get(); }

    fnd::ScopedManualClock clock_;
    std::unique_ptr<ui::Window> window_;
};

// Pixel colour with a tolerance for antialiasing and rounding.
inline bool colorNear(QColor actual, QColor expected, int tolerance = 6)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
           && std::abs(actual.blue() - expected.blue()) <= tolerance && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

inline QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace uitest
