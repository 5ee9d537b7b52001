#pragma once

#include "Framework/QXFramework/QXURLConnection/QXURLConnectionDelegate.h"
#include "accounts/QXSessionRequests.h"
#include "games/core/GameNetworkDelegate.h"
#include "platform/foundation/Timer.h"
#include "platform/net/GameServerClientDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QXContextMutable;
class QXURLConnection;

namespace net {
class GameServerClient;
}

// The base of every game's network class: one object per game played, made by the game's
// layer. It asks the game sessions web service for a session, connects to the game server of
// the answer (verified TLS) and logs in to the game's zone; once the server has put it in the
// game's room it sends "lg" and keeps the room alive every 28 s. It writes the messages all
// games share, applies the shared reply rules and handles the link's failures with alerts.
// Make it with std::make_shared and then call initWithContextAndDelegateAppIDOppID.
class GameNetworkManager : public net::GameServerClientDelegate,
                           public QXURLConnectionDelegate,
                           public ui::AlertViewDelegate,
                           public std::enable_shared_from_this<GameNetworkManager> {
public:
    static constexpr double kPingInterval = 28.0;
    static constexpr qint32 kSessionRequestTag = 0;
    static constexpr int kFurtherConnectionAttempts = 3;
    static constexpr int kErrorAlertTag = 10;
    inline static const QString kErrorAlertText = QStringLiteral("Wystąpił błąd w komunikacji. Spróbuj jeszcze raz!");
    inline static const QString kAuthorizationAlertText = QStringLiteral("Wystąpił błąd w autoryzacji komunikatora.");
    inline static const QString kRetryButton = QStringLiteral("Spróbuj jeszcze raz");
    inline static const QString kLeaveButton = QStringLiteral("Wyjdź");
    inline static const QString kOKButton = QStringLiteral("OK");
    // A refused log-out: the player is in a game on another messenger.
    static constexpr int kLogOutAlertTag = 10;
    inline static const QString kLogOutText = QStringLiteral("Grasz równolegle na innym komunikatorze.");

    GameNetworkManager();
    ~GameNetworkManager() override;
    GameNetworkManager(const GameNetworkManager&) = delete;
    GameNetworkManager& operator=(const GameNetworkManager&) = delete;

    // Stores the ids; for the games 10 to 15 also the delegate, zone and extension; then sends
    // the session request at once.
    void initWithContextAndDelegateAppIDOppID(const std::shared_ptr<QXContextMutable>& context,
                                              std::weak_ptr<GameNetworkDelegate> delegate, const QString& appID,
                                              const QString& oppID);

    // -- The session
    void autorizationToGameServer();
    // A new game-server client: connect to the session's host and port, log in to the zone.
    void loginToServer();

    // -- Shared messages (each through the JSON send, which turns the busy indicator on)
    void sendLg();
    // A dialog: type, action and the members of its data object as JSON text ("" for none).
    void makeMoveWithActionWithData(const QString& type, const QString& action, const QString& dataMembers);
    void makeFinalMoveForDrawYES();
    void makeFinalMoveForDrawNO();
    void makeFinalMoveForDrawCANCEL();
    void makeSurrender();
    void makeMove(const QString& move);
    // A message written whole by the game (poker), sent unchanged.
    void makeClearMove(const QString& json);

    // -- Link control
    // Schedules the keep-alive once; false when a valid timer already runs or the link was
    // disconnected.
    bool gameStartPingTimer();
    void disconnectFromGame();

    // -- For the subclasses' reply handlers
    void makeIndicatorOFF();
    // A "SYSTEM"/"INFO" dialog shows its text in the system alert: true.
    bool checkIfDialIsSystem(const QJsonObject& dial);
    void systemAlert(const QString& text);
    // The shared reply rules: the indicator off, then "gst", "logOK", "logKO", "dial" and
    // "dialOK". Returns true when the reply was one of these (the game handles the rest).
    bool applySharedReplyRules(const QJsonObject& data);
    // The delegate when it adopts the game's protocol, else null.
    std::shared_ptr<GameNetworkDelegate> gameDelegate() const;
    std::shared_ptr<GameNetworkDelegate> delegate() const { return delegate_.lock(); }

    // What the game's handlers override.
    virtual void handleExtensionResponse(const QJsonObject& data) { applySharedReplyRules(data); }
    virtual void handleLogout(bool /*success*/) {}
    // Every game answers a refused log-out alike: the alert (tag 10, "OK"), then the link closes.
    void showLogOutAlertAndDisconnect();
    // The log-out alert while it is up.
    ui::AlertView* logOutMessage() const { return logOutMessage_.data(); }
    // Whether the layer adopts the game's own delegate protocol; the base takes any layer.
    virtual bool adoptsGameProtocol(GameNetworkDelegate&) const { return true; }

    // -- State
    int roomID() const { return roomID_; }
    const std::optional<net::GameServerRoom>& room() const { return room_; }
    int connectionCountFail() const { return connectionCountFail_; }
    bool mineDisconnect() const { return mineDisconnect_; }
    bool gameStarted() const { return gameStarted_; }
    void setGameStarted(bool started) { gameStarted_ = started; }
    const QString& appID() const { return appID_; }
    const QString& opponentId() const { return opponentId_; }
    const QString& zone() const { return zone_; }
    const QString& extension() const { return extension_; }
    const QString& serverAdd() const { return serverAdd_; }
    const QString& serverPort() const { return serverPort_; }
    const QString& rawRoomID() const { return rawRoomID_; }
    std::shared_ptr<QXContextMutable> context() const { return context_; }
    bool hasSessionRequest() const { return qxUrlConnection_ != nullptr; }
    const std::shared_ptr<fnd::Timer>& pingTimer() const { return pingTimer_; }

    // -- Events
    void gameServerClientDidConnect(net::GameServerClient&, bool success) override;
    void gameServerClientDidLogin(net::GameServerClient&, bool success, const QString& error) override;
    void gameServerClientDidJoinRoom(net::GameServerClient&, const net::GameServerRoom& room) override;
    void gameServerClientDidLoseConnection(net::GameServerClient&) override;
    void gameServerClientDidLogout(net::GameServerClient&, bool success) override;
    void gameServerClientDidReceiveExtensionResponse(net::GameServerClient&, const QJsonObject& data) override;

    void qxConnectionWithTagDidReceiveResponseCodeAndData(QXURLConnection&, qint32 tag, qint32 responseCode,
                                                          const QByteArray& data) override;
    void qxConnectionWithTagDidFailWithError(QXURLConnection&, qint32 tag,
                                             const std::optional<fnd::Error>& error) override;
    void qxConnectionDidConnectionFailedWithTag(QXURLConnection&, qint32 tag) override;

    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;

protected:
    QPointer<ui::AlertView> logOutMessage_;
    // Through the client's JSON send: the busy indicator goes on first.
    void sendJSONText(const QString& text);
    void sendPlainText(const QString& text);

private:
    void pingTimerFired(fnd::Timer& timer);
    void endSessionRequest(const QXURLConnection& connection);
    void leaveAccountSession();
    void showErrorAlert();
    void showAuthorizationAlert();
    void goBackToIM();

    std::shared_ptr<QXContextMutable> context_;
    std::shared_ptr<net::GameServerClient> client_;
    std::weak_ptr<GameNetworkDelegate> delegate_;
    std::shared_ptr<fnd::Timer> pingTimer_;
    bool pingStopped_ = false;
    int roomID_ = 0;
    int connectionCountFail_ = 0;
    std::optional<net::GameServerRoom> room_;
    QPointer<ui::AlertView> alertError_;
    bool gameStarted_ = false;
    std::shared_ptr<QXURLConnection> qxUrlConnection_;
    QXSessionRequests::Key sessionRequestKey_ = 0;
    QByteArray receivedData_;
    QString serverAdd_;
    QString serverPort_;
    QString rawRoomID_;
    QString sessionT_;
    QString appID_;
    QString opponentId_;
    QString zone_;
    QString extension_;
    bool mineDisconnect_ = false;
};
