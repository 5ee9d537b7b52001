#pragma once

#include "platform/ui/Color.h"

#include <QString>

#include <memory>

class QXContextMutable;

namespace ui {
class NavigationController;
class View;
class ViewController;
} // namespace ui

// The frame the add-contact screens share: how they are presented, their navigation bar and
// the alert for a number already on the list.

// Wraps `screen` in a new navigation controller with the black bar style and presents it over
// `presenter`, animated. Returns the navigation controller.
std::shared_ptr<ui::NavigationController> qxAddContactPresentModallyOn(const std::shared_ptr<ui::ViewController>& screen,
                                                                       ui::ViewController* presenter);
// A navigation controller with the black bar style holding `screen`.
std::shared_ptr<ui::NavigationController> qxAddContactNavigationController(const std::shared_ptr<ui::ViewController>& screen);
// The bar clips to its bounds and gets a 1-point line of black at 30% opacity at its lower
// edge (once).
void qxAddContactStyleNavigationBar(ui::NavigationController* navigation);
// "Kontakt istnieje" with the number filled into its message.
void qxAddContactShowContactExistsAlert(qint64 number);
// Whether `number` is the signed-in account's own: then an alert tells the user that nobody
// adds himself (a chat with oneself is refused later anyway), and nothing is to be added.
bool qxAddContactRefusesOwnNumber(const std::shared_ptr<QXContextMutable>& context, qint64 number);
// A colour of the active theme (clear when there is none).
ui::Color qxAddContactThemeColor(const QString& key);
// Styles `box`, which holds one of a contact's details (its number, name, phone, address) on
// the card and on the add-contact screens: the active theme's field colour and a 1-point edge.
void qxAddContactStyleDetailBox(ui::View* box);
// The text colour of a contact's details in such a box.
ui::Color qxAddContactDetailTextColor();
