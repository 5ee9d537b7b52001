/*
 * Exchanges three account settings with a server: a read fetches them, a write sends them when
 * their hash differs from the last agreed one, and an answer is stored in the user defaults.
 * Requests under way sit in connections_, where the callbacks look them up by address and remove
 * them. The agreed hash starts a session as unknown and blocks writes until a read has been
 * answered. preferencesBeingRead_ blocks writes while values are being stored, and signing out
 * drops the reads but lets the writes finish.
 */
#include "accounts/QXPreferences.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "Framework/QXFramework/QXURLConnection/QXURLConnection.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

const QString kAccountSettingReadStatus = QStringLiteral("im_read_status");
const QString kAccountSettingTextMessage = QStringLiteral("im_text_message");
const QString kAccountSettingArchive = QStringLiteral("aol_enabled");
const QString kAccountSettingOthers = QStringLiteral("others");

// "OFF" is off; "ON", a missing or a null value is on.
bool accountSettingIsOn(const QVariantMap& setting)
{
    // The comparison is exact, so "off" in lower case counts as on.
    return setting.value(QStringLiteral("value")).toString() != QLatin1String("OFF");
}

QString accountSettingText(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

} // namespace

QUrl QXPreferences::accountSettingsURL(const QString& base, const QString& qxNumber)
{
    // The empty URL has no scheme, so sendAccountSettingsRequest logs it and sends nothing.
    if (base.isEmpty())
        return QUrl();
    QString text = base;
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // A base ending in "//" and the number 42 give the base without its slashes, then
    // "/settings/user,42/slot,mobile-settings". The number is escaped so that its characters
    // cannot alter the path. arg works on the literal alone, so an escape such as %20 in the base
    // is not taken for a place marker.
    return QUrl(text + QStringLiteral("/settings/user,%1/slot,mobile-settings").arg(qxStringByAddingPercentEscapes(qxNumber)),
                QUrl::StrictMode);
}

QByteArray QXPreferences::accountSettingsBody() const
{
    // The first two fields hold restrictions while the server is told what is allowed, hence the
    // negation. With friends-only on, unknown senders not disabled and archiving on, the body is
    // im_read_status=OFF&im_text_message=ON&aol_enabled=ON.
    return QStringLiteral("im_read_status=%1&im_text_message=%2&aol_enabled=%3")
        .arg(accountSettingText(!statusForFriendsOnly_), accountSettingText(!messagesFromUnknownDisabled_),
             accountSettingText(archiveMessages_))
        .toUtf8();
}

void QXPreferences::readSettingsForUserFromServerInContext(const QString& qxNumber,
                                                           const std::shared_ptr<QXContextMutable>& context)
{
    if (!context)
        return;
    const auto configurator = context->configurator();
    const QUrl url = accountSettingsURL(configurator ? configurator->accountSettings() : QString(), qxNumber);
    sendAccountSettingsRequest(qxJSONGetRequestWithURL(url), context->profileAccessToken());
}

void QXPreferences::writeSettingsForUserToServerInContext(const QString& qxNumber,
                                                          const std::shared_ptr<QXContextMutable>& context)
{
    // Values just taken from an answer must not be sent back, and with an unknown hash there is no
    // agreed state to compare with: sending then could overwrite the account's settings with local
    // ones.
    if (!context || preferencesBeingRead_ || agreedRemoteSettingsHash_ == kRemoteSettingsHashUnknown)
        return;
    const quint32 hash = remoteSettingsHash();
    // Settings with the same hash as those last read or sent need no request.
    if (hash == agreedRemoteSettingsHash_)
        return;
    const auto configurator = context->configurator();
    const QUrl url = accountSettingsURL(configurator ? configurator->accountSettings() : QString(), qxNumber);
    sendAccountSettingsRequest(qxJSONPutRequestWithURLBody(url, accountSettingsBody()), context->profileAccessToken());
    agreedRemoteSettingsHash_ = hash;
}

void QXPreferences::sendAccountSettingsRequest(const net::HttpRequest& request, const QString& token)
{
    // The request carries the profile's token: it goes to a TLS address only.
    if (request.URL().scheme() != QLatin1String("https")) {
        qCWarning(lcQX) << "No account-settings address over https is configured";
        return;
    }
    // The token is added to a copy, after the scheme test, so the caller's request stays without
    // it.
    net::HttpRequest authorized = request;
    authorized.setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(token), QStringLiteral("Authorization"));
    // The connection gets only a weak pointer, so a request under way does not keep the
    // preferences alive.
    auto connection = std::make_shared<QXURLConnection>(weak_from_this());
    // Listed before sending, so that the callback can find it. The flag from hasServerEffects is
    // what later lets resetSettingsForUser tell a write from a read.
    connections_.push_back({connection, request.hasServerEffects(), false});
    connection->sendAsyncRequestAndTag(authorized, kSettingsConnectionTag);
}

bool QXPreferences::finishConnection(const QXURLConnection& connection)
{
    // Dropped after the callback has returned: the connection is still reporting.
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [&connection](const auto& held) { return held.connection.get() == &connection; });
    // A connection no longer listed was dropped earlier; true tells the caller to ignore its
    // answer.
    if (found == connections_.end())
        return true;
    // Read before the erase, which invalidates the iterator.
    const bool ended = found->ofEndedSession;
    // The queued block holds a reference of its own, so erasing the entry does not destroy the
    // connection inside its own callback.
    fnd::dispatchMain([held = found->connection] {});
    connections_.erase(found);
    return ended;
}

std::optional<QVariantList> QXPreferences::accountSettingsFromAnswer(QByteArrayView data)
{
    // Stateless decoding also reports a sequence cut off at the end of the data as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    // Asked only after the conversion to QString above, since decode does its work during that
    // conversion.
    if (decoder.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // Expects {"result": {"settings": [...]}}. A missing or mistyped level turns into an empty
    // object or undefined value and ends in nullopt, whereas an empty array is a valid answer with
    // nothing to store.
    const QJsonValue settings = document.object().value(QStringLiteral("result")).toObject().value(QStringLiteral("settings"));
    if (!settings.isArray())
        return std::nullopt;
    return settings.toArray().toVariantList();
}

void QXPreferences::qxConnectionWithTagDidReceiveResponseCodeAndData(QXURLConnection& connection, qint32 /*tag*/,
                                                                     qint32 responseCode, const QByteArray& data)
{
    if (finishConnection(connection))
        return;
    preferencesBeingRead_ = true;
    // Answers to reads and writes both come through here; any other response code or an unreadable
    // body leaves settings and hash as they were.
    const auto settings = responseCode == 200 ? accountSettingsFromAnswer(data) : std::nullopt;
    if (settings) {
        bool changed = false;
        // readSetting stands first in the "or" so that it runs for every entry, even after one has
        // already changed something.
        for (const QVariant& setting : *settings)
            changed = readSetting(setting.toMap()) || changed;
        if (changed)
            userDefaults_->synchronize();
        // Replaces the unknown mark after the first answer, which is what lets later changes be
        // written.
        agreedRemoteSettingsHash_ = remoteSettingsHash();
        fnd::NotificationCenter::defaultCenter().post(kQXNotificationPreferencesReadFromServer, this);
    }
    preferencesBeingRead_ = false;
}

void QXPreferences::qxConnectionWithTagDidFailWithError(QXURLConnection& connection, qint32 /*tag*/,
                                                        const std::optional<fnd::Error>& /*error*/)
{
    // Only the entry is removed; the settings and the agreed hash stay as they are.
    finishConnection(connection);
}

bool QXPreferences::storeServerValue(const QVariant& value, bool currentField, bool storedMeansField,
                                     const QString& key)
{
    const bool on = value.toBool();
    // The field a stored value stands for: the stored value itself, or its opposite.
    const bool fieldAfter = storedMeansField ? on : !on;
    // Compared in terms of the field but stored as the server's value. With friends-only true and
    // the server sending ON, storedMeansField is false, so the field would become false; that
    // differs, and true is stored under the key.
    if (fieldAfter == currentField)
        return false;
    userDefaults_->setBoolForKey(on, key);
    return true;
}

bool QXPreferences::readSetting(const QVariantMap& setting)
{
    const QString name = setting.value(QStringLiteral("name")).toString();
    const bool on = accountSettingIsOn(setting);
    if (name == kAccountSettingReadStatus)
        return storeServerValue(on, statusForFriendsOnly_, false, kQXFriendsOnlyKey);
    if (name == kAccountSettingTextMessage)
        return storeServerValue(on, messagesFromUnknownDisabled_, false, kQXMessagesFromUnknownKey);
    if (name == kAccountSettingArchive)
        return storeServerValue(on, archiveMessages_, true, kQXArchiveMessagesKey);
    if (name == kAccountSettingOthers) {
        // The group's items have the same form as top-level settings, so the same method reads
        // them.
        for (const QVariant& item : setting.value(QStringLiteral("items")).toList())
            readSetting(item.toMap());
    }
    return false;
}

void QXPreferences::resetSettingsForUser()
{
    // The signed-out account's reads still under way are dropped, and no answer of its writes is
    // taken in: a late answer would bring its settings back. The writes themselves go on, so that
    // a change made just before the sign-out is there at the next sign-in.
    std::erase_if(connections_, [](const SettingsRequest& request) {
        if (request.write)
            return false;
        // Cancelled before its entry goes, so that the request does not run on unlisted.
        request.connection->cancel();
        return true;
    });
    // finishConnection returns this mark, and the response callback then leaves the answer unread.
    for (SettingsRequest& write : connections_)
        write.ofEndedSession = true;
    // Keeps the reset values from being written to the server while they are stored.
    preferencesBeingRead_ = true;
    userDefaults_->setBoolForKey(false, kQXMessagesFromUnknownKey);
    userDefaults_->setBoolForKey(false, kQXFriendsOnlyKey);
    preferencesBeingRead_ = false;
    userDefaults_->synchronize();
    // Blocks writes until the next read is answered, so the reset values do not replace the
    // settings of the next account to sign in.
    agreedRemoteSettingsHash_ = kRemoteSettingsHashUnknown;
}
