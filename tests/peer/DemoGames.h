#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <vector>

namespace peer {

class ConfigurationService;
class GameGraphicsService;
class GameServer;
class GameSessionsService;
class TestCertificateAuthority;
class WebServiceFixture;

// The demo account's games: the game sessions service (the configuration's "p2p-games", under
// "/games" of the demo's web services), the games' graphics (the archives the build draws, as
// "p2p-games"."res") and the game server. Each of the `players` given (the demo contacts that
// have the account among their own, whose chats offer a game) plays from its bot seat, by the
// rules each game plugs in (the trivial game until then); nobody else has a seat.
class DemoGames {
public:
    DemoGames(const TestCertificateAuthority& authority, WebServiceFixture& web, ConfigurationService& configuration,
              const QString& token, std::int32_t own, const std::vector<std::int32_t>& players);
    ~DemoGames();
    DemoGames(const DemoGames&) = delete;
    DemoGames& operator=(const DemoGames&) = delete;

    GameServer& server() { return *server_; }
    GameSessionsService& sessions() { return *sessions_; }

private:
    std::unique_ptr<GameServer> server_;
    std::unique_ptr<GameSessionsService> sessions_;
    std::unique_ptr<GameGraphicsService> graphics_;
};

} // namespace peer
