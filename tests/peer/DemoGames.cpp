#include "tests/peer/DemoGames.h"

#include "tests/peer/ConfigurationService.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/games/GameSessionsService.h"
#include "tests/peer/web/WebServiceFixture.h"

namespace peer {

DemoGames::DemoGames(const TestCertificateAuthority& authority, WebServiceFixture& web, ConfigurationService& configuration,
                     const QString& token, std::int32_t own, const std::vector<std::int32_t>& contacts)
    : server_(std::make_unique<GameServer>(authority)),
      sessions_(std::make_unique<GameSessionsService>(web, *server_, QStringLiteral("/games")))
{
    sessions_->addAccount(own, token);
    for (const std::int32_t contact : contacts)
        server_->addBot(contact);
    configuration.setAPIURL(QStringLiteral("p2p-games"), sessions_->baseURL().toString());
}

DemoGames::~DemoGames() = default;

} // namespace peer
