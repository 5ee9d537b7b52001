// The balloon game's word entry: the field over the engine view, the rules each change passes,
// the word sent, and the ways back to an empty field (a refused word, a refused draw).
#include "tests/games/faller/FallerScreenTestSupport.h"

namespace {

using namespace faller_test;

TEST_F(FallerScreenTest, TheFieldStandsOverTheEngineViewWithItsHintAndKeyboard)
{
    startGame(false);
    ui::TextField* field = layer->inputForText();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->superview(), view);
    EXPECT_EQ(field->frame(), QRectF(2, 215, 318, 26));
    EXPECT_EQ(field->returnKeyType(), ui::ReturnKeyType::Go);
    EXPECT_EQ(field->textAlignment(), ui::TextAlignment::Center);
    EXPECT_TRUE(field->isFirstResponder());
    auto* hint = dynamic_cast<game::Label*>(node(FallerGameLayer::kHintTag));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->string(), QStringLiteral("Wpisz hasło, które ma odgadnąć przeciwnik (max 26 znaków):"));
    EXPECT_EQ(hint->position(), QPointF(2, 480 - 215 - 35));
    // The start screen is gone; the title and land of the set-up background stay.
    EXPECT_FALSE(node(FallerGameLayer::kSpinnerTag));
    EXPECT_FALSE(node(FallerGameLayer::kStartTextTag));
    EXPECT_TRUE(node(FallerGameLayer::kBackgroundTag));
}

// The screen is laid out for its view's own height, a 460-point view (below a status bar) as
// much as a 480-point one: the title stays clear of the host's bar and the hint under the field.
class FallerViewHeightTest : public FallerScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(FallerViewHeightTest, TheTitleAndTheHintStandWhereTheViewShowsThem)
{
    const int height = GetParam();
    view->setFrame(QRectF(0, 0, 320, height));
    startGame(false);
    EXPECT_EQ(layer->screenHeight(), height);
    auto* hint = dynamic_cast<game::Label*>(node(FallerGameLayer::kHintTag));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->position(), QPointF(2, height - 215 - 35));
    // The title: the one picture drawn at 0.7 of its size.
    const game::Node* title = nullptr;
    for (const auto& group : layer->children())
        for (const auto& child : group->children())
            if (child->scale() == 0.7)
                title = child.get();
    ASSERT_TRUE(title);
    const QRectF box = title->nodeToWorldTransform().mapRect(QRectF(QPointF(), title->contentSize()));
    // Its top (the picture's empty upper margin) may reach under the 40-point bar; its name never.
    const qreal emptyTop = 22 * 0.7;
    EXPECT_LE(box.bottom() - emptyTop, height - 40 + 5) << "the title's name lies under the bar";
}

INSTANTIATE_TEST_SUITE_P(ViewHeights, FallerViewHeightTest, ::testing::Values(480, 460));

TEST_F(FallerScreenTest, EachTypedCharacterPassesTheWordRules)
{
    startGame(false);
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"ala ma kota", "ala ma kota"},
        {"a  b", "a b"},                 // no second space
        {"a1b", "ab"},                    // no digit
        {"A BC D", "A BCD"},              // capitals leave the space counted
        {"A Bc d", "A Bc d"},             // a small letter ends it
        {"x.,;:[]{}()\"-!?", "x.,;:[]{}()\"-!?"},
        {"żółw Ą", "żółw Ą"},
        {"é$ü_'/", ""},
        {"ab\b c", "a c"},                // a deletion ends a space run as well
    };
    for (const Case& c : cases) {
        // A mark and its deletion leave an empty field with no space counted.
        layer->inputForText()->setText(QString());
        ASSERT_TRUE(type(QStringLiteral(".\b")));
        ASSERT_TRUE(type(QString::fromUtf8(c.typed)));
        EXPECT_EQ(layer->inputForText()->text(), QString::fromUtf8(c.shown)) << c.typed;
    }

    // Up to 26 characters; at 26 only a change that replaces a selection or deletes passes.
    ui::TextField* field = layer->inputForText();
    field->setText(QString(25, u'A'));
    EXPECT_TRUE(layer->textFieldShouldChangeCharactersInRangeReplacementString(field, {25, 0}, "B"));
    field->setText(QString(26, u'A'));
    EXPECT_FALSE(layer->textFieldShouldChangeCharactersInRangeReplacementString(field, {26, 0}, "B"));
    EXPECT_TRUE(layer->textFieldShouldChangeCharactersInRangeReplacementString(field, {3, 1}, "B"));
    EXPECT_TRUE(layer->textFieldShouldChangeCharactersInRangeReplacementString(field, {25, 1}, ""));
    // A paste of two letters is refused whole.
    field->setText(QString());
    EXPECT_FALSE(layer->textFieldShouldChangeCharactersInRangeReplacementString(field, {0, 0}, "AB"));
    EXPECT_TRUE(sentMoves().isEmpty());
}

TEST_F(FallerScreenTest, GoSendsTheWordInCapitalsAndNothingWhenEmpty)
{
    startGame(false);
    ASSERT_TRUE(type(QStringLiteral("\n")));
    EXPECT_TRUE(layer->inputForText()->isFirstResponder());
    EXPECT_TRUE(layer->inputForText()->isEnabled());

    ASSERT_TRUE(type(QStringLiteral("ala ma kota\n")));
    ASSERT_TRUE(serverGotMoves(1));
    EXPECT_EQ(sentMoves(), QStringList{"SETUP ALA MA KOTA"});
    // The server has the word; the opponent's is still to come.
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::Waiting; }));
    EXPECT_FALSE(layer->isWordEntryShown());
    auto* waiting = dynamic_cast<game::Label*>(node(FallerGameLayer::kWaitingTag));
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->string(), QStringLiteral("Poczekaj na wysłanie słowa przez przeciwnika."));
    EXPECT_FALSE(node(FallerGameLayer::kHintTag));
}

TEST_F(FallerScreenTest, ARefusedWordOpensTheErrorPopUpAndOKAnEmptyField)
{
    rules->setRefusesWords(true);
    startGame(false);
    ASSERT_TRUE(type(QStringLiteral("KOT\n")));
    ASSERT_TRUE(qxtest::runUntil([&] { return node(FallerGameLayer::kErrorWindowTag) != nullptr; }));
    EXPECT_FALSE(layer->isWordEntryShown());
    auto* text = dynamic_cast<game::Label*>(node(FallerGameLayer::kErrorTextTag));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), QStringLiteral("Słowo zawiera niedozwolone znaki"));
    advance(2.0);
    EXPECT_EQ(node(FallerGameLayer::kErrorWindowTag)->position(), QPointF(160, 265));
    EXPECT_EQ(node(FallerGameLayer::kErrorButtonTag)->position(), QPointF(160, 75));
    EXPECT_EQ(node(FallerGameLayer::kErrorDimTag)->opacity(), 125);

    game::TestDriver::tap(QPointF(160, 75));
    qxtest::drainEvents();
    EXPECT_FALSE(node(FallerGameLayer::kErrorWindowTag));
    EXPECT_FALSE(node(FallerGameLayer::kErrorButtonTag));
    ASSERT_TRUE(layer->isWordEntryShown());
    EXPECT_TRUE(layer->inputForText()->text().isEmpty());
    EXPECT_TRUE(layer->inputForText()->isEnabled());
    EXPECT_TRUE(layer->inputForText()->isFirstResponder());
}

TEST_F(FallerScreenTest, ADrawRefusedDuringTheWordEntryReopensAnEmptyField)
{
    startGame(false);
    ASSERT_TRUE(type(QStringLiteral("KO")));
    layer->makeDraw();
    ASSERT_TRUE(qxtest::runUntil([&] { return node(FallerGameLayer::kPopUpWindowTag) != nullptr; }));
    EXPECT_EQ(layer->gameState(), FallerGameLayer::Draw);
    EXPECT_EQ(layer->previousState(), FallerGameLayer::WordEntry);
    EXPECT_FALSE(node(FallerGameLayer::kHintTag));
    EXPECT_FALSE(layer->isWordEntryShown());
    auto* text = dynamic_cast<game::Label*>(node(FallerGameLayer::kPopUpTextTag));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), QStringLiteral("Proponujesz remis. Czekamy na odpowiedź przeciwnika..."));

    // The opponent (the test) says no.
    server.sendExtension(kOwn, QJsonObject{{"o", QJsonObject{{"_cmd", "dial"}, {"tp", "DRAW"}, {"action", "FIN"},
                                                             {"data", QJsonObject{{"resp", "NO"}}}}}});
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::WordEntry; }));
    for (int tag = FallerGameLayer::kPopUpDimTag; tag <= FallerGameLayer::kPopUpTextTag; ++tag)
        EXPECT_FALSE(node(tag)) << tag;
    ASSERT_TRUE(layer->isWordEntryShown());
    EXPECT_TRUE(layer->inputForText()->text().isEmpty());
    EXPECT_TRUE(node(FallerGameLayer::kHintTag));

    // Offered to the player: yes and no; a yes keeps the draw state until the result.
    layer->showDialogPopUp({"YES", "NO"});
    auto* question = dynamic_cast<game::Label*>(node(FallerGameLayer::kPopUpTextTag));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->string(), QStringLiteral("Zaproponowano remis. Zgodzisz się?"));
    layer->reactOnPopUp("YES");
    EXPECT_EQ(layer->gameState(), FallerGameLayer::Draw);
    EXPECT_FALSE(node(FallerGameLayer::kPopUpWindowTag));
    // Any other number of buttons opens nothing.
    layer->showDialogPopUp({});
    EXPECT_EQ(layer->gameState(), FallerGameLayer::Draw);
    EXPECT_FALSE(node(FallerGameLayer::kPopUpWindowTag));
}

} // namespace
