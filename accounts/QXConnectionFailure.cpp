/*
 * Decides why a connection attempt failed and words it for the user. The text function asks the
 * cause function for a single cause and maps it to a localized sentence. The cause function runs
 * its checks in a fixed order and returns at the first match, so a refused address hides a missing
 * network, and both hide a certificate error.
 */
#include "accounts/QXConnectionFailure.h"

#include "accounts/QXConfiguratorManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/StringTable.h"
#include "platform/net/SocketError.h"
#include "platform/net/URLError.h"
#include "protocol/QXClient.h"
#include "protocol/QXNetwork.h"

namespace {

// The two layers report a refusal differently: a URL error by its code, a socket error by a flag
// in its user info. Errors of other domains count as no refusal.
bool isCertificateRefusal(const fnd::Error& error)
{
    if (error.domain == net::URLErrorDomain)
        return error.code == net::URLErrorServerCertificateUntrusted;
    if (error.domain == net::SocketErrorDomain)
        return error.userInfo.value(net::SocketErrorCertificateRefusedKey).toBool();
    return false;
}

} // namespace

QXConnectionFailureCause QXConnectionFailureCauseOf(const QXClient& client, const QXConfiguratorManager* configuration)
{
    if (QXConfiguratorManager::refusedConfigurationServiceBase().refusal != QXConfiguratorManager::BaseRefusal::None)
        return QXConnectionFailureCause::RefusedAddress;
    if (!client.isNetworkReachable())
        return QXConnectionFailureCause::NoNetwork;
    const auto& network = client.qxNetwork();
    // Without a network object the error is an empty optional, which leaves the certificate check
    // below to the configuration service alone.
    const auto& error = network ? network->lastConnectionError() : std::optional<fnd::Error>();
    // The configuration service's refusal is a cause only while the configuration it left in
    // use has not carried a login: after one, an attempt fails for reasons of its own.
    const bool configurationRefused
        = configuration && configuration->serverCertificateError() && !client.hasEverLoggedIn();
    if ((error && isCertificateRefusal(*error)) || configurationRefused)
        return QXConnectionFailureCause::UntrustedCertificate;
    return QXConnectionFailureCause::ServerUnreachable;
}

QString QXConnectionFailureText(const QXClient& client, const QXConfiguratorManager* configuration)
{
    switch (QXConnectionFailureCauseOf(client, configuration)) {
    case QXConnectionFailureCause::RefusedAddress:
        return QXConfiguratorManager::refusedConfigurationServiceBaseMessage(false);
    case QXConnectionFailureCause::NoNetwork:
        return fnd::localizedString(QStringLiteral("Nie można się zalogować, gdyż nie ma połączenia internetowego."));
    case QXConnectionFailureCause::UntrustedCertificate:
        return fnd::localizedString(
            QStringLiteral("Nie można się zalogować: certyfikat serwera nie jest zaufany, więc połączenie nie zostało nawiązane."));
    case QXConnectionFailureCause::ServerUnreachable:
        // Leaves the switch because this cause has two texts, picked below by whether the client
        // is still retrying.
        break;
    }
    if (client.isRetrying())
        return fnd::localizedString(QStringLiteral(
            "Nie można połączyć się z serwerem. Komunikator ponawia próby i połączy się sam, gdy serwer znów będzie dostępny."));
    return fnd::localizedString(QStringLiteral("Nie można się zalogować, gdyż serwer jest nieosiągalny."));
}
