/*
 * Gives typed access to one settings dictionary, reading it afresh on each call and replacing
 * missing entries with empty texts or defaults. Single texts pass through text(), which accepts
 * strings only, and those meant for display then through localized(). Stored values are matched
 * through valuesEqual(), on which boolForValue(), indexOfValue() and titleForValue() rest. Class
 * names are checked against SettingsClassRegistry at each call, so the answer follows later
 * registrations.
 */
#include "platform/ui/settings/SettingsSpecifier.h"

#include "platform/ui/settings/SettingsClassRegistry.h"
#include "platform/ui/settings/SettingsSpecifierKeys.h"

namespace ui {

namespace {

// Booleans count as numbers, so a stored true matches a listed 1.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

SettingsSpecifier::SettingsSpecifier(QVariantMap dictionary, Localizer localize)
    : dictionary_(std::move(dictionary)), localize_(std::move(localize))
{
}

QString SettingsSpecifier::text(const QString& name) const
{
    const QVariant value = dictionary_.value(name);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Empty text is not looked up, and without a localizer, as in a default-constructed setting, the
// text comes back as it is.
QString SettingsSpecifier::localized(const QString& text) const
{
    return localize_ && !text.isEmpty() ? localize_(text) : text;
}

QString SettingsSpecifier::type() const { return text(kSettingsType); }
QString SettingsSpecifier::key() const { return text(kSettingsKey); }
QString SettingsSpecifier::title() const { return localized(text(kSettingsTitle)); }
QString SettingsSpecifier::footerText() const { return localized(text(kSettingsFooterText)); }
QString SettingsSpecifier::localizedObjectForKey(const QString& name) const { return localized(text(name)); }

QVariant SettingsSpecifier::defaultValue() const { return dictionary_.value(kSettingsDefaultValue); }
QVariant SettingsSpecifier::trueValue() const { return dictionary_.value(kSettingsTrueValue); }
QVariant SettingsSpecifier::falseValue() const { return dictionary_.value(kSettingsFalseValue); }

bool SettingsSpecifier::boolForValue(const QVariant& stored) const
{
    const QVariant value = stored.isValid() ? stored : defaultValue();
    // The isValid() test matters because valuesEqual() treats two invalid values as equal: with
    // nothing stored, no default and no true value, the setting would otherwise read as on. As the
    // listed values come first, a true value of 0 and a false value of 1 make a stored 0 read as
    // on.
    if (trueValue().isValid() && valuesEqual(value, trueValue()))
        return true;
    if (falseValue().isValid() && valuesEqual(value, falseValue()))
        return false;
    // QVariant::toBool() takes any text but "", "0" and "false" as true, so "NO" would come out as
    // on. Here "YES", "true" and non-zero whole numbers such as "2" are on, and other text, such
    // as "NO", is off.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
               || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text.toLongLong() != 0;
    }
    return value.toBool();
}

QVariantList SettingsSpecifier::multipleValues() const
{
    return dictionary_.value(kSettingsValues).toList();
}

// Titles are returned as written, not localised; an entry that is not text still takes its place,
// so positions keep matching multipleValues().
QStringList SettingsSpecifier::multipleTitles() const
{
    QStringList titles;
    for (const QVariant& title : dictionary_.value(kSettingsTitles).toList())
        titles << title.toString();
    return titles;
}

qsizetype SettingsSpecifier::indexOfValue(const QVariant& value) const
{
    const QVariantList values = multipleValues();
    for (qsizetype i = 0; i < values.size(); ++i)
        if (valuesEqual(values[i], value))
            return i;
    return -1;
}

QString SettingsSpecifier::titleForValue(const QVariant& value) const
{
    const qsizetype index = indexOfValue(value.isValid() ? value : defaultValue());
    const QStringList titles = multipleTitles();
    // The two lists may differ in length: with values 0, 1, 2 and only two titles, value 2 has
    // index 2 and no title.
    if (index < 0 || index >= titles.size())
        return {};
    return localized(titles[index]);
}

// Without limits in the description the range is 0 to 1.
float SettingsSpecifier::minimumValue() const { return dictionary_.value(kSettingsMinimumValue, 0.0).toFloat(); }
float SettingsSpecifier::maximumValue() const { return dictionary_.value(kSettingsMaximumValue, 1.0).toFloat(); }
QString SettingsSpecifier::minimumValueImage() const { return text(kSettingsMinimumValueImage); }
QString SettingsSpecifier::maximumValueImage() const { return text(kSettingsMaximumValueImage); }

bool SettingsSpecifier::isSecure() const { return dictionary_.value(kSettingsIsSecure).toBool(); }

KeyboardType SettingsSpecifier::keyboardType() const
{
    const QString name = text(kSettingsKeyboardType);
    if (name == QLatin1String("NumbersAndPunctuation"))
        return KeyboardType::NumbersAndPunctuation;
    if (name == QLatin1String("NumberPad"))
        return KeyboardType::NumberPad;
    if (name == QLatin1String("URL"))
        return KeyboardType::URL;
    if (name == QLatin1String("EmailAddress"))
        return KeyboardType::EmailAddress;
    return KeyboardType::Default; // "Alphabet" and anything unknown
}

TextAutocapitalizationType SettingsSpecifier::autocapitalizationType() const
{
    const QString name = text(kSettingsAutocapitalizationType);
    if (name == QLatin1String("Words"))
        return TextAutocapitalizationType::Words;
    if (name == QLatin1String("Sentences"))
        return TextAutocapitalizationType::Sentences;
    if (name == QLatin1String("AllCharacters"))
        return TextAutocapitalizationType::AllCharacters;
    return TextAutocapitalizationType::None;
}

TextAutocorrectionType SettingsSpecifier::autocorrectionType() const
{
    const QString name = text(kSettingsAutocorrectionType);
    if (name == QLatin1String("No"))
        return TextAutocorrectionType::No;
    if (name == QLatin1String("Yes"))
        return TextAutocorrectionType::Yes;
    return TextAutocorrectionType::Default;
}

QString SettingsSpecifier::file() const { return text(kSettingsFile); }

QString SettingsSpecifier::viewControllerClass() const
{
    const QString name = text(kSettingsViewControllerClass);
    return SettingsClassRegistry::hasViewControllerClass(name) ? name : QString();
}

QString SettingsSpecifier::viewControllerInitializer() const { return text(kSettingsViewControllerInitializer); }

// hasClass() also accepts a class that registered only a screen maker, so a name returned here
// does not promise that its action exists.
QString SettingsSpecifier::buttonClass() const
{
    const QString name = text(kSettingsButtonClass);
    return SettingsClassRegistry::hasClass(name) ? name : QString();
}

QString SettingsSpecifier::buttonAction() const { return text(kSettingsButtonAction); }

bool SettingsSpecifier::valuesEqual(const QVariant& a, const QVariant& b)
{
    // Two absent values are equal; an absent and a present one are not.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    // A number does not equal a text: 1 and 1.0 match, 1 and "1" do not.
    if (isNumber(a) != isNumber(b))
        return false;
    return a.toString() == b.toString();
}

} // namespace ui
