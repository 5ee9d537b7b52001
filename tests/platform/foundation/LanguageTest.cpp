#include "platform/foundation/Language.h"

#include <QCoreApplication>
#include <QDate>

#include <gtest/gtest.h>

namespace {

// The client speaks Polish on a system set to another language: the toolkit's own dialogs and
// the default formatting of dates follow it.
TEST(LanguageTest, TheToolkitsTextsAndDatesArePolishWhateverTheSystemsLanguage)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(fnd::installApplicationLanguage()) << "the toolkit's Polish translations are installed";
    EXPECT_EQ(fnd::applicationLanguageCode(), QStringLiteral("pl"));
    // What the picture picker's file dialog shows.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Szukaj w:"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Otwórz"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 11), QStringLiteral("d MMMM")), QStringLiteral("11 grudnia"));
    QLocale::setDefault(previous);
}

} // namespace
