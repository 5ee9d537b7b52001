/*
 * Builds the parts that the login screens share and looks up their themed images. A bar from
 * loginBar gets its buttons through the two add functions, which also draw the separator lines,
 * and is handed to loginScreenViews, which stacks it with the background, the shadow and the
 * content. The images go through loginThemeImage, which reads the theme manager anew on each call.
 * Nothing is kept here between calls, so after a change of theme or orientation a caller has to
 * ask for its images again.
 */
#include "accounts/login/QXLoginChrome.h"

#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

ui::View* loginBar(qreal width)
{
    auto* bar = new ui::View(QRectF(0, 0, width, kQXLoginBarHeight));
    bar->setAutoresizingMask(ui::View::FlexibleWidth);
    bar->setBackgroundColor(ui::Color::rgb255(48, 48, 55));
    return bar;
}

ui::Color loginBarButtonTitleColor()
{
    return ui::Color::colorWithWhiteAlpha(1, 150.0 / 255.0);
}

// Sets no autoresizing mask: which edge the button keeps to is settled when it is added to a bar.
ui::Button* loginBarButton(const QString& title, const QRectF& frame, const ui::Color& normalTitleColor)
{
    auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->titleLabel()->setFont(ui::Font::boldSystemFontOfSize(12));
    button->setTitleForState(title, ui::ControlStateFlag::Normal);
    button->setTitleColorForState(normalTitleColor, ui::ControlStateFlag::Normal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateFlag::Highlighted);
    button->setTitleShadowColorForState(ui::Color::colorWithWhiteAlpha(100.0 / 255.0, 1), ui::ControlStateFlag::Normal);
    button->titleLabel()->setShadowOffset(QSizeF(0, 1));
    button->setShowsTouchWhenHighlighted(true);
    return button;
}

// The strip is wider than its line, and lineX picks the side: in a 2-point strip 0 draws the line
// at the left edge and 1 at the right, so the line can touch the button on either side.
ui::View* loginBarButtonLine(const QRectF& stripFrame, qreal lineX, ui::View::Autoresizing mask)
{
    auto* strip = new ui::View(stripFrame);
    strip->setBackgroundColor(ui::Color::clearColor());
    strip->setOpaque(false);
    strip->setAutoresizingMask(mask);
    auto* line = new ui::View(QRectF(lineX, 0, 1, stripFrame.height()));
    line->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.8));
    strip->addSubview(line);
    return strip;
}

ui::View* addLoginBarButtonAtLeft(ui::View* bar, ui::Button* button)
{
    bar->addSubview(button);
    // QRectF::right() is x plus width, so a button at 0 with width 70 gets its strip at 70 and the
    // line directly beside it.
    ui::View* line = loginBarButtonLine(QRectF(button->frame().right(), 0, 2, kQXLoginBarHeight), 0,
                                        ui::View::FlexibleRightMargin);
    bar->addSubview(line);
    return line;
}

void addLoginBarButtonAtRight(ui::View* bar, ui::Button* button)
{
    button->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    bar->addSubview(button);
    bar->addSubview(loginBarButtonLine(QRectF(button->frame().left() - 2, 0, 2, kQXLoginBarHeight), 1,
                                       ui::View::FlexibleLeftMargin));
}

QXLoginScreenViews loginScreenViews(ui::View* bar)
{
    const QRectF bounds = ui::Screen::mainScreen().bounds();
    QXLoginScreenViews views;
    views.root = new ui::View(bounds);
    views.root->setBackgroundColor(ui::Color::blackColor());
    views.root->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    views.background = new ui::ImageView(QRectF(QPointF(), bounds.size()));
    // The portrait image is set whatever the current orientation; for landscape the caller
    // replaces it with the one from loginBackgroundImage.
    views.background->setImage(loginThemeImage(kQXThemeLoginBackgroundPortraitImage));
    views.background->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    views.root->addSubview(views.background);
    views.root->addSubview(bar);

    views.shadow = new QXShadowView(QRectF(0, kQXLoginBarHeight, bounds.width(), 3));
    views.shadow->setAutoresizingMask(ui::View::FlexibleWidth);
    views.root->addSubview(views.shadow);

    views.content = new ui::View(QRectF(0, kQXLoginBarHeight, bounds.width(), bounds.height() - kQXLoginBarHeight));
    views.content->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    views.content->setBackgroundColor(ui::Color::clearColor());
    views.content->setOpaque(false);
    // Inserted below the bar, which must already be in the root by now. From back to front the
    // order is background, content, bar, shadow, so content that reaches past its top edge stays
    // under the bar and its shadow.
    views.root->insertSubviewBelowSubview(views.content, bar);
    return views;
}

ui::Image loginThemeImage(const QString& key)
{
    const auto manager = QXAppDelegateServices::sharedThemeManager();
    return manager ? manager->imageNamed(key) : ui::Image();
}

ui::Image loginChangeStatusButtonImage(bool pressed)
{
    ui::Image image = loginThemeImage(pressed ? kQXThemeChangeStatusButtonHighlightedImage : kQXThemeChangeStatusButtonImage);
    // The test is on the image and not on the manager, so the built-in picture also steps in when
    // a theme manager is there but gives a null image.
    if (image.isNull())
        image = ui::Image::imageNamed(pressed ? QStringLiteral("change_status_hover") : QStringLiteral("change_status_normal"));
    return image.stretchableImageWithLeftCapWidthTopCapHeight(30, 0);
}

bool isLandscapeOrientation(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::LandscapeLeft || orientation == ui::InterfaceOrientation::LandscapeRight;
}

ui::Image loginBackgroundImage(ui::InterfaceOrientation orientation)
{
    return loginThemeImage(isLandscapeOrientation(orientation) ? kQXThemeLoginBackgroundLandscapeImage
                                                               : kQXThemeLoginBackgroundPortraitImage);
}

qint32 loginStartStatusCode()
{
    return QXProfile::statusCodeForStatusAfterLaunch(QXPreferences::sharedPreferences()->statusAfterLaunch());
}
