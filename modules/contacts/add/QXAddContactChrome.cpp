/*
 * Gives the add-contact screens their common look: a black navigation bar with a thin bottom line,
 * themed colours for detail boxes, and two alerts about numbers that can't be added. The functions
 * are independent and keep no state of their own; only a tag on the line shows that a bar is
 * already styled. Colours are looked up by theme key, each with a fallback.
 */
#include "modules/contacts/add/QXAddContactChrome.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/settings/ToskSettingsChrome.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace {

// Marks the bar's bottom line, so that styling a bar twice adds one line.
constexpr int kBottomLineTag = 0x51AD;

} // namespace

std::shared_ptr<ui::NavigationController> qxAddContactNavigationController(const std::shared_ptr<ui::ViewController>& screen)
{
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    return navigation;
}

std::shared_ptr<ui::NavigationController> qxAddContactPresentModallyOn(const std::shared_ptr<ui::ViewController>& screen,
                                                                       ui::ViewController* presenter)
{
    auto navigation = qxAddContactNavigationController(screen);
    // Without a presenter nothing is shown, but the caller still gets the navigation controller
    // holding the screen.
    if (presenter)
        presenter->presentModalViewControllerAnimated(navigation, true);
    return navigation;
}

void qxAddContactStyleNavigationBar(ui::NavigationController* navigation)
{
    if (!navigation)
        return;
    ui::NavigationBar* bar = navigation->navigationBar();
    bar->setClipsToBounds(true);
    if (bar->viewWithTag(kBottomLineTag))
        return;
    // On a bar 44 points high the line starts at y = 43. The flexible top margin and width below
    // keep it on the lower edge when the bar changes size.
    auto* line = new ui::View(QRectF(0, bar->bounds().height() - 1, bar->bounds().width(), 1));
    line->setTag(kBottomLineTag);
    line->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.3));
    line->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    bar->addSubview(line);
}

void qxAddContactShowContactExistsAlert(qint64 number)
{
    // The number goes in after the text is localized, so every translation must keep the %@
    // placeholder.
    const QString message = fnd::localizedString(
                                QStringLiteral("Kontakt o numerze %@ znajduje się już na Twojej liście kontaktów."))
                                .replace(QStringLiteral("%@"), QString::number(number));
    (new ui::AlertView(fnd::localizedString(QStringLiteral("Kontakt istnieje")), message, {},
                       fnd::localizedString(QStringLiteral("OK")), {}))
        ->show();
}

// Call this before adding and stop when it returns true, as the alert is already on screen by
// then. Without a profile nothing is refused.
bool qxAddContactRefusesOwnNumber(const std::shared_ptr<QXContextMutable>& context, qint64 number)
{
    const auto profile = context ? context->profile() : nullptr;
    // The profile's number is text, so the two are compared as decimal strings.
    if (!profile || profile->qxId() != QString::number(number))
        return false;
    (new ui::AlertView(fnd::localizedString(QStringLiteral("Twój numer")),
                       fnd::localizedString(QStringLiteral("Nie możesz dodać siebie do swoich kontaktów.")), {},
                       fnd::localizedString(QStringLiteral("OK")), {}))
        ->show();
    return true;
}

ui::Color qxAddContactThemeColor(const QString& key)
{
    return toskSettingsThemeColor(key, ui::Color::clearColor());
}

// Without theme colours the box is white with a light grey edge.
void qxAddContactStyleDetailBox(ui::View* box)
{
    box->setBackgroundColor(toskSettingsThemeColor(kQXThemeContactInfoFieldBackgroundColor, ui::Color::whiteColor()));
    box->layer()->setBorderWidth(1);
    box->layer()->setBorderColor(toskSettingsThemeColor(kQXThemeContactInfoFieldBorderColor, ui::Color::colorWithWhiteAlpha(0.863, 1)));
}

// Falls back to a dark grey, which stays readable on the white fallback of the box.
ui::Color qxAddContactDetailTextColor()
{
    return toskSettingsThemeColor(kQXThemeContactInfoFieldTextColor, ui::Color::rgb255(47, 50, 58));
}
