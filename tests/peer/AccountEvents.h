#pragma once

#include <QString>

namespace peer {

class IMSession;

// Session packets the IM server sends about the account: the token for web requests (140) and
// one account setting (155), such as "state" or "aol_enabled".
void sendAccessToken(IMSession& session, const QString& token);
void sendAccountSetting(IMSession& session, const QString& key, const QString& value);

} // namespace peer
