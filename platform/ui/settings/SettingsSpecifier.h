#pragma once

#include "platform/ui/TextInputTraits.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace ui {

// One setting of a settings description: its dictionary and what the screens read of it.
// Titles come out localised through the description's string lookup.
class SettingsSpecifier {
public:
    using Localizer = std::function<QString(const QString&)>;

    SettingsSpecifier() = default;
    SettingsSpecifier(QVariantMap dictionary, Localizer localize);

    const QVariantMap& specifierDictionary() const { return dictionary_; }
    QString type() const;
    QString key() const;
    QString title() const;
    QString footerText() const;
    // A text of the dictionary, localised; empty when absent.
    QString localizedObjectForKey(const QString& name) const;

    QVariant defaultValue() const;
    // The value the setting shows when it stands for `stored` (the default when invalid):
    // compared with the true and false values first, else read as a boolean.
    bool boolForValue(const QVariant& stored) const;
    // Invalid when the description gives none.
    QVariant trueValue() const;
    QVariant falseValue() const;

    QVariantList multipleValues() const;
    QStringList multipleTitles() const;
    qsizetype multipleValuesCount() const { return multipleValues().size(); }
    // The position of `value` among the values, or -1.
    qsizetype indexOfValue(const QVariant& value) const;
    // The localised title of `value` (the default when invalid); empty when it is not listed or
    // has no title.
    QString titleForValue(const QVariant& value) const;

    float minimumValue() const;
    float maximumValue() const;
    QString minimumValueImage() const;
    QString maximumValueImage() const;

    bool isSecure() const;
    KeyboardType keyboardType() const;
    TextAutocapitalizationType autocapitalizationType() const;
    TextAutocorrectionType autocorrectionType() const;

    // The description file of a child pane (or the address of a link); empty when absent.
    QString file() const;
    // Registered class names only (SettingsClassRegistry): empty for absent or unknown names.
    QString viewControllerClass() const;
    QString viewControllerInitializer() const;
    QString buttonClass() const;
    QString buttonAction() const;

    // Values as the settings compare them: numbers and booleans by number, anything else by
    // its text.
    static bool valuesEqual(const QVariant& a, const QVariant& b);

private:
    QString text(const QString& name) const;
    QString localized(const QString& text) const;

    QVariantMap dictionary_;
    Localizer localize_;
};

} // namespace ui
