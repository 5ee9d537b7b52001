/*
 * Carries a game from session request to room and routes the server's replies.
 * autorizationToGameServer posts the ids; its answer fills the host, port, room and token that
 * loginToServer uses, both for the first connection and for each reconnection. Joining the room
 * stores roomID_, which the game messages carry, so nothing game-specific is sent before that.
 * Replies reach handleExtensionResponse, whose base form applies the shared rules and calls the
 * layer through a weak pointer. Events from a client other than client_ are mostly dropped, and
 * mineDisconnect_ tells a wanted disconnection from a lost link.
 */
#include "games/core/GameNetworkManager.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "Framework/QXFramework/QXURLConnection/QXURLConnection.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "games/core/GameManager.h"
#include "games/core/GameNetworkWords.h"
#include "games/core/GameSessionAnswer.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/GameServerClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <utility>

namespace W = GameNetworkWords;

namespace {

// Escapes only; the surrounding quotes belong to the message formats below.
QString quoted(const QString& text)
{
    return W::jsonStringContent(text);
}

// The integer value of a code given as text ("54") or as a number.
int integerValue(const QJsonValue& value)
{
    // Both "54" and 54 give 54; a missing member or one of another type gives 0, which matches no
    // code tested here.
    if (value.isString())
        return GameManager::leadingIntValue(value.toString());
    return value.toInt(0);
}

} // namespace

// Starts nothing: weak_from_this yields an empty pointer until a shared_ptr owns the object, so
// the first request waits for the init call.
GameNetworkManager::GameNetworkManager() = default;

GameNetworkManager::~GameNetworkManager()
{
    if (pingTimer_)
        pingTimer_->invalidate();
    if (client_) {
        // Detached before disconnecting, so that closing the link reports nothing to an object
        // being destroyed.
        client_->setDelegate({});
        client_->disconnect();
    }
    if (qxUrlConnection_)
        qxUrlConnection_->cancel();
    // Takes the sign-out callback out of the context's list, where it would otherwise outlive this
    // object.
    leaveAccountSession();
    if (alertError_)
        alertError_->setDelegate({});
}

void GameNetworkManager::initWithContextAndDelegateAppIDOppID(const std::shared_ptr<QXContextMutable>& context,
                                                              std::weak_ptr<GameNetworkDelegate> delegate,
                                                              const QString& appID, const QString& oppID)
{
    appID_ = appID;
    opponentId_ = oppID;
    gameStarted_ = false;
    context_ = context;
    // "12" selects ZendalDraughtsZ and ZendalDraughts. Any other id than 10 to 15 leaves the
    // delegate, zone and extension untouched, yet the session request below still goes out.
    if (const W::Zone* zone = W::zoneForGameId(GameManager::leadingIntValue(appID))) {
        delegate_ = std::move(delegate);
        zone_ = QString::fromLatin1(zone->zone);
        extension_ = QString::fromLatin1(zone->extension);
    }
    mineDisconnect_ = false;
    // Reset here and nowhere else, so a retry from the authorization alert goes on with the
    // failures already counted.
    connectionCountFail_ = 0;
    autorizationToGameServer();
}

// ---- The session --------------------------------------------------------------------------

void GameNetworkManager::autorizationToGameServer()
{
    // Without a context or configurator the base is empty, and the request is still sent, with a
    // URL that has only the path.
    const auto configurator = context_ ? context_->configurator() : nullptr;
    const QString base = configurator ? configurator->gamesServer() : QString();
    const QUrl url(base + W::kSessionsPath);
    // The ids are numbers; escaping keeps anything else from adding form fields.
    const QString body = QStringLiteral("opponentId=%1&appId=%2")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(opponentId_)),
                                  QString::fromLatin1(QUrl::toPercentEncoding(appID_)));
    net::HttpRequest request = qxPostRequestWithURLBody(url, body.toUtf8());
    request.setValueForHTTPHeaderField(
        QStringLiteral("IMToken %1").arg(context_ ? context_->profileAccessToken() : QString()),
        QStringLiteral("Authorization"));
    // One session request at a time: the earlier one is cancelled before its pointer is replaced.
    if (qxUrlConnection_)
        qxUrlConnection_->cancel();
    qxUrlConnection_ = std::make_shared<QXURLConnection>(weak_from_this());
    // A second owner for the length of this call, so the connection survives the send even if a
    // callback clears the member meanwhile.
    const auto connection = qxUrlConnection_;
    // Drops the key of an earlier request first; sessionRequestKey_ can hold only one, and
    // overwriting it would leave the old callback registered.
    leaveAccountSession();
    // Asked with the account's token: a sign-out before the answer leaves the game as the player
    // leaving would, so the answer logs in nowhere and alerts no one.
    if (context_)
        sessionRequestKey_ = context_->sessionRequests().add([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                // Zeroed first, so that disconnectFromGame, which calls leaveAccountSession, does
                // not remove the entry that is running.
                self->sessionRequestKey_ = 0;
                self->disconnectFromGame();
            }
        });
    connection->sendAsyncRequestAndTag(request, kSessionRequestTag);
}

// A key of 0 means nothing is registered. The exchange clears the key before the removal, so
// repeated calls, as from disconnectFromGame and then the destructor, do nothing the second time.
void GameNetworkManager::leaveAccountSession()
{
    if (const auto key = std::exchange(sessionRequestKey_, 0); key && context_)
        context_->sessionRequests().remove(key);
}

void GameNetworkManager::endSessionRequest(const QXURLConnection& connection)
{
    // Only the current connection is released; a late callback from a replaced one must not drop
    // the new request or its sign-out key.
    if (&connection == qxUrlConnection_.get()) {
        leaveAccountSession();
        // Released after the callback that is running in it has returned.
        fnd::dispatchMain([released = std::move(qxUrlConnection_)] {});
        qxUrlConnection_.reset();
    }
    receivedData_.clear();
}

void GameNetworkManager::qxConnectionWithTagDidReceiveResponseCodeAndData(QXURLConnection& connection, qint32,
                                                                          qint32 responseCode, const QByteArray& data)
{
    // Holds the object until the callback ends, since what it calls may release the last other
    // owner. The other callbacks that take self do the same.
    const auto self = shared_from_this();
    endSessionRequest(connection);
    // The body alone decides the outcome; the status code is only logged. A refused authorization
    // offers a retry, anything else without a session ends in the error alert.
    const GameSessionAnswer answer = GameSessionAnswer::fromData(data);
    if (answer.kind == GameSessionAnswer::Kind::AuthorizationFailed) {
        showAuthorizationAlert();
        return;
    }
    if (answer.kind != GameSessionAnswer::Kind::Session) {
        qCWarning(lcQX) << "games: the session answer (status" << responseCode << ") names no game server";
        showErrorAlert();
        return;
    }
    serverAdd_ = answer.host;
    serverPort_ = answer.port;
    rawRoomID_ = answer.roomName;
    sessionT_ = answer.token;
    loginToServer();
}

void GameNetworkManager::qxConnectionWithTagDidFailWithError(QXURLConnection& connection, qint32,
                                                             const std::optional<fnd::Error>&)
{
    const auto self = shared_from_this();
    endSessionRequest(connection);
    showErrorAlert();
}

void GameNetworkManager::qxConnectionDidConnectionFailedWithTag(QXURLConnection& connection, qint32)
{
    const auto self = shared_from_this();
    endSessionRequest(connection);
    showErrorAlert();
}

void GameNetworkManager::loginToServer()
{
    // On a reconnection the old client is silenced before it is closed; otherwise its closing
    // could be reported here as a lost link.
    if (client_) {
        client_->setDelegate({});
        client_->disconnect();
    }
    client_ = std::make_shared<net::GameServerClient>(weak_from_this());
    // The port arrives as text: "9933" becomes 9933, and text without leading digits becomes 0.
    client_->connectToHostPort(serverAdd_, quint16(GameManager::leadingIntValue(serverPort_)));
    // The session's room name serves as the user name and its token as the password.
    client_->loginToZoneWithUserNameAndPassword(zone_, rawRoomID_, sessionT_);
}

// ---- Messages -----------------------------------------------------------------------------

void GameNetworkManager::sendJSONText(const QString& text)
{
    // Goes on even when there is no client; applySharedReplyRules turns it off at the next reply.
    GameManager::sharedGameManager()->indicatiorBusyON();
    if (client_)
        client_->sendJSONText(text);
}

// Leaves the busy indicator alone, so the keep-alive does not show the player a wait every 28 s.
void GameNetworkManager::sendPlainText(const QString& text)
{
    if (client_)
        client_->sendPlainText(text);
}

void GameNetworkManager::sendLg()
{
    // All values go into a single arg call, which fills the places in one pass; a "%1" inside a
    // value is therefore not replaced in turn. The room is sent here as text, "7", while the
    // dialog and surrender messages send it as a bare number.
    sendJSONText(QStringLiteral("{\"b\":{\"c\":\"%1\",\"p\":{\"agent\":\"%2\"},\"x\":\"%3\",\"r\":\"%4\"},\"t\":\"xt\"}")
                     .arg(W::kLogin, quoted(qxUserAgent()), quoted(extension_), QString::number(roomID_)));
}

// dataMembers goes in unescaped because it is JSON already, so the caller must escape any text
// within it. For a draw accepted with YES the data object becomes {"resp":"YES"}, with type DRAW
// and action FIN.
void GameNetworkManager::makeMoveWithActionWithData(const QString& type, const QString& action,
                                                    const QString& dataMembers)
{
    sendJSONText(QStringLiteral("{\"t\":\"xt\", \"b\":{\"c\":\"%1\",\"r\":%2,\"x\":\"%3\",\"p\":{\"tp\":\"%4\",\"action\":\"%5\",\"data\":{%6}}}}")
                     .arg(W::kDialog, QString::number(roomID_), quoted(extension_), quoted(type), quoted(action),
                          dataMembers));
}

void GameNetworkManager::makeFinalMoveForDrawYES()
{
    makeMoveWithActionWithData(W::kDraw, W::kFinal, QStringLiteral("\"resp\":\"%1\"").arg(W::kYes));
}

void GameNetworkManager::makeFinalMoveForDrawNO()
{
    makeMoveWithActionWithData(W::kDraw, W::kFinal, QStringLiteral("\"resp\":\"%1\"").arg(W::kNo));
}

void GameNetworkManager::makeFinalMoveForDrawCANCEL()
{
    makeMoveWithActionWithData(W::kDraw, W::kFinal, QStringLiteral("\"resp\":\"%1\"").arg(W::kCancel));
}

void GameNetworkManager::makeSurrender()
{
    sendJSONText(QStringLiteral("{\"t\":\"xt\",\"b\":{\"c\":\"sur\",\"p\":{},\"r\":%1,\"x\":\"%2\"}}")
                     .arg(QString::number(roomID_), quoted(extension_)));
}

// The move is escaped as one JSON string, so a move that is itself JSON arrives as text and not as
// an object.
void GameNetworkManager::makeMove(const QString& move)
{
    sendJSONText(QStringLiteral("{\"b\":{\"p\":{\"m\":\"MOVE\",\"data\":\"%1\"},\"c\":\"mv\",\"x\":\"%2\",\"r\":\"%3\"},\"t\":\"xt\"}")
                     .arg(quoted(move), quoted(extension_), QString::number(roomID_)));
}

// Neither the room nor the extension is added, and nothing is escaped; the caller supplies a
// complete, valid message.
void GameNetworkManager::makeClearMove(const QString& json)
{
    sendJSONText(json);
}

// ---- Link control ---------------------------------------------------------------------------

bool GameNetworkManager::gameStartPingTimer()
{
    // pingStopped_ is never cleared, so a link closed by disconnectFromGame cannot start pinging
    // again on this object. An invalidated timer alone does not prevent a new one.
    if (pingStopped_ || (pingTimer_ && pingTimer_->isValid()))
        return false;
    pingTimer_ = fnd::Timer::scheduled(fnd::seconds(kPingInterval), true, shared_from_this(),
                                       &GameNetworkManager::pingTimerFired);
    return true;
}

void GameNetworkManager::pingTimerFired(fnd::Timer&)
{
    // The timer can be started before the room is joined, when roomID_ is still 0.
    if (!room_)
        return;
    // For ZendalPoker in room 7 this gives "%xt%ZendalPoker%ping%7%".
    sendPlainText(QStringLiteral("%xt%%1%ping%%2%").arg(extension_, QString::number(roomID_)));
}

void GameNetworkManager::disconnectFromGame()
{
    pingStopped_ = true;
    if (pingTimer_)
        pingTimer_->invalidate();
    // Must be set before the client disconnects: gameServerClientDidLoseConnection reads it to
    // avoid sending the player back a second time.
    mineDisconnect_ = true;
    // Left while the session was on its way: its answer would still log in to the game server
    // (or, failing, show the error alert over whatever screen came next).
    if (qxUrlConnection_) {
        qxUrlConnection_->cancel();
        qxUrlConnection_.reset();
    }
    leaveAccountSession();
    if (client_)
        client_->disconnect();
}

// ---- Replies --------------------------------------------------------------------------------

void GameNetworkManager::makeIndicatorOFF()
{
    GameManager::sharedGameManager()->indicatiorBusyOFF();
}

bool GameNetworkManager::checkIfDialIsSystem(const QJsonObject& dial)
{
    // Both fields must match; any other dialog is left to the caller's rules.
    if (dial.value(W::kDialogType).toString() != W::kSystem || dial.value(W::kDialogAction).toString() != W::kInfo)
        return false;
    systemAlert(dial.value(W::kData).toObject().value(W::kDialogMessage).toString());
    return true;
}

void GameNetworkManager::systemAlert(const QString& text)
{
    auto* alert = new ui::AlertView(QString(), text, weak_from_this(), kOKButton, {});
    alert->show();
}

// Null both when the layer is gone and when it does not adopt the protocol, so callers need a
// single test.
std::shared_ptr<GameNetworkDelegate> GameNetworkManager::gameDelegate() const
{
    auto delegate = delegate_.lock();
    if (delegate && adoptsGameProtocol(*delegate))
        return delegate;
    return nullptr;
}

// Logins are recognised by the command at the top of the reply, the rest by the command inside its
// "o" object. Missing members read as empty text, match nothing and return false. A recognised
// reply returns true even when no layer is there to receive it, so a subclass does not handle it
// again.
bool GameNetworkManager::applySharedReplyRules(const QJsonObject& data)
{
    makeIndicatorOFF();
    const QString topCommand = data.value(W::kReplyCommand).toString();
    const QJsonObject reply = data.value(W::kReplyObject).toObject();
    const QString command = reply.value(W::kReplyCommand).toString();
    const auto delegate = gameDelegate();
    if (topCommand == W::kLoginOk) {
        if (delegate)
            delegate->loginSucceded(data.value(W::kUserName).toString());
        return true;
    }
    if (topCommand == W::kLoginRefused) {
        // Only code 54, as text or number, leaves the game; other refusals are consumed without
        // action.
        if (delegate && integerValue(data.value(W::kErrorCode)) == W::kLeaveGameErrorCode)
            delegate->goBackToIM();
        return true;
    }
    if (command == W::kGameState) {
        sendLg();
        return true;
    }
    if (command == W::kDialog) {
        // Tested before the buttons and the response, so a system message never reaches the layer
        // as a question.
        if (checkIfDialIsSystem(reply))
            return true;
        const QJsonObject dialogData = reply.value(W::kData).toObject();
        if (dialogData.contains(W::kDialogButtons)) {
            // A set: repeated button names collapse and their order is not kept.
            QSet<QString> buttons;
            for (const QJsonValue& button : dialogData.value(W::kDialogButtons).toArray())
                buttons.insert(button.toString());
            if (delegate)
                delegate->showDialogPopUp(buttons);
            return true;
        }
        const QString response = dialogData.value(W::kDialogResponse).toString();
        // An unknown or absent response is not passed on, yet the dialog still counts as handled.
        if (delegate && (response == W::kCancel || response == W::kYes || response == W::kNo))
            delegate->reactOnPopUp(response);
        return true;
    }
    return command == W::kDialogReceived;
}

// ---- Events of the game server --------------------------------------------------------------

void GameNetworkManager::gameServerClientDidConnect(net::GameServerClient& client, bool success)
{
    if (&client != client_.get() || success)
        return; // the zone login is already on its way
    // With three further attempts, failures one to three raise the count to 1, 2 and 3 and
    // reconnect; the fourth finds 3 < 3 false and shows the alert.
    if (connectionCountFail_ < kFurtherConnectionAttempts) {
        ++connectionCountFail_;
        loginToServer();
        return;
    }
    // Out of attempts: the player is told and leaves with the alert's button.
    showErrorAlert();
}

void GameNetworkManager::gameServerClientDidLogin(net::GameServerClient&, bool success, const QString& error)
{
    // Neither outcome moves the session on; joining the room does that.
    if (!success)
        qCInfo(lcQX) << "games: zone login refused:" << error;
}

void GameNetworkManager::gameServerClientDidJoinRoom(net::GameServerClient& client, const net::GameServerRoom& room)
{
    if (&client != client_.get())
        return;
    // Stored before sendLg, whose message carries roomID_, and before the timer, whose pings need
    // room_. On a later join a timer still running is kept.
    room_ = room;
    roomID_ = room.id;
    sendLg();
    gameStartPingTimer();
}

void GameNetworkManager::gameServerClientDidLoseConnection(net::GameServerClient& client)
{
    if (&client != client_.get() || mineDisconnect_)
        return;
    goBackToIM();
}

void GameNetworkManager::gameServerClientDidLogout(net::GameServerClient& client, bool success)
{
    if (&client == client_.get())
        handleLogout(success);
}

void GameNetworkManager::gameServerClientDidReceiveExtensionResponse(net::GameServerClient& client,
                                                                     const QJsonObject& data)
{
    if (&client == client_.get())
        handleExtensionResponse(data);
}

// ---- Alerts ---------------------------------------------------------------------------------

void GameNetworkManager::showErrorAlert()
{
    auto* alert = new ui::AlertView(QString(), kErrorAlertText, weak_from_this(), kOKButton, {});
    // The tag is what makes the alert's button lead back through goBackToIM.
    alert->setTag(kErrorAlertTag);
    alert->show();
}

void GameNetworkManager::showAuthorizationAlert()
{
    // Recognised by pointer instead of by tag, because its two buttons lead to different ends.
    alertError_ = new ui::AlertView(QString(), kAuthorizationAlertText, weak_from_this(), kRetryButton, {kLeaveButton});
    alertError_->show();
}

void GameNetworkManager::showLogOutAlertAndDisconnect()
{
    const auto self = shared_from_this();
    auto* alert = new ui::AlertView(QString(), kLogOutText, weak_from_this(), kOKButton, {});
    // This tag equals kErrorAlertTag, so pressing OK takes the same branch in
    // alertViewClickedButtonAtIndex and leaves the game.
    alert->setTag(kLogOutAlertTag);
    logOutMessage_ = alert;
    alert->show();
    disconnectFromGame();
}

void GameNetworkManager::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    const auto self = shared_from_this();
    if (alert && alert->tag() == kErrorAlertTag) {
        goBackToIM();
        return;
    }
    if (alert && alert == alertError_.data()) {
        // Cleared before the retry, whose failure may store a new alert here.
        alertError_.clear();
        if (index == alert->cancelButtonIndex())
            autorizationToGameServer();
        else
            goBackToIM();
    }
}

void GameNetworkManager::goBackToIM()
{
    // Uses delegate_ directly and not gameDelegate, so a layer that does not adopt the game's
    // protocol can still be left.
    if (const auto delegate = delegate_.lock())
        delegate->goBackToIM();
}
