#pragma once

#include <QString>

#include <memory>

class QXContextMutable;

namespace ui {
class ViewController;
} // namespace ui

// The screens of an outside "add_contact" link, ready to be presented modally over the root
// screen (each in a navigation controller of its own, black bar): with the number alone the
// add-contact screen, which looks the number up as soon as it is shown; with `details` the
// details form for a person made of the number, the landline `phone` and the name `nick`.
// Their delegate closes them when the contact is added or the user cancels (cancelling the
// details form closes the whole screen). Null for a number below 1.
std::shared_ptr<ui::ViewController> qxAddContactScreenForLink(const std::shared_ptr<QXContextMutable>& context,
                                                              qint64 number, bool details, const QString& phone,
                                                              const QString& nick);
