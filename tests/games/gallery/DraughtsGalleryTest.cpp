// Both draughts games in the gallery: waiting, the starting board, a game under way with a king,
// a chosen man with its targets, help, a draw offer and the result.
#include "tests/games/draughts/DraughtsTestSupport.h"
#include "tests/games/gallery/GalleryShots.h"

namespace draughts_test {
namespace {

// Deals made-up positions straight into a draughts layer and saves a picture of each state it
// reaches, once per pair of game id and scale, four runs in all. The scale is set before the layer
// is opened, so that the layer draws from the pictures unpacked for it. After that each step
// changes the state, lets time pass so that the screen settles, and shoots.
class DraughtsGallery : public DraughtsTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    int gameId() const { return std::get<0>(GetParam()); }
    int scale() const { return std::get<1>(GetParam()); }
    void shoot(const QString& state) { shots.shoot(state, scale()); }
    void deal(DraughtsGameLayer& layer, const QStringList& mine, const QStringList& theirs, const QStringList& legal)
    {
        layer.setupFullBoardStateResultPlayer2AndPlayerAndLegalMovesData(
            state(kOppId, false, theirs), state(kOwnId, true, mine), kOwnId, QJsonArray::fromStringList(legal),
            QJsonValue::Null);
    }
    static void tap(DraughtsGameLayer& layer, int a, int b)
    {
        // Half a field is added to the corner so that the touch lands in the middle of the field.
        const QPointF point = layer.fieldCorner(a, b) + QPointF(layer.fieldSize().width() / 2, layer.fieldSize().height() / 2);
        if (layer.touchBeganAt(point))
            layer.touchEndedAt(point);
    }
    // The id picks the folder, so the two games don't overwrite each other's pictures. GetParam()
    // can be used here because gtest sets the parameter before it builds the fixture.
    gallery::Shots shots{gameId() == 12 ? QStringLiteral("english_draughts") : QStringLiteral("draughts")};
};

TEST_P(DraughtsGallery, AGameInItsStates)
{
    gallery::Shots::useScale(scale());
    auto layer = openLayer(gameId());
    advance(0.5);
    shoot(QStringLiteral("1-waiting"));
    // The men where the opening puts them: each side's three nearest rows.
    QStringList mine;
    QStringList theirs;
    // An even sum of row and column picks four fields a row, so rows 0 to 2 give 12 men and rows 5
    // to 7 the other 12.
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            if ((row + column) % 2 == 0 && (row <= 2 || row >= 5))
                (row <= 2 ? mine : theirs) << QStringLiteral("%1%2").arg(row).arg(column);
    deal(*layer, mine, theirs, {"20-31", "22-31", "22-33", "24-33", "24-35", "26-35", "26-37"});
    advance(0.5);
    shoot(QStringLiteral("2-start"));
    // The man on 35 has two captures, over 44 to 53 and over 46 to 57, so choosing it shows two
    // targets.
    deal(*layer, {"00", "11", "13", "22", "26", "35", "71K"}, {"44", "46", "57", "62", "66", "75", "77"},
         {"35x53", "35x57"});
    tap(*layer, 3, 5);
    advance(0.5);
    shoot(QStringLiteral("3-capture-chosen"));
    layer->touchBeganAt(QPointF(160, 30));
    advance(1.0);
    shoot(QStringLiteral("4-help"));
    layer->touchBeganAt(QPointF(160, 240));
    advance(0.5);
    layer->showDialogPopUp({"YES", "NO"});
    advance(1.0);
    shoot(QStringLiteral("5-draw-offered"));
    layer->buttonDrawPressedNO();
    layer->reactOnPopUp("NO");
    layer->updateBoardAndPlayerAndTurnAndLegalMovesIsEndOfGameCause({}, {}, {}, {}, kOwnId, QStringLiteral("NORMAL"));
    advance(1.0);
    shoot(QStringLiteral("6-won"));
}

INSTANTIATE_TEST_SUITE_P(GamesAndScales, DraughtsGallery,
                         ::testing::Combine(::testing::Values(12, 13), ::testing::Values(1, 2)));

} // namespace
} // namespace draughts_test
