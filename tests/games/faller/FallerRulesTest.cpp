// The loopback server's word check and masking for the balloon game (the whole games play the
// rest of its rules).
#include "tests/peer/games/FallerRules.h"

#include <gtest/gtest.h>

namespace {

TEST(FallerRulesTest, WordsOfCapitalsMarksAndSingleSpacesPass)
{
    struct Case {
        const char* word;
        bool valid;
    };
    // The two runs of A hold 26 and 27 letters, so they fix the longest word accepted. Small
    // letters, digits, other accents and a leading or doubled space each fail alone.
    for (const Case c : {Case{"KOT", true}, Case{"ALA MA KOTA", true}, Case{"ŻÓŁW!?", true}, Case{"\"Q\"-(A)", true},
                         Case{"AAAAAAAAAAAAAAAAAAAAAAAAAA", true}, Case{"AAAAAAAAAAAAAAAAAAAAAAAAAAA", false},
                         Case{"", false}, Case{"ALA  MA", false}, Case{" KOT", false}, Case{"kot", false},
                         Case{"K0T", false}, Case{"KÉT", false}, Case{"A_B", false}})
        EXPECT_EQ(peer::FallerRules::isValidWord(QString::fromUtf8(c.word)), c.valid) << c.word;
}

TEST(FallerRulesTest, TheOpponentsWordShowsOnlyTheLettersFound)
{
    // Spaces and marks are never hidden, so the opponent can see the word's shape before a letter
    // is found.
    EXPECT_EQ(peer::FallerRules::masked(QStringLiteral("ALA MA KOTA!"), QStringLiteral("AK")), QStringLiteral("A_A _A K__A!"));
    EXPECT_EQ(peer::FallerRules::masked(QString::fromUtf8("ŻÓŁW"), QString::fromUtf8("Ó")), QString::fromUtf8("_Ó__"));
    // With no letters found, every letter becomes one underscore, which keeps the word's length.
    EXPECT_EQ(peer::FallerRules::masked(QStringLiteral("KOT"), QString()), QStringLiteral("___"));
}

} // namespace
