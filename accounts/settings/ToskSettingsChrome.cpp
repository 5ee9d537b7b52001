/*
 * Supplies the shared look of the settings screens: title label, bar button and themed colour with
 * a fallback. The functions keep no state, so callers ask again when the title or theme changes.
 */
#include "accounts/settings/ToskSettingsChrome.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"

QXPaddedLabel* toskSettingsTitleView(const QString& title)
{
    auto* label = new QXPaddedLabel();
    label->setText(title);
    label->setTextColor(ui::Color::whiteColor());
    label->setFont(ui::Font::fontWithNameSize(QStringLiteral("SohoGothicPro-Bold"), 16));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setShadowColor(ui::Color::blackColor());
    label->setShadowOffset(QSizeF(0, 1));
    // Sized only once text and font are set, since both determine the size. The flexible side
    // margins then keep the label centred without stretching it.
    label->sizeToFit();
    label->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    return label;
}

std::shared_ptr<ui::BarButtonItem> toskSettingsBarButtonItem(const QString& title, int crook, ui::Target target,
                                                             ui::Control::Action action, const ui::Color& titleColor)
{
    ui::Button* button = qxBarButtonWithTitleAndCrook(title, crook);
    // An invalid colour, the default argument, leaves the button's own title colour in place.
    if (titleColor.isValid())
        button->setTitleColorForState(titleColor, ui::ControlStateFlag::Normal);
    button->addTargetActionForControlEvents(std::move(target), std::move(action), ui::ControlEvent::TouchUpInside);
    return std::make_shared<ui::BarButtonItem>(button);
}

ui::Color toskSettingsThemeColor(const QString& key, const ui::Color& fallback)
{
    const std::shared_ptr<QXThemeManager> manager = QXAppDelegateServices::sharedThemeManager();
    // A missing manager and an unknown key both end as an invalid colour, so one check covers the
    // two cases.
    const ui::Color color = manager ? manager->colorNamed(key) : ui::Color();
    return color.isValid() ? color : fallback;
}
