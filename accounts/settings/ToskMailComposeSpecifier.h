#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace ui {
class SettingsSpecifier;
}

// A mail row opens the desktop's mail program on a "mailto:" address carrying the row's
// recipients, localised subject and body (`body` replaces the description's when given). An
// HTML body goes as its plain text, the only form such an address carries. Every part is
// percent-encoded, so no value can add recipients or fields of its own.
QUrl toskMailComposeURL(const ui::SettingsSpecifier& specifier, const std::optional<QString>& body = std::nullopt);
