#pragma once

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <QRectF>
#include <QString>

class QXShadowView;

namespace ui {
class Button;
class ImageView;
}

// What the login and the add-profile screen draw alike: their own 40-point bar, its text
// buttons with a thin separator line, the themed background, and the start status of a login.

inline constexpr qreal kQXLoginBarHeight = 40;

// The bar: full width, dark grey (48, 48, 55), flexible width.
ui::View* loginBar(qreal width);
// A 70 × 40 text button of the bar: bold 12-point title in `normalTitleColor`, white while
// pressed, a light title shadow below, glowing on touch.
ui::Button* loginBarButton(const QString& title, const QRectF& frame, const ui::Color& normalTitleColor);
// The 2-point strip beside a bar button holding a 1-point line of black at 80 %.
ui::View* loginBarButtonLine(const QRectF& stripFrame, qreal lineX, ui::View::Autoresizing mask);
// The normal title colour of the bar buttons: white at 150/255.
ui::Color loginBarButtonTitleColor();

// Puts a bar button at the bar's left (with its line right of it, which is returned) or right
// end (flexible left margin, its line left of it).
ui::View* addLoginBarButtonAtLeft(ui::View* bar, ui::Button* button);
void addLoginBarButtonAtRight(ui::View* bar, ui::Button* button);

// The frame of both screens: a root view of the main screen's bounds with the themed
// background, the filled bar on top with a 3-point shadow under it, and an empty content view
// filling the rest under the bar.
struct QXLoginScreenViews {
    ui::View* root = nullptr;
    ui::ImageView* background = nullptr;
    QXShadowView* shadow = nullptr;
    ui::View* content = nullptr;
};
QXLoginScreenViews loginScreenViews(ui::View* bar);

// The image of a theme key in the active theme (null without a theme manager).
ui::Image loginThemeImage(const QString& key);
bool isLandscapeOrientation(ui::InterfaceOrientation orientation);
// The themed background for the orientation.
ui::Image loginBackgroundImage(ui::InterfaceOrientation orientation);
// The rounded button of the account rows and of the own-status screen, at rest or pressed, in
// the active theme (the day's without a theme manager), stretched from its 30-point left cap.
ui::Image loginChangeStatusButtonImage(bool pressed);

// The status a login starts with, from the preference statusAfterLaunch.
qint32 loginStartStatusCode();
