#pragma once

#include "tests/support/EventLoop.h"

#include "games/poker/PokerGameLayer.h"
#include "games/poker/PokerGameModule.h"
#include "games/poker/PokerPlayer.h"
#include "games/poker/PokerTable.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Director.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/TestDriver.h"
#include "tests/peer/games/PokerRules.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace pokertest {

// Plays a poker table screen as a person does: taps on its buttons and pop-ups at the points the
// engine draws them, waiting on what the screen shows. It drives whichever screen `screen` names
// (a screen on its own or the one the game host runs) on the clock `advance` moves.
class PokerSeriesDriver {
public:
    PokerSeriesDriver(std::function<PokerGameLayer*()> screen, std::function<void(double)> advance)
        : screen_(std::move(screen)), advance_(std::move(advance))
    {
    }

    // A scripted deal: each player's two cards and the five community cards.
    static peer::PokerRules::Hand hand(std::int32_t own, std::array<int, 2> mine, std::int32_t bot,
                                       std::array<int, 2> bots, std::array<int, 5> board)
    {
        peer::PokerRules::Hand h;
        h.hole[own] = mine;
        h.hole[bot] = bots;
        h.board = board;
        return h;
    }

    PokerGameLayer& screen() const { return *screen_(); }
    PokerGameModule& module() const { return PokerGameModule::shared(); }
    PokerPlayer& me() const { return *module().myPlayer; }
    PokerPlayer& opp() const { return *module().oppPlayer; }
    PokerTable& table() const { return *module().pokerTable; }

    int dealt() const
    {
        int count = 0;
        for (int slot = 1; slot <= 5; ++slot)
            count += module().pokerTable && module().pokerTable->cardAt(slot) != nullptr;
        return count;
    }
    // The own turn with `cards` community cards dealt.
    bool myTurnWith(int cards) const
    {
        return qxtest::runUntil([&] {
            return screen_() && module().myPlayer && module().gameState == 0 && me().isMyTurn && dealt() == cards
                && !module().firstDeal;
        });
    }
    bool myTurn() const
    {
        return qxtest::runUntil([&] { return screen_() && module().myPlayer && module().gameState == 0 && me().isMyTurn; });
    }
    bool result() const { return qxtest::runUntil([&] { return module().gameState == 2; }); }

    // Taps the centre of a button where the engine drew it.
    static void tapItem(const std::shared_ptr<game::MenuItemImage>& item)
    {
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->parent());
        game::TestDriver::tap(item->parent()->convertToWorldSpace(item->boundingBox().center()));
    }

    game::ColorLayer* popUp() const
    {
        PokerGameLayer& s = screen();
        return s.layer && s.layer->parent() ? s.layer.get() : nullptr;
    }
    QStringList popUpTexts() const
    {
        QStringList out;
        if (auto* layer = popUp())
            for (const auto& child : layer->children())
                if (const auto* label = dynamic_cast<const game::Label*>(child.get()))
                    out << label->string();
        return out;
    }
    // Closes the blinds notice when one is open.
    void closeNotice() const
    {
        if (popUp() && popUpTexts().contains(QStringLiteral("OD TERAZ")))
            tapItem(screen().btn1);
    }
    // The engine's time, with its scheduled calls run.
    void advanceEngine(double seconds) const
    {
        for (double left = seconds; left > 0; left -= 0.5) {
            advance_(std::min(0.5, left));
            game::Director::sharedDirector().mainLoop();
        }
    }
    // The end-of-series pop-up, once it came.
    bool ended() const
    {
        return qxtest::runUntil([&] { return popUp() && popUpTexts().contains(QStringLiteral("Koniec gry!")); });
    }
    // The result's next-round button, once the server asked for the next hand.
    void nextHand() const
    {
        ASSERT_TRUE(qxtest::runUntil([&] { return screen().canSendLg && screen().turnDataTemp.has_value(); }));
        ASSERT_TRUE(screen().nextMenu && screen().nextMenu->parent());
        tapItem(std::static_pointer_cast<game::MenuItemImage>(screen().nextMenu->children().front()));
        ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 0; }));
    }
    // Checks or calls on every own turn until the hand's result.
    void checkDown() const
    {
        for (int street = 0; street < 4 && module().gameState != 2; ++street) {
            SCOPED_TRACE(street);
            ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 2 || (module().gameState == 0 && me().isMyTurn); }));
            if (module().gameState == 2)
                break;
            closeNotice();
            const int before = dealt();
            tapItem(me().checkValue ? screen().buttonCheck : screen().buttonWait);
            ASSERT_TRUE(qxtest::runUntil([&] { return dealt() > before || module().gameState == 2; }));
        }
        ASSERT_TRUE(result());
    }
    // The end pop-up's three buttons: "Jeszcze raz", the games list, "Zamknij".
    std::shared_ptr<game::MenuItemImage> endButton(std::size_t index) const
    {
        const auto& items = screen().btn1->parent()->children();
        return index < items.size() ? std::static_pointer_cast<game::MenuItemImage>(items[index]) : nullptr;
    }

private:
    std::function<PokerGameLayer*()> screen_;
    std::function<void(double)> advance_;
};

} // namespace pokertest
