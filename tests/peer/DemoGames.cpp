/*
 * Sets up the demo's games on the web fixture: a game server with bot seats and rules, a sessions
 * service over it and a graphics service. The constructor wires them in order and at the end
 * publishes both services' addresses in the configuration.
 */
#include "tests/peer/DemoGames.h"

#include "tests/peer/ConfigurationService.h"
#include "tests/peer/games/DraughtsRules.h"
#include "tests/peer/games/FallerRules.h"
#include "tests/peer/games/GameGraphicsService.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/games/GameSessionsService.h"
#include "tests/peer/games/PokerRules.h"
#include "tests/peer/games/ShipsRules.h"
#include "tests/peer/games/TTTGameRules.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QFile>
#include <QJsonObject>

namespace peer {

namespace {

// Gives empty bytes when the build sets no archive directory or the file can't be opened.
QByteArray drawnArchive(const QString& name)
{
#ifdef QX_GAME_ARCHIVES_DIR
    QFile file(QStringLiteral(QX_GAME_ARCHIVES_DIR) + u'/' + name);
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
#endif
    return {};
}

} // namespace

// The sessions service is built on *server_, so server_ must stay declared before sessions_;
// members are also destroyed in reverse, the sessions first.
DemoGames::DemoGames(const TestCertificateAuthority& authority, WebServiceFixture& web, ConfigurationService& configuration,
                     const QString& token, std::int32_t own, const std::vector<std::int32_t>& players)
    : server_(std::make_unique<GameServer>(authority)),
      sessions_(std::make_unique<GameSessionsService>(web, *server_, QStringLiteral("/games")))
{
    sessions_->addAccount(own, token);
    for (const std::int32_t player : players)
        server_->addBot(player);
    // Rules are plugged in by game number; 12 and 13 share one class and differ only in the
    // variant.
    server_->setRules(12, std::make_shared<DraughtsRules>(DraughtsRules::Variant::English));
    server_->setRules(13, std::make_shared<DraughtsRules>(DraughtsRules::Variant::Brazilian));
    server_->setRules(10, std::make_shared<PokerRules>());
    server_->setRules(11, std::make_shared<ShipsRules>());
    server_->setRules(15, std::make_shared<TTTGameRules>());
    server_->setRules(14, std::make_shared<FallerRules>());
    graphics_ = std::make_unique<GameGraphicsService>(web, QStringLiteral("/games"));
    const QByteArray normal = drawnArchive(QStringLiteral("GameCenter.zip"));
    const QByteArray hd = drawnArchive(QStringLiteral("GameCenter-hd.zip"));
    // Set as a pair: if either archive is empty, neither is used.
    if (!normal.isEmpty() && !hd.isEmpty())
        graphics_->setArchives(normal, hd);
    // Comes last because the entry reads its address from sessions_ and its template from
    // graphics_, which must both exist.
    configuration.setAPIEntry(QStringLiteral("p2p-games"),
                              QJsonObject{{QStringLiteral("url"), sessions_->baseURL().toString()},
                                          {QStringLiteral("res"), graphics_->resTemplate()}});
}

// Defined here, where the services' headers are included; unique_ptr can't delete types the header
// only declares.
DemoGames::~DemoGames() = default;

} // namespace peer
