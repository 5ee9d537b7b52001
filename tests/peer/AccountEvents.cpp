/*
 * Each call builds one protobuf message, with its strings converted to UTF-8, and sends it over
 * the session under the message's packet number; a settings packet carries exactly one key and
 * value.
 */
#include "tests/peer/AccountEvents.h"

#include "tests/peer/IMSession.h"

#include "protocol/qxprotocol.pb.h"

namespace peer {

void sendAccessToken(IMSession& session, const QString& token)
{
    SrvAccessToken message;
    message.set_accesstoken(token.toStdString());
    session.sendMessage(140, message);
}

void sendAccountSetting(IMSession& session, const QString& key, const QString& value)
{
    SrvAccountSettings message;
    AccountSetting* setting = message.add_settings();
    setting->set_key(key.toStdString());
    setting->set_value(value.toStdString());
    session.sendMessage(155, message);
}

} // namespace peer
