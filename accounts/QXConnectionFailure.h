#pragma once

#include <QString>

class QXClient;
class QXConfiguratorManager;

// Why the session could not connect, as the user is told: the server address the user named
// was refused, the device has no network, the server's certificate (of the configuration
// service, the balancer or the IM server) was not trusted, or the server could not be reached.
enum class QXConnectionFailureCause { RefusedAddress, NoNetwork, UntrustedCertificate, ServerUnreachable };

// The cause of the client's last failed attempt; `configuration` (may be null) tells whether
// the configuration service's certificate was refused, which counts until the client logs in.
QXConnectionFailureCause QXConnectionFailureCauseOf(const QXClient& client, const QXConfiguratorManager* configuration);

// The text that says the cause (localised); for an unreachable server also whether the client
// keeps trying by itself.
QString QXConnectionFailureText(const QXClient& client, const QXConfiguratorManager* configuration);
