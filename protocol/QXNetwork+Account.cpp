// The access token for the web services and the account's server-side settings. Neither is
// acknowledged. The token is a credential: handed on at once, never kept or logged here.
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"
#include "protocol/wire/WireCodec.h"

#include <utility>
#include <vector>

void QXNetwork::QX_parseAccessTokenNotificationDataLength(QByteArrayView data)
{
    const auto message = wire::parse<SrvAccessToken>(data);
    if (!message) {
        qCWarning(lcQXNet) << "Undecodable access token notice dropped," << data.size() << "bytes";
        return;
    }
    const QString token = QString::fromStdString(message->accesstoken());
    notify([&](QXNetworkDelegate& d) { d.networkDidReceiveAccessToken(*this, token); });
}

// A notice in which any setting lacks its key or value does not decode: none of its settings
// is told, not even the complete ones.
void QXNetwork::QX_parseAccountSettingsDataLength(QByteArrayView data)
{
    const auto message = wire::parse<SrvAccountSettings>(data);
    if (!message) {
        qCWarning(lcQXNet) << "Undecodable account settings dropped," << data.size() << "bytes";
        return;
    }
    std::vector<std::pair<QString, QString>> settings; // key, value
    settings.reserve(static_cast<std::size_t>(message->settings_size()));
    for (const AccountSetting& setting : message->settings())
        settings.emplace_back(QString::fromStdString(setting.key()), QString::fromStdString(setting.value()));
    for (const auto& setting : settings)
        notify([&](QXNetworkDelegate& d) { d.networkDidReceiveAccountSettingForKey(*this, setting.second, setting.first); });
}
