#pragma once

#include "tests/peer/IMFrame.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/LoginCheck.h"
#include "tests/peer/TestCertificateAuthority.h"

#include "platform/foundation/Clock.h"

#include <QSslServer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace peer {

class ConferenceService;
class ConferenceServerNotices;

// The loopback IM server: TLS with the test CA, one IMSession per connection, and a table of
// handlers by packet type. Out of the box it greets each client (packet 156, or the legacy 1),
// checks the login against its accounts and answers with the configured verdict, answers a
// contact list with no statuses; pings are recorded and otherwise ignored. Tests and later packet families replace or add handlers.
class IMServer {
public:
    using Handler = std::function<void(IMSession&, const IMFrame&)>;

    using Welcome = IMWelcomeKind;
    enum class Verdict {
        LoginOk,       // 157 with qxNr
        LoginOkLegacy, // 53 with a body
        Refused,       // 9, empty
        RefusedDetail, // 67 with a body
        None,          // no answer at all
    };

    explicit IMServer(const TestCertificateAuthority& ca = TestCertificateAuthority::shared());
    ~IMServer();
    IMServer(const IMServer&) = delete;
    IMServer& operator=(const IMServer&) = delete;

    // The listening port; it stays the same while the server is unreachable.
    quint16 port() const { return port_; }

    void addAccount(IMAccount account) { accounts_.push_back(std::move(account)); }
    // The account's password changes on the server: logins with the old one are refused.
    void setAccountPassword(std::int32_t number, const QString& password);
    const std::vector<IMAccount>& accounts() const { return accounts_; }

    // The welcome sent on each new connection: its seed and, for Modern, an optional magic key.
    void setWelcome(Welcome kind, std::uint32_t seed = 0x1234ABCD, std::optional<std::uint32_t> magicKey = {});
    // The verdict on a login that passes every check; one that fails any gets Refused.
    void setVerdict(Verdict verdict) { verdict_ = verdict; }
    // qxNr of the 157 verdict: the account's number by default; nothing leaves the field out.
    void setLoginOkNumber(std::optional<std::optional<std::uint32_t>> number) { loginOkNumber_ = number; }

    // A server that accepts every login and then drops the connection at once (after the
    // verdict and the login observers), as a failing server farm does.
    void setClosesEverySessionAfterLogin(bool closes) { closesAfterLogin_ = closes; }

    // An unreachable server takes no connections (each is refused at once) until it is made
    // reachable again, on the same port.
    void setReachable(bool reachable);
    bool isReachable() const { return server_.isListening(); }
    // An accepted login gets its verdict this long after it arrived, on the shared clock (a
    // manual clock in tests); refusals are answered at once.
    void setVerdictDelay(fnd::Duration delay) { verdictDelay_ = delay; }
    // A server that holds every accepted login's verdict until released: the clock may move
    // while logins are in flight. Releasing answers the held logins whose connection is still
    // open, in the order they came, and stops holding.
    void holdVerdicts() { holdsVerdicts_ = true; }
    void releaseHeldVerdicts();
    std::size_t heldVerdictsCount() const { return heldVerdicts_.size(); }

    // A server that stops answering with its connections left open, as a stopped or hung
    // process does: frames that arrive are taken in (and recorded) but not handled, nothing is
    // sent (no welcome to a new connection, no verdict, no acknowledgement), and what a test
    // has the server send meanwhile still goes out. Answering again handles what arrives from
    // then on; what came meanwhile stays unanswered, and a connection that waited for its
    // welcome gets none.
    void setAnswering(bool answering);
    bool isAnswering() const { return answering_; }
    // The hang of a stopped process let go on again: what arrives while not answering is
    // handled once answering again, in the order it came, also from connections that closed
    // meanwhile (what those are sent goes nowhere); a connection that waited for its welcome
    // still gets none.
    void setHandlesOnReturnWhatCameMeanwhile(bool handles) { handlesOnReturn_ = handles; }

    // Drop controls for long runs: the next `count` connections are closed as soon as their
    // TLS handshake is done, before the welcome; and the sessions whose connection has closed
    // are forgotten (a run of thousands of connections would otherwise keep every one).
    void dropNextConnectionsBeforeWelcome(int count) { dropsBeforeWelcome_ = count; }
    int connectionsDroppedBeforeWelcome() const { return droppedBeforeWelcome_; }
    void forgetClosedSessions();

    void setHandler(std::uint32_t type, Handler handler);
    // The handler of a type (empty for none), for a test to wrap or set again.
    Handler handler(std::uint32_t type) const;
    // Called after each accepted login (once its verdict is sent), in the order added.
    void addLoginObserver(std::function<void(IMSession&)> observer) { loginObservers_.push_back(std::move(observer)); }

    // Conferences, texts to phones, server events and errors, access token and account settings:
    // each runs on every server (see their headers for what they do and what tests can set).
    ConferenceService& conferences() { return *conferences_; }
    ConferenceServerNotices& serverNotices() { return *serverNotices_; }

    // Live sessions in order of connection (closed ones stay until the server goes).
    std::vector<IMSession*> sessions() const;
    // The open sessions signed in as `number`.
    std::vector<IMSession*> openSessionsOf(std::int32_t number) const;
    IMSession* session(std::size_t index = 0) const;

    // For sessions.
    void handleFrame(IMSession& session, const IMFrame& frame);
    Welcome welcomeKind() const { return welcomeKind_; }
    std::uint32_t seed() const { return seed_; }
    std::optional<std::uint32_t> magicKey() const { return magicKey_; }

private:
    void handleLogin(IMSession& session, const IMFrame& frame);
    void sendVerdict(IMSession& session, const IMAccount& account);
    bool holdsSession(const IMSession* session) const;

    QSslServer server_;
    quint16 port_ = 0;
    fnd::Duration verdictDelay_{0};
    bool holdsVerdicts_ = false;
    std::vector<std::pair<IMSession*, IMAccount>> heldVerdicts_;
    // Watched by delayed verdicts: a server that is gone sends nothing.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    std::vector<std::unique_ptr<IMSession>> sessions_;
    std::map<std::uint32_t, Handler> handlers_;
    std::vector<IMAccount> accounts_;
    Welcome welcomeKind_ = Welcome::Modern;
    std::uint32_t seed_ = 0x1234ABCD;
    std::optional<std::uint32_t> magicKey_;
    Verdict verdict_ = Verdict::LoginOk;
    std::optional<std::optional<std::uint32_t>> loginOkNumber_;
    std::vector<std::function<void(IMSession&)>> loginObservers_;
    bool closesAfterLogin_ = false;
    bool answering_ = true;
    bool handlesOnReturn_ = false;
    std::vector<std::pair<IMSession*, IMFrame>> cameMeanwhile_;
    int dropsBeforeWelcome_ = 0;
    int droppedBeforeWelcome_ = 0;
    std::unique_ptr<ConferenceService> conferences_;
    std::unique_ptr<ConferenceServerNotices> serverNotices_;
};

} // namespace peer
