// Whole draughts games by taps in the game host against the loopback server's bot: both
// variants, as white and as black.
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "games/core/GameManager.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/draughts/DraughtsGameLayer.h"
#include "games/draughts/DraughtsGameNetwork.h"
#include "games/draughts/DraughtsGameScene.h"
#include "games/draughts/DraughtsNotation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/games/QXGamesMainViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/game/Director.h"
#include "platform/game/Label.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/Sprite.h"
#include "platform/game/TestDriver.h"
#include "platform/game/Texture2D.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "shell/QXGamesActionBarRoot.h"
#include "tests/peer/games/DraughtsRules.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/games/GameSessionsService.h"

#include <QFile>
#include <QImage>

namespace {

using contacts_test::kOwnNumber;
using contacts_test::kToken;
using peer::DraughtsRules;
using P = DraughtsRules::Piece;
// Used both for the server's bot and for the local contact, so that the opponent chosen in the
// host is the one who answers on the server.
constexpr std::int32_t kAla = 54321;

// Records how the host was left, in order; the entries add up over all games of one test.
class Presenter : public QXGamesMainViewControllerDelegate {
public:
    void gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController*, bool list) override
    {
        finished << (list ? QStringLiteral("list") : QStringLiteral("chat"));
    }
    QStringList finished;
};

// A field is two digits, row then column, counted from zero: "21" fills board[2][1]. Nothing
// checks the range, so both digits must lie between 0 and 7.
DraughtsRules::Board boardWith(std::initializer_list<std::pair<const char*, P>> pieces)
{
    DraughtsRules::Board board{};
    for (const auto& [field, piece] : pieces)
        board[std::size_t(field[0] - '0')][std::size_t(field[1] - '0')] = piece;
    return board;
}

// The same position seen from the other side: every field turned, every colour swapped.
DraughtsRules::Board mirrored(const DraughtsRules::Board& board)
{
    // Field (r, c) goes to (7 - r, 7 - c), so a white man on "21" becomes a black man on "56". The
    // sum of row and column stays even or odd as it was, which keeps the pieces on playable
    // fields, and mirroring twice gives the first position back.
    DraughtsRules::Board out{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const P piece = board[std::size_t(r)][std::size_t(c)];
            P swapped = P::Empty;
            switch (piece) {
            case P::WhiteMan: swapped = P::BlackMan; break;
            case P::WhiteKing: swapped = P::BlackKing; break;
            case P::BlackMan: swapped = P::WhiteMan; break;
            case P::BlackKing: swapped = P::WhiteKing; break;
            case P::Empty: break;
            }
            out[std::size_t(7 - r)][std::size_t(7 - c)] = swapped;
        }
    return out;
}

// Walks the tree depth first, a node's own text before its children's, so the expected lists
// follow the order of the nodes. A null node gives an empty list, which lets a missing pop-up fail
// a comparison instead of crashing.
QStringList labels(game::Node* node)
{
    QStringList out;
    if (!node)
        return out;
    if (auto* label = dynamic_cast<game::Label*>(node))
        out << label->string();
    for (const auto& child : node->children())
        out << labels(child.get());
    return out;
}

// Appends in the same depth-first order, and that order gives pressPopUpButton its indexes. The
// node must not be null, and the collected pointers own nothing: they last as long as the tree
// does.
void collectItems(game::Node* node, std::vector<game::MenuItemImage*>& out)
{
    if (auto* item = dynamic_cast<game::MenuItemImage*>(node))
        out.push_back(item);
    for (const auto& child : node->children())
        collectItems(child.get(), out);
}

// Runs the real game host against a local game server. A test sets up the rules, opens a game with
// openGame, and then works the returned layer through taps; the clock is moved by hand, while
// network answers are awaited by polling.
class DraughtsHostTest : public contacts_test::ContactsTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first: the configuration replaced below is used right after it.
        contacts_test::ContactsTest::SetUp();
        sessions.addAccount(kOwnNumber.toInt(), kToken);
        configuration->setCurrentConfigurator(contacts_test::configuratorWithServices(
            {{"unicontacter", contacts_test::apiURL(service.baseURL().toString())},
             {"p2p-games", contacts_test::apiURL(sessions.baseURL().toString())}}));
        server.addBot(kAla);
        // The server shares these rule objects with the fixture, so a test can change seats, start
        // position or bot moves through english and brazilian before it opens a game.
        server.setRules(12, english);
        server.setRules(13, brazilian);
        QFile archive(QStringLiteral(QX_GAME_ARCHIVES_DIR "/GameCenter.zip"));
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(
            archive.readAll(), QXGamesGraphicsController::pathForStorageDirectoryInGames() + QStringLiteral("/GameCenter")));
        // TearDown undoes this by registering null under the same class name.
        DraughtsGameScene::registerScene();
    }
    void TearDown() override
    {
        // Asks again for the visible sheet after each dismissal, so sheets lying on top of one
        // another are all closed. The dismissal is not animated, since an animation would wait for
        // a clock that nobody moves here.
        for (auto* sheet = ui::TestDriver::visibleActionSheet(); sheet; sheet = ui::TestDriver::visibleActionSheet())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        GameManager::sharedGameManager()->quitGame();
        GameManager::sharedGameManager()->setDelegate(nullptr);
        GameScene::registerSceneClass(DraughtsGameScene::kClassName, nullptr);
        // The window lets go of the host before either is released, and the director ends after
        // both. The events are drained last so that deferred work runs while the base fixture
        // still stands.
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        host.reset();
        if (game::Director::exists())
            game::Director::sharedDirector().end();
        qxtest::drainEvents();
        contacts_test::ContactsTest::TearDown();
    }

    // The host of a game against Ala with its view built; the screen once the board is there.
    DraughtsGameLayer* openGame(int gameId)
    {
        // The contact is added once per test; a later call changes just its game id. This lets one
        // test open several games in a row.
        if (!ala) {
            ala = addLocalContact(kAla, QStringLiteral("Ala"));
            if (!ala)
                return nullptr;
        }
        ala->updateGameId(gameId);
        host = QXGamesMainViewController::initWithContextAndOpponent(context, ala);
        host->setDelegate(presenter);
        // Touches reach the engine's view through the key window.
        if (!window) {
            window = std::make_unique<ui::Window>();
            window->makeKeyAndVisible();
        }
        window->setRootViewController(host);
        // Asking for the view is what builds it, so this must come before the layout and before
        // the wait for the board.
        if (!host->view())
            return nullptr;
        ui::TestDriver::layout();
        // The pointer is borrowed from the scene. It must not be used after the game is quit or
        // another one is opened.
        return boardShown();
    }
    // The screen of the scene in play, once its whole board is drawn.
    DraughtsGameLayer* boardShown()
    {
        DraughtsGameLayer* layer = nullptr;
        // Looks the scene up afresh on each poll, since there may be none yet or one of another
        // type. On a timeout the caller gets null even if a layer was found that had not finished
        // loading.
        const bool shown = qxtest::runUntil([&] {
            const auto scene = std::dynamic_pointer_cast<DraughtsGameScene>(GameManager::sharedGameManager()->sceneToRun());
            layer = scene ? scene->myDraughtsLayer().get() : nullptr;
            return layer && layer->didLoad();
        });
        return shown ? layer : nullptr;
    }
    void advance(double seconds)
    {
        // Time stands still until it is moved here; draining the events afterwards lets whatever
        // has become due run.
        clock->advance(fnd::seconds(seconds));
        qxtest::drainEvents();
    }
    // A tap on a field of the server's notation, wherever the screen shows it.
    static void tapField(DraughtsGameLayer& layer, const DraughtsNotation::Field& field)
    {
        // The server counts fields from one fixed side, while fieldCorner counts from the player's
        // own. For black, field "36" is therefore drawn at fieldCorner(4, 1), the place where
        // white sees "41".
        const bool white = layer.myDPlayer().amIWhite();
        const QPointF corner = layer.fieldCorner(white ? field.row : 7 - field.row, white ? field.column : 7 - field.column);
        // The offset moves the tap from the corner into the field, and the conversion is needed
        // because the test driver taps in world coordinates.
        game::TestDriver::tap(layer.convertToWorldSpace(corner + QPointF(18, 18)));
    }
    // Plays a move the server offers by two taps and waits for the server's answer: the own
    // turn again (after the bot's answer or within a multi-capture) or the result.
    bool play(DraughtsGameLayer& layer, const QString& move)
    {
        // The move is in the server's notation, as tapField expects. Text that cannot be parsed
        // returns false before anything is tapped.
        const auto parsed = DraughtsNotation::readMove(move);
        if (!parsed)
            return false;
        // Both values are taken before the taps; taken later, they might already include the
        // answer and the waits would run out.
        const QStringList before = layer.board().legalMoves();
        const qsizetype sent = server.receivedFrom(kOwnNumber.toInt()).size();
        tapField(layer, parsed->from);
        tapField(layer, parsed->to);
        if (!qxtest::runUntil([&] { return server.receivedFrom(kOwnNumber.toInt()).size() > sent; }))
            return false;
        // The turn alone would not do: right after the taps, and between the jumps of a
        // multi-capture, it can still be the own turn. The changed list of moves marks the answer,
        // so a position that offers the same moves again would time out.
        return qxtest::runUntil([&] {
            return GameManager::sharedGameManager()->getResult()
                   || (layer.myDPlayer().isMyTurn() && layer.board().legalMoves() != before);
        });
    }
    static bool hasPieceImage(DraughtsGameLayer& layer, const QString& entry, const QString& image)
    {
        // The entry must be a valid piece such as "76K", because the result is used without a
        // check.
        const auto piece = DraughtsNotation::readPiece(entry);
        const bool white = layer.myDPlayer().amIWhite();
        // Turned for black as in tapField. The movable sprites sit one point below the field's
        // corner, hence the shift; without it no position would match.
        const QPointF at = layer.fieldCorner(white ? piece->field.row : 7 - piece->field.row,
                                             white ? piece->field.column : 7 - piece->field.column)
                           - QPointF(0, 1);
        for (const auto& sprite : layer.movableSprites())
            if (sprite->position() == at && sprite->texture() && sprite->texture()->key().endsWith(image))
                return true;
        return false;
    }
    // Index counts the pop-up's menu items from zero in tree order. A failed assertion leaves just
    // this helper, so the calling test runs on and fails at its next check.
    void pressPopUpButton(DraughtsGameLayer& layer, int index)
    {
        std::vector<game::MenuItemImage*> items;
        if (layer.popUp())
            collectItems(layer.popUp(), items);
        // Also covers a missing pop-up, which leaves the list empty.
        ASSERT_GT(items.size(), std::size_t(index));
        game::MenuItemImage* item = items[std::size_t(index)];
        const QSizeF size = item->contentSize();
        game::TestDriver::tap(item->convertToWorldSpace(QPointF(size.width() / 2, size.height() / 2)));
    }
    void chooseFromGameMenu(const QString& title)
    {
        host->notifyFirefoxButtonPressed();
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(title));
        advance(1.0); // the sheet answers once it has slid away
    }

    // The first of the fixture's own members, so it is destroyed last and the others live entirely
    // under the manual clock.
    fnd::ScopedManualClock clock;
    peer::GameServer server;
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    // Built from the web fixture and the server, so it has to be declared after both.
    peer::GameSessionsService sessions{*web, server};
    std::shared_ptr<DraughtsRules> english = std::make_shared<DraughtsRules>(DraughtsRules::Variant::English);
    std::shared_ptr<DraughtsRules> brazilian = std::make_shared<DraughtsRules>(DraughtsRules::Variant::Brazilian);
    std::shared_ptr<QXContactDataModel> ala;
    std::shared_ptr<QXGamesMainViewController> host;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
};

// White to move: a double capture (two jumps), the bot's reply, a promotion, the bot's reply,
// the capture of black's last piece.
const DraughtsRules::Board kEndgame = boardWith({{"21", P::WhiteMan}, {"41", P::WhiteMan}, {"32", P::BlackMan},
                                                {"54", P::BlackMan}, {"70", P::BlackMan}});

TEST_F(DraughtsHostTest, WholeGamesOfBothVariantsAsWhiteAndAsBlack)
{
    struct Case {
        int gameId;
        bool white;
    };
    // In each round the own player has the first seat and the first move; only the variant and the
    // colour change.
    for (const Case c : {Case{12, true}, Case{12, false}, Case{13, true}, Case{13, false}}) {
        SCOPED_TRACE(testing::Message() << "game " << c.gameId << (c.white ? " as white" : " as black"));
        DraughtsRules& rules = c.gameId == 12 ? *english : *brazilian;
        // The rule objects outlive a round, so seat, position and bot script are all set again,
        // and before openGame, so that the game starts from them.
        rules.setFirstSeatWhite(c.white);
        rules.setStartPosition(c.white ? kEndgame : mirrored(kEndgame), c.white);
        // The same moves on the screen: the black player sees the mirrored position turned.
        const auto served = [&](const char* move) {
            const QString text = QString::fromLatin1(move);
            // For black "21x43" becomes "56x34". Moves sent and pieces reported use this served
            // form, while the legal moves on the layer's board read the same for both colours.
            return c.white ? text : DraughtsNotation::turned(text);
        };
        // The whole game, seen as white: 21x43 takes 32, 43x65 takes 54, the bot plays 70-61,
        // 65-76K promotes, the bot plays 61-52, and 41x63 takes 52, the last piece.
        rules.scriptBotMoves({served("70-61"), served("61-52")});
        // The server keeps the messages of earlier rounds, so this round's are cut out from here
        // on.
        const qsizetype sentBefore = server.receivedFrom(kOwnNumber.toInt()).size();
        DraughtsGameLayer* layer = openGame(c.gameId);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->myDPlayer().amIWhite(), c.white);
        EXPECT_EQ(layer->oppName(), QStringLiteral("Ala"));
        EXPECT_TRUE(layer->myDPlayer().isMyTurn());
        // The man on 41 has free fields ahead, yet the capture is the sole move offered, because
        // capturing is compulsory.
        EXPECT_EQ(layer->board().legalMoves(), QStringList{"21x43"});

        // A piece that cannot move while a capture is due: the hint, nothing is sent.
        tapField(*layer, DraughtsNotation::readField(served("41")).value());
        // The refused tap must not leave the piece selected, or the next tap would count as its
        // target.
        EXPECT_FALSE(layer->pressedChecker());
        EXPECT_GT(std::count_if(layer->children().begin(), layer->children().end(),
                                [](const auto& child) { return child->tag() == DraughtsGameLayer::kCaptureHintTag; }),
                  0);

        ASSERT_TRUE(play(*layer, served("21x43")));
        EXPECT_EQ(layer->board().legalMoves(), QStringList{"43x65"}); // the same player goes on
        // The first jump took 32, which leaves 54 and 70.
        EXPECT_EQ(layer->oppDPlayer().pieces().size(), 2);
        // The second jump ends the turn, so play returns after the bot's scripted reply has
        // arrived as well.
        ASSERT_TRUE(play(*layer, served("43x65")));
        // The opponent's pieces stay in the server's notation: the man that moved to "61" is
        // listed as "16" when the own player is black.
        EXPECT_EQ(layer->oppDPlayer().pieces(), QStringList{served("61")});
        EXPECT_EQ(layer->oppDPlayer().draughtsLeft(), 11);
        ASSERT_TRUE(play(*layer, served("65-76K")));
        // Row 7 is the far side as the player sees it, so the promoted piece must now show the
        // king of its own colour.
        EXPECT_TRUE(hasPieceImage(*layer, served("76K"), c.white ? "kingW.png" : "kingB.png"));
        EXPECT_EQ(layer->board().legalMoves(), QStringList{"41x63"});
        // No reply is scripted for this move: it takes the last piece, and play returns on the
        // result instead of on a new turn.
        ASSERT_TRUE(play(*layer, served("41x63")));
        EXPECT_TRUE(layer->oppDPlayer().pieces().isEmpty());
        EXPECT_EQ(labels(layer->popUp()),
                  (QStringList{"Koniec gry!", "Zwycięstwo :) Wszystkie pionki przeciwnika są zbite!"}));
        EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
        // The moves went out as the server wrote them.
        QStringList moves;
        for (const QByteArray& text : server.receivedFrom(kOwnNumber.toInt()).mid(sentBefore))
            if (text.contains(R"("c":"mv")"))
                moves << QString::fromUtf8(text);
        // Two jumps, the promotion and the last capture. A fifth message would mean that the
        // refused tap on 41 had been sent.
        ASSERT_EQ(moves.size(), 4);
        // The promotion is the third move; for black it goes out as "12-01K".
        EXPECT_TRUE(moves[2].contains(QStringLiteral("\"data\":\"%1\"").arg(served("65-76K"))));
        // Ends the connections and the game before the next round opens its own; the layer is not
        // to be used after this.
        server.dropAll();
        GameManager::sharedGameManager()->quitGame();
    }
}

TEST_F(DraughtsHostTest, TheBlackPlayersRenderedBoardShowsItsOwnPiecesAtTheBottom)
{
    // Has to precede openGame, as the seat decides which way round the board is drawn.
    brazilian->setFirstSeatWhite(false);
    DraughtsGameLayer* layer = openGame(13);
    ASSERT_TRUE(layer);
    ASSERT_FALSE(layer->myDPlayer().amIWhite());
    advance(0.1);
    const QImage shot = game::TestDriver::renderRunningScene(1);
    // Kept for looking at by hand; no check depends on the saved file.
    shot.save(QStringLiteral("/tmp/draughts-black.png"));
    const QSizeF win = game::Director::sharedDirector().winSize();
    const auto colourAt = [&](int a, int b) {
        const QPointF point = layer->convertToWorldSpace(layer->fieldCorner(a, b) + QPointF(4, 6));
        // The engine counts y upwards from the bottom and the image counts it downwards from the
        // top, hence the subtraction. Points are used as pixels directly, which fits the rendering
        // scale of 1.
        return shot.pixelColor(int(point.x()), int(win.height() - point.y()));
    };
    const QColor black = QImage(layer->imagePath("checkerB.png")).pixelColor(4, 4);
    const QColor white = QImage(layer->imagePath("checkerW.png")).pixelColor(4, 4);
    // If both men had the same colour, the checks of the rows below would prove nothing.
    ASSERT_NE(black, white);
    // The other variant draws the same names in colours of its own.
    EXPECT_NE(QImage(QXGamesGraphicsController::getPathForResourceFileName(12, "checkerB.png")).pixelColor(4, 4), black);
    // Bottom rows: the own (black) men; top rows: white's; on the dark fields, one of them in each
    // player's lower left corner, as the game is played.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 6}})
        EXPECT_EQ(colourAt(a, b), black) << a << "," << b;
    // Dark fields are those whose row and column add up to an even number: (3, 1) is dark and (3,
    // 0) is not. Row 3 is empty at the start, so the bare field shows.
    const QColor dark = QImage(layer->imagePath("field1.png")).pixelColor(4, 4);
    EXPECT_EQ(colourAt(3, 1), dark);
    EXPECT_NE(colourAt(3, 0), dark);
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{7, 1}, {6, 0}, {7, 3}})
        EXPECT_EQ(colourAt(a, b), white) << a << "," << b;
}

TEST_F(DraughtsHostTest, ADrawAndASurrenderThroughTheHostsMenuAndTheWaysOut)
{
    DraughtsGameLayer* layer = openGame(13);
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->myDPlayer().amIWhite()); // white begins in this variant
    // Any legal move will do. play returns when the bot has answered, so the draw is offered on
    // the own turn.
    ASSERT_TRUE(play(*layer, layer->board().legalMoves().first()));

    chooseFromGameMenu(QStringLiteral("Zremisuj"));
    ASSERT_TRUE(qxtest::runUntil([&] { return GameManager::sharedGameManager()->getResult(); }));
    EXPECT_EQ(labels(layer->popUp()), (QStringList{"Koniec gry!", "Remis!"}));
    EXPECT_TRUE(layer->draughtsGameNetwork()->mineDisconnect());
    // The clock does not run by itself, so the pop-up is given its time before it is tapped.
    advance(1.0);
    // Item 1 leaves for the games list; item 2, pressed after the second game, leaves for the
    // chat.
    pressPopUpButton(*layer, 1);
    EXPECT_EQ(presenter->finished, QStringList{"list"});

    // The old pointer belonged to the finished game, so it is replaced here before anything else
    // is asked of the layer.
    layer = openGame(12);
    ASSERT_TRUE(layer);
    // Black begins in this variant: the bot's move came first.
    EXPECT_TRUE(layer->myDPlayer().amIWhite());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->myDPlayer().isMyTurn(); }));
    // The marker of the last move must be there before the own player has moved at all, so it
    // comes from the bot's move.
    EXPECT_TRUE(layer->getChildByTag(DraughtsGameLayer::kLastMoveTag));
    chooseFromGameMenu(QStringLiteral("Poddaj się"));
    ASSERT_TRUE(qxtest::runUntil([&] { return GameManager::sharedGameManager()->getResult(); }));
    EXPECT_EQ(labels(layer->popUp()), (QStringList{"Koniec gry!", "Poddałeś się!"}));
    advance(1.0);
    pressPopUpButton(*layer, 2);
    // The record holds both endings, since the same presenter serves each host opened in the test.
    EXPECT_EQ(presenter->finished, (QStringList{"list", "chat"}));
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

} // namespace
