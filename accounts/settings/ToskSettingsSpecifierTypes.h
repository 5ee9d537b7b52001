/*
 * Holds the strings by which the application's own row types and the entries of a mail row are
 * recognised in a settings description.
 */
#pragma once

#include <QString>

// The application's own setting types beside the description format's, and the keys of a
// mail row's dictionary.
inline const QString kToskOpenURLSpecifier = QStringLiteral("ToskOpenURLSpecifier");
inline const QString kToskButtonSpecifier = QStringLiteral("ToskButtonSpecifier");
inline const QString kToskMailComposeSpecifier = QStringLiteral("ToskMailComposeSpecifier");
inline const QString kToskCustomViewSpecifier = QStringLiteral("ToskCustomViewSpecifier");

// These are looked up in the row's dictionary as exact strings, so their spelling, "Recipents"
// included, must match the description letter for letter.
inline const QString kToskMailComposeSubject = QStringLiteral("ToskMailComposeSubject");
inline const QString kToskMailComposeToRecipents = QStringLiteral("ToskMailComposeToRecipents");
inline const QString kToskMailComposeCcRecipents = QStringLiteral("ToskMailComposeCcRecipents");
inline const QString kToskMailComposeBccRecipents = QStringLiteral("ToskMailComposeBccRecipents");
inline const QString kToskMailComposeBody = QStringLiteral("ToskMailComposeBody");
// Read as a boolean; a missing entry counts as false and the body is taken as plain text.
inline const QString kToskMailComposeBodyIsHTML = QStringLiteral("ToskMailComposeBodyIsHTML");
