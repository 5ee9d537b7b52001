/*
 * Accepts TLS connections on localhost, wraps each in an IMSession and routes the frames that
 * sessions hand back through a table keyed by packet type. A login runs through handleLogin, which
 * records the outcome on the session and then refuses, holds, delays or sends the verdict;
 * sendVerdict also runs the login observers. Held verdicts, delayed verdicts and stored frames
 * refer to sessions by raw pointer, so each is checked with holdsSession before use. Sessions are
 * owned here and stay until forgetClosedSessions or destruction.
 */
#include "tests/peer/IMServer.h"

#include "tests/peer/ListenPorts.h"

#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/ConferenceService.h"

#include "platform/foundation/Dispatch.h"

#include <QTimer>

#include <utility>

namespace peer {

IMServer::IMServer(const TestCertificateAuthority& ca)
{
    ca.serveOver(server_);
    QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto* tls = static_cast<QSslSocket*>(socket);
            sessions_.push_back(std::make_unique<IMSession>(*this, tls));
            // A dropped connection still gets its session in the list, so session(index) counts it
            // as well.
            if (dropsBeforeWelcome_ > 0) {
                // The server hands over a connection once its TLS handshake is done.
                --dropsBeforeWelcome_;
                ++droppedBeforeWelcome_;
                sessions_.back()->close();
                continue;
            }
            if (answering_)
                sessions_.back()->sendWelcome();
        }
    });
    ListenPorts::listenPlanned([this](quint16 port) { return server_.listen(QHostAddress::LocalHost, port); },
                               [this] { return server_.serverPort(); });
    // Kept in a member because a closed server reports port 0, and setReachable needs the old
    // number to listen on it again.
    port_ = server_.serverPort();
    setHandler(131, [this](IMSession& session, const IMFrame& frame) { handleLogin(session, frame); });
    setHandler(8, [](IMSession&, const IMFrame&) {});
    // The contact list is answered with its contacts' statuses; without a relay to know them,
    // with none (the relay, where there is one, answers in its place).
    for (std::uint32_t type : {16u, 18u})
        setHandler(type, [](IMSession& session, const IMFrame&) { session.send(55); });
    conferences_ = std::make_unique<ConferenceService>(*this);
    serverNotices_ = std::make_unique<ConferenceServerNotices>(*this);
}

// Defined here because the unique_ptr members need the complete conference types to destroy them.
IMServer::~IMServer() = default;

void IMServer::setWelcome(Welcome kind, std::uint32_t seed, std::optional<std::uint32_t> magicKey)
{
    welcomeKind_ = kind;
    seed_ = seed;
    magicKey_ = magicKey;
}

void IMServer::setAccountPassword(std::int32_t number, const QString& password)
{
    for (IMAccount& account : accounts_)
        if (account.number == number)
            account.password = password;
}

void IMServer::setReachable(bool reachable)
{
    // Listening again on a server that already listens would fail, so an unchanged state is left
    // alone. Closing stops new connections only; sessions already accepted go on.
    if (reachable == server_.isListening())
        return;
    if (reachable)
        server_.listen(QHostAddress::LocalHost, port_);
    else
        server_.close();
}

// Compares addresses without dereferencing the argument, so callers may pass a pointer whose
// session has already been destroyed.
bool IMServer::holdsSession(const IMSession* session) const
{
    for (const auto& held : sessions_)
        if (held.get() == session)
            return true;
    return false;
}

void IMServer::forgetClosedSessions()
{
    // This must run before the sessions are erased, since it calls isOpen through pointers that
    // the next line leaves dangling. Held verdicts may keep such pointers, which
    // releaseHeldVerdicts filters out.
    std::erase_if(cameMeanwhile_, [](const auto& held) { return !held.first->isOpen(); });
    std::erase_if(sessions_, [](const std::unique_ptr<IMSession>& session) { return !session->isOpen(); });
}

void IMServer::setHandler(std::uint32_t type, Handler handler)
{
    handlers_[type] = std::move(handler);
}

IMServer::Handler IMServer::handler(std::uint32_t type) const
{
    const auto it = handlers_.find(type);
    return it == handlers_.end() ? Handler() : it->second;
}

std::vector<IMSession*> IMServer::sessions() const
{
    std::vector<IMSession*> out;
    for (const auto& s : sessions_)
        out.push_back(s.get());
    return out;
}

std::vector<IMSession*> IMServer::openSessionsOf(std::int32_t number) const
{
    std::vector<IMSession*> out;
    for (const auto& s : sessions_)
        if (s->isOpen() && s->account() && s->account()->number == number)
            out.push_back(s.get());
    return out;
}

IMSession* IMServer::session(std::size_t index) const
{
    return index < sessions_.size() ? sessions_[index].get() : nullptr;
}

void IMServer::setAnswering(bool answering)
{
    answering_ = answering;
    if (!answering)
        return;
    // The list is emptied before the replay, so if a handler turns answering off again, the
    // remaining frames pass through handleFrame into a fresh list instead of changing the one
    // being walked. The holdsSession check skips sessions forgotten since their frame came, or
    // during the replay itself.
    for (const auto& [session, frame] : std::exchange(cameMeanwhile_, {}))
        if (holdsSession(session))
            handleFrame(*session, frame);
}

void IMServer::handleFrame(IMSession& session, const IMFrame& frame)
{
    if (!answering_) {
        if (handlesOnReturn_)
            cameMeanwhile_.emplace_back(&session, frame);
        return;
    }
    const auto it = handlers_.find(frame.type);
    // An empty handler counts as none, so setting one switches a type off without an error.
    if (it != handlers_.end() && it->second)
        it->second(session, frame);
}

void IMServer::handleLogin(IMSession& session, const IMFrame& frame)
{
    CliLogin login;
    QStringList problems;
    std::optional<IMAccount> account;
    // The partial parse accepts a message that lacks required fields, so such a login still
    // reaches checkLogin; only bytes that do not decode stop here.
    if (!login.ParsePartialFromArray(frame.body.constData(), static_cast<int>(frame.body.size())))
        problems << QStringLiteral("login does not decode");
    else
        account = checkLogin(login, session.welcomeSent(), accounts_, problems);
    // Stored before any answer goes out, so the problems of a refused login can be read afterwards
    // and a held login already has its account.
    session.setLoginResult(login, problems, account);

    // A login that fails the checks is refused at once, whatever verdict, hold or delay is
    // configured.
    if (!account) {
        session.send(9);
        return;
    }
    // Holding takes precedence over the delay: a held login is answered directly on release, with
    // no further wait.
    if (holdsVerdicts_) {
        heldVerdicts_.emplace_back(&session, *account);
        return;
    }
    if (verdictDelay_ > fnd::Duration(0) && verdict_ != Verdict::Refused && verdict_ != Verdict::RefusedDetail) {
        IMSession* held = &session;
        std::weak_ptr<int> alive = lifetime_;
        // The callback may run after the server or the session is gone. The weak pointer has to be
        // tested first, because holdsSession reads the server's own members; the account is copied
        // since the local one ends with this call.
        fnd::dispatchAfter(verdictDelay_, [this, alive, held, account = *account] {
            if (!alive.expired() && holdsSession(held) && held->isOpen())
                sendVerdict(*held, account);
        });
        return;
    }
    sendVerdict(session, *account);
}

void IMServer::releaseHeldVerdicts()
{
    holdsVerdicts_ = false;
    // Holding is already off and the list already taken, so a login that arrives while these
    // verdicts go out is answered directly and does not touch the list being walked.
    const auto held = std::exchange(heldVerdicts_, {});
    for (const auto& [session, account] : held)
        if (holdsSession(session) && session->isOpen())
            sendVerdict(*session, account);
}

// The verdict setting is read here, at sending time, so a change made while a login was held or
// delayed applies to that login as well.
void IMServer::sendVerdict(IMSession& session, const IMAccount& acceptedAccount)
{
    const IMAccount* account = &acceptedAccount;
    switch (verdict_) {
    case Verdict::LoginOk: {
        SrvLoginOkGeneric ok;
        ok.set_servercapabilities(0);
        // There are three cases: with nothing configured the account's number is sent, a
        // configured 7 sends 7, and a configured empty value leaves the field out.
        const std::optional<std::uint32_t> number =
            loginOkNumber_ ? *loginOkNumber_ : std::optional<std::uint32_t>(static_cast<std::uint32_t>(account->number));
        if (number)
            ok.set_qxnr(*number);
        session.sendMessage(157, ok);
        break;
    }
    case Verdict::LoginOkLegacy:
        session.send(53, QByteArray("\x01", 1));
        break;
    case Verdict::Refused:
        session.send(9);
        break;
    case Verdict::RefusedDetail:
        session.send(67, QByteArray("\x01", 1));
        break;
    case Verdict::None:
        break;
    }
    // Observers run after the verdict is written, so what they send, such as the extended status
    // dump, follows the login answer on the wire.
    if (verdict_ == Verdict::LoginOk || verdict_ == Verdict::LoginOkLegacy)
        for (std::size_t i = 0; i < loginObservers_.size(); ++i)
            loginObservers_[i](session);
    // Closing comes last because sends on a closing session are dropped, which would lose the
    // observers' packets.
    if (closesAfterLogin_ && (verdict_ == Verdict::LoginOk || verdict_ == Verdict::LoginOkLegacy))
        session.close();
}

} // namespace peer
