/*
 * Holds the exact strings of the settings-description format, so that code reading a description
 * and code building one share a single spelling. They fall into three kinds: keys of the
 * description as a whole, names that stand under `Type`, and keys inside one setting's dictionary.
 * Each is an inline variable, so the files that include this header share one object per name.
 */
#pragma once

#include <QString>

namespace ui {

// Names of the settings-description format: setting types and the keys of a setting's
// dictionary.
inline const QString kSettingsPreferenceSpecifiers = QStringLiteral("PreferenceSpecifiers");
inline const QString kSettingsStringsTable = QStringLiteral("StringsTable");

// What `Type` may hold. QString compares case by case, so the `PS` prefix and the capitals are
// part of the name.
inline const QString kSettingsGroupSpecifier = QStringLiteral("PSGroupSpecifier");
inline const QString kSettingsToggleSwitchSpecifier = QStringLiteral("PSToggleSwitchSpecifier");
inline const QString kSettingsMultiValueSpecifier = QStringLiteral("PSMultiValueSpecifier");
inline const QString kSettingsTitleValueSpecifier = QStringLiteral("PSTitleValueSpecifier");
inline const QString kSettingsTextFieldSpecifier = QStringLiteral("PSTextFieldSpecifier");
inline const QString kSettingsSliderSpecifier = QStringLiteral("PSSliderSpecifier");
inline const QString kSettingsChildPaneSpecifier = QStringLiteral("PSChildPaneSpecifier");

// Keys looked up in one setting's dictionary. An entry written as `title` is not found under
// `Title`.
inline const QString kSettingsType = QStringLiteral("Type");
inline const QString kSettingsTitle = QStringLiteral("Title");
inline const QString kSettingsKey = QStringLiteral("Key");
inline const QString kSettingsFooterText = QStringLiteral("FooterText");
inline const QString kSettingsDefaultValue = QStringLiteral("DefaultValue");
// What a switch stores for on and off when a description wants something other than a plain
// boolean.
inline const QString kSettingsTrueValue = QStringLiteral("TrueValue");
inline const QString kSettingsFalseValue = QStringLiteral("FalseValue");
// Parallel lists in this format: the title at index 2 names the value at index 2, so both need the
// same length and order.
inline const QString kSettingsValues = QStringLiteral("Values");
inline const QString kSettingsTitles = QStringLiteral("Titles");
inline const QString kSettingsMinimumValue = QStringLiteral("MinimumValue");
inline const QString kSettingsMaximumValue = QStringLiteral("MaximumValue");
inline const QString kSettingsMinimumValueImage = QStringLiteral("MinimumValueImage");
inline const QString kSettingsMaximumValueImage = QStringLiteral("MaximumValueImage");
inline const QString kSettingsIsSecure = QStringLiteral("IsSecure");
inline const QString kSettingsKeyboardType = QStringLiteral("KeyboardType");
inline const QString kSettingsAutocapitalizationType = QStringLiteral("AutocapitalizationType");
inline const QString kSettingsAutocorrectionType = QStringLiteral("AutocorrectionType");
inline const QString kSettingsFile = QStringLiteral("File");

// Class names a description may give; they resolve through SettingsClassRegistry.
inline const QString kSettingsViewControllerClass = QStringLiteral("ViewControllerClass");
inline const QString kSettingsViewControllerInitializer = QStringLiteral("ViewControllerInitializer");
inline const QString kSettingsButtonClass = QStringLiteral("ButtonClass");
inline const QString kSettingsButtonAction = QStringLiteral("ButtonAction");

} // namespace ui
