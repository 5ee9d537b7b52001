/*
 * Checks how an emoticon table is loaded and how a text is split into words, emoticons and line
 * breaks. Most tests send a text and a raw width through refactoredTextForWidth and compare the
 * outline, the piece widths or the line heights; the data source adjusts the width itself, and 320
 * becomes 310. The emoticon preference is shared by the whole process, so the fixture sets it to 2
 * before and after each test. Results come back as shared pointers, which lets the cache tests
 * compare identity instead of content.
 */
#include "EmoticonsTestSupport.h"

#include "modules/emoticons/QString+QXStringFoldingCalculations.h"
#include "modules/emoticons/QXTextMeasure.h"

using emoticonstest::EmoticonsTest;
using emoticonstest::outline;

namespace {

// One row of the table below. The name becomes the suffix of the generated test's name, so it has
// to be unique and made of letters, digits or underscores. The expected list uses the notation of
// outline, where an emoticon is its code in square brackets.
struct RefactoringCase {
    const char* name;
    QString text;
    int emoticonsType;
    QStringList expected;
};

class RefactoringTest : public EmoticonsTest, public ::testing::WithParamInterface<RefactoringCase> {};

TEST_P(RefactoringTest, SplitsTextIntoPiecesEmoticonsAndLineBreaks)
{
    const RefactoringCase& c = GetParam();
    setEmoticonsType(c.emoticonsType);
    const auto refactored = dataSource->refactoredTextForWidth(c.text, 320);
    EXPECT_EQ(outline(*refactored), c.expected);
}

const QString kBreak = QStringLiteral("\n");

// Line breaks stay as elements, one for each, while other whitespace, including the carriage
// return, only separates. Brackets hold the code as the table spells it, so :d comes out as [:D].
// Inside an address a code followed by more characters stays text, as :/ does in the WebAddress
// row, but one at its very end is split off, as in CodeAfterWebAddress. The lone surrogate row
// fails if positions found by the pattern are shifted against the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefactoringTest,
    ::testing::Values(
        RefactoringCase{"Empty", "", 2, {}},
        RefactoringCase{"TwoLineBreaks", "a\n\nb", 2, {"a", kBreak, kBreak, "b"}},
        RefactoringCase{"TrailingLineBreak", "a\n", 2, {"a", kBreak}},
        RefactoringCase{"CarriageReturnLineBreak", "a\r\nb", 2, {"a", kBreak, "b"}},
        RefactoringCase{"TwoBlanks", "a  b", 2, {"a", "b"}},
        RefactoringCase{"OuterBlanks", " a\tb ", 2, {"a", "b"}},
        RefactoringCase{"EmoticonInsideAWord", "a:)b", 2, {"a", "[:)]", "b"}},
        RefactoringCase{"UpperCaseCode", ":D", 2, {"[:D]"}},
        RefactoringCase{"LowerCaseCode", ":d", 2, {"[:D]"}},
        RefactoringCase{"LongestCodeWins", "x:-((y", 2, {"x", "[:-((]", "y"}},
        RefactoringCase{"AliasCodes", ":-) (:", 2, {"[:-)]", "[(:]"}},
        RefactoringCase{"WebAddress", "see http://page:/x", 2, {"see", "http://page:/x"}},
        RefactoringCase{"CodeAfterWebAddress", "http://page.pl/x:)", 2, {"http://page.pl/x", "[:)]"}},
        RefactoringCase{"MailAddress", "a.bc+@d.pl c+", 2, {"a.bc+@d.pl", "[c+]"}},
        RefactoringCase{"UpperCaseWebAddress", "HTTP://page", 2, {"HTTP://page"}},
        RefactoringCase{"SecureWebAddress", "https://x", 2, {"https://x"}},
        RefactoringCase{"CodeInAnAddressAfterARunOfMarks", "www.onet.pl" + QString(30, QLatin1Char('!')) + " http://page.pl/a:Db",
                        2, {"www.onet.pl" + QString(30, QLatin1Char('!')), "http://page.pl/a:Db"}},
        RefactoringCase{"DotInCodeMatchesOnlyItself", "a.b axb", 2, {"[a.b]", "axb"}},
        RefactoringCase{"PlusInCodeMatchesOnlyItself", "c+ cc", 2, {"[c+]", "cc"}},
        RefactoringCase{"DisabledKeepsCodesAsText", ":) a", 0, {":)", "a"}},
        RefactoringCase{"StaticStillFindsCodes", ":)", 1, {"[:)]"}},
        RefactoringCase{"LoneSurrogateKeepsItsPlace", QString(QChar(0xD800)) + ":)b", 2,
                        {QString(QChar(0xD800)), "[:)]", "b"}}),
    [](const ::testing::TestParamInfo<RefactoringCase>& info) { return std::string(info.param.name); });

TEST_F(EmoticonsTest, WideWordIsCutIntoPiecesThatFitTheAdjustedWidth)
{
    const QString word(200, QLatin1Char('W'));
    const auto refactored = dataSource->refactoredTextForWidth(word, 320);
    const QXTextMeasure measure(QXEmoticonsLabelDataSource::refactoringFont());
    ASSERT_GT(refactored->size(), 1u);
    QString joined;
    for (const QXRefactoredTextElement& element : *refactored) {
        ASSERT_TRUE(element.isText());
        EXPECT_LE(measure.widthOf(element.text), 310);
        EXPECT_EQ(element.width, measure.widthOf(element.text));
        joined += element.text;
    }
    EXPECT_EQ(joined, word);
    // Each piece but the last is the longest that fits: one more character would not.
    const QXRefactoredTextElement& first = refactored->front();
    // Appending a W gives the true next character only because the word is all W and the assertion
    // above proved that more than one piece exists.
    EXPECT_GT(measure.widthOf(first.text + QLatin1Char('W')), 310);
}

TEST_F(EmoticonsTest, LongWordsAreCutIntoLongestFittingPiecesNeverInsideASurrogatePair)
{
    // U+1F600 as its two UTF-16 units, so 600 repeats make 1200 units. A cut between the two would
    // leave half a character on each side.
    const QString smile = QString(QChar(0xD83D)) + QChar(0xDE00);
    const auto repeated = [](const QString& unit, int times) {
        QString text;
        for (int i = 0; i < times; ++i)
            text += unit;
        return text;
    };
    const struct {
        const char* name;
        QString word;
        qreal width;
    } cases[] = {
        {"narrow letters", QString(3000, QLatin1Char('i')), 310},
        {"wide letters", QString(3000, QLatin1Char('W')), 310},
        {"narrow then wide", QString(400, QLatin1Char('i')) + QString(400, QLatin1Char('W')), 310},
        {"wide then narrow", QString(400, QLatin1Char('W')) + QString(400, QLatin1Char('i')), 310},
        {"pairs only", repeated(smile, 600), 310},
        {"pairs among letters", repeated(QStringLiteral("ab") + smile, 500), 310},
        {"a high surrogate last", QString(500, QLatin1Char('m')) + QChar(0xD83D), 310},
        {"narrow width", repeated(QStringLiteral("x") + smile, 200), 40},
    };
    const QXTextMeasure measure(QXEmoticonsLabelDataSource::refactoringFont());
    for (const auto& c : cases) {
        dataSource->clearCaches();
        const auto refactored = dataSource->refactoredTextForWidth(c.word, c.width);
        const qreal width = QXEmoticonsLabelDataSource::adjustedWidth(c.width);
        QString joined;
        for (size_t i = 0; i < refactored->size(); ++i) {
            const QString& piece = (*refactored)[i].text;
            ASSERT_FALSE(piece.isEmpty()) << c.name;
            // joined does not hold this piece yet, so joined.size() + piece.size() is the index of
            // the unit after it. The size is compared before that index is read: the word of 501
            // units with the trailing surrogate ends exactly there.
            EXPECT_FALSE(piece.back().isHighSurrogate() && joined.size() + piece.size() < c.word.size()
                         && c.word[joined.size() + piece.size()].isLowSurrogate())
                << c.name << " piece " << i;
            EXPECT_LE(measure.widthOf(piece), width) << c.name << " piece " << i;
            EXPECT_EQ((*refactored)[i].width, measure.widthOf(piece)) << c.name << " piece " << i;
            joined += piece;
            if (i + 1 < refactored->size()) {
                // The next whole character would not have fitted.
                const qsizetype next = c.word[joined.size()].isHighSurrogate() ? 2 : 1;
                // joined now includes this piece, so its size is where the next one starts. A pair
                // is added as two units; for a lone surrogate at the end mid() would return just
                // the one that exists.
                EXPECT_GT(measure.widthOf(piece + c.word.mid(joined.size(), next)), width) << c.name << " piece " << i;
            }
        }
        EXPECT_EQ(joined, c.word) << c.name;
    }
}

// When not even one character fits, a piece still takes one, as empty pieces would never get
// through the text. The surrogate pair counts as one character, so these four units give three
// pieces. Clipping a string does return an empty string here, so a loop built on it has to force
// the advance itself.
TEST_F(EmoticonsTest, WidthThatNothingFitsGivesOneCharacterPerPiece)
{
    const QString text = QStringLiteral("ab") + QChar(0xD83D) + QChar(0xDE00);
    const auto refactored = dataSource->refactoredTextForWidth(text, 5);
    EXPECT_EQ(outline(*refactored), (QStringList{"a", "b", QString(text.mid(2))}));
    EXPECT_EQ(stringClippedToWidthWithFont(QStringLiteral("abc"), 1, QXEmoticonsLabelDataSource::refactoringFont()),
              QString());
}

TEST_F(EmoticonsTest, CachesFollowThePreferenceAndKeepBothResults)
{
    const auto enabled = dataSource->refactoredTextForWidth(QStringLiteral(":)"), 200);
    setEmoticonsType(0);
    const auto disabled = dataSource->refactoredTextForWidth(QStringLiteral(":)"), 200);
    EXPECT_EQ(outline(*disabled), QStringList{":)"});
    EXPECT_EQ(dataSource->regexString(), QStringLiteral("\\s"));
    setEmoticonsType(2);
    // Comparing shared pointers compares addresses, so this asks for the very object made earlier.
    // Changing the preference must neither drop nor overwrite the other setting's result; the
    // locals keep both objects alive, so an address cannot have been reused.
    EXPECT_EQ(dataSource->refactoredTextForWidth(QStringLiteral(":)"), 200), enabled);
    setEmoticonsType(0);
    EXPECT_EQ(dataSource->refactoredTextForWidth(QStringLiteral(":)"), 200), disabled);
}

TEST_F(EmoticonsTest, CachedResultsBelongToTheirTextAndAdjustedWidth)
{
    const ui::Font font = QXEmoticonsLabelDataSource::refactoringFont();
    const qreal L = font.lineHeight();
    const QString text = QStringLiteral("aaaa bbbb");
    const auto narrow = dataSource->refactoredTextForWidth(text, 40);
    const auto wide = dataSource->refactoredTextForWidth(text, 320);
    // Each row asks again after narrow and wide are stored. A copied buffer, 310 instead of 320
    // and a difference of 1e-9 must find the stored object, while 41 instead of 40 must not, even
    // though the line heights come out alike.
    struct Case {
        const char* name;
        QString text;
        qreal width;
        std::shared_ptr<const QXRefactoredText> sameAs; // null: a result of its own
        QList<qreal> heights;
    } cases[] = {
        {"an equal text of another string", QString(text.constData(), text.size()), 40, narrow, {L, L}},
        {"the width that adjusts to the same", text, 310, wide, {L}},
        {"a width apart by less than the key writes", text, 40 + 1e-9, narrow, {L, L}},
        {"another width", text, 41, nullptr, {L, L}},
        {"another text", QStringLiteral("aaaa bbbc"), 40, nullptr, {L, L}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refactored = dataSource->refactoredTextForWidth(c.text, c.width);
        if (c.sameAs)
            EXPECT_EQ(refactored, c.sameAs);
        else
            EXPECT_TRUE(refactored != narrow && refactored != wide);
        EXPECT_EQ(dataSource->lineHeightsForRefactoredTextFontWidth(*refactored, font, c.width), c.heights);
    }
    // Line heights are kept by the pieces, not by the text: the same pieces at another width
    // are measured again.
    EXPECT_EQ(dataSource->lineHeightsForRefactoredTextFontWidth(*narrow, font, 320), QList<qreal>{L});
    EXPECT_EQ(dataSource->lineHeightsForRefactoredTextFontWidth(*narrow, font, 40), (QList<qreal>{L, L}));
}

TEST_F(EmoticonsTest, TableGivesOfferedCodesAliasesAndLargestSize)
{
    // Nothing has been read yet, so the size is still zero; asking for the codes loads the table.
    // This line has to stay before the next one.
    EXPECT_EQ(dataSource->emoticonMaxSize(), QSizeF(0, 0));
    EXPECT_EQ(dataSource->sortedEmoticons(),
              (QStringList{":)", ":d", ":/", "a.b", "c+", ":-((", "(zero)"}));
    EXPECT_EQ(dataSource->emoticonMaxSize(), QSizeF(30, 20));
    const auto table = dataSource->textImagePairsDictionary();
    // Seven single codes and two aliases make nine keys. Aliases can be looked up but are not in
    // the offered list, and the entry whose code is the number 5 gives neither.
    EXPECT_EQ(table.size(), 9);
    ASSERT_TRUE(table.contains(QStringLiteral(":d")));
    EXPECT_EQ(table.value(QStringLiteral(":d"))->stringRepresentation(), QStringLiteral(":D"));
    EXPECT_TRUE(table.contains(QStringLiteral("(:")));
    // Longest code first, every code escaped, web-address starts first, whitespace last.
    const QString pattern = dataSource->regexString();
    // At six characters (zero) is the longest code, so it follows the address starts directly.
    // Alternatives are tried from left to right, so a shorter code placed earlier would win over a
    // longer one that begins with it.
    EXPECT_TRUE(pattern.startsWith(QStringLiteral("https://|http://|\\(zero\\)|")));
    EXPECT_TRUE(pattern.contains(QStringLiteral("|a\\.b|")));
    EXPECT_TRUE(pattern.endsWith(QStringLiteral("|\\s")));
}

TEST_F(EmoticonsTest, MissingTableStillSplitsTexts)
{
    QXEmoticonsLabelDataSource missing(folder.filePath(QStringLiteral("none.json")));
    EXPECT_TRUE(missing.textImagePairsDictionary().isEmpty());
    EXPECT_EQ(missing.regexString(), QStringLiteral("https://|http://|\\s"));
    EXPECT_EQ(missing.emoticonMaxSize(), QSizeF(0, 0));
    EXPECT_EQ(outline(*missing.refactoredTextForWidth(QStringLiteral("a :) b"), 320)), (QStringList{"a", ":)", "b"}));
}

TEST_F(EmoticonsTest, LineHeightsFollowLinesAndEmoticons)
{
    const ui::Font font = QXEmoticonsLabelDataSource::refactoringFont();
    const qreal L = font.lineHeight();
    ASSERT_LT(L, 20);
    // In the row that starts with a line break the first line holds nothing and gets height 0, not
    // the font's.
    struct Case {
        QString text;
        qreal width;
        QList<qreal> expected;
    } cases[] = {
        {"a", 320, {L}},
        {"a\nb", 320, {L, L}},
        {"a :)", 320, {20}},
        {"\nb", 320, {0, L}},
        {"aaaa bbbb", 40, {L, L}},
    };
    for (const Case& c : cases) {
        const auto refactored = dataSource->refactoredTextForWidth(c.text, c.width);
        EXPECT_EQ(dataSource->lineHeightsForRefactoredTextFontWidth(*refactored, font, c.width), c.expected) << c.text.toStdString();
        EXPECT_EQ(QXEmoticonsLabelDataSource::calculateLineHeightsForRefactoredTextFontWidth(
                      *refactored, font, QXEmoticonsLabelDataSource::adjustedWidth(c.width)),
                  c.expected)
            << c.text.toStdString();
    }
}

TEST_F(EmoticonsTest, FramesAreNormalisedAndCutFromTheStrip)
{
    const auto table = dataSource->textImagePairsDictionary();
    const auto smile = table.value(QStringLiteral(":)"));
    using Frame = QXEmoticon::Frame;
    // The times 100 and 300 have the common divisor 100, so the second frame is repeated three
    // times and all steps last equally long. The four steps add up to 400 ms, given as 0.4
    // seconds, yet the strip holds only two key frames.
    EXPECT_EQ(smile->animationFrames(), (std::vector<Frame>{{0, 100}, {1, 100}, {1, 100}, {1, 100}}));
    EXPECT_DOUBLE_EQ(smile->animationDuration(), 0.4);
    EXPECT_EQ(smile->keyFramesCount(), 2u);
    const auto images = smile->framesImages();
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[0].qImage().pixelColor(10, 10), emoticonstest::kKeyColors[0]);
    EXPECT_EQ(images[3].qImage().pixelColor(10, 10), emoticonstest::kKeyColors[1]);
    EXPECT_EQ(smile->previewImage().qImage().pixelColor(10, 10), emoticonstest::kKeyColors[1]);

    const auto grin = table.value(QStringLiteral(":d"));
    EXPECT_EQ(grin->sourceImage().size(), QSizeF(60, 20));
    EXPECT_EQ(grin->frameSize(), QSizeF(20, 20));
    EXPECT_EQ(grin->framesImages()[2].size(), QSizeF(20, 20));

    // A frame lasting no time is not shown and does not divide the others.
    const auto zero = table.value(QStringLiteral("(zero)"));
    EXPECT_EQ(zero->animationFrames(), (std::vector<Frame>{{1, 100}}));
    EXPECT_EQ(zero->framesCount(), 1u);
    // The strip is still divided by both key frames, 40 / 2 = 20, although only the second one is
    // shown.
    EXPECT_EQ(zero->frameSize(), QSizeF(20, 20));
    EXPECT_EQ(zero->framesImages().size(), 1u);

    const auto still = table.value(QStringLiteral(":/"));
    EXPECT_EQ(still->framesCount(), 1u);
    EXPECT_DOUBLE_EQ(still->animationDuration(), 0);
    EXPECT_EQ(still->framesImages().front().size(), QSizeF(40, 20));
}

TEST_F(EmoticonsTest, BundledTableOffersCommonCodes)
{
    const auto shared = QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource();
    EXPECT_EQ(shared, QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource());
    const QStringList offered = shared->sortedEmoticons();
    EXPECT_GE(offered.size(), 70);
    // Letter codes are asked for in lower case because the list holds folded codes.
    for (const char* code : {":)", ":(", ";)", ":d", ":p", ":/", ":*", "<3"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(code))) << code;
    const auto table = shared->textImagePairsDictionary();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QSizeF size = it.value()->frameSize();
        EXPECT_GT(size.width(), 0) << it.key().toStdString();
        EXPECT_LE(size.width(), shared->emoticonMaxSize().width()) << it.key().toStdString();
        EXPECT_LE(size.height(), shared->emoticonMaxSize().height()) << it.key().toStdString();
        EXPECT_EQ(it.value()->framesImages().size(), it.value()->framesCount()) << it.key().toStdString();
    }
}

} // namespace
