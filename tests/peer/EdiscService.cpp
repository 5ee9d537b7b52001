/*
 * Serves an e-disc over HTTPS from memory: a tree of nodes keyed by percent-encoded path, a list
 * of send tickets, public links and share invitations. Requests enter through serve(), which finds
 * the user, refuses or lets through, and runs changing handlers inside keeping(), so that a change
 * keepChanges refuses is undone and its events are not told. A file's body may go to an
 * UploadStore; the answer is then deferred, and the change is made in a keeping() of its own once
 * the bytes are stored. Injected faults are applied to the finished reply by withFault().
 */
#include "tests/peer/EdiscService.h"

#include "tests/peer/DemoEdiscTraces.h"
#include "tests/peer/RefusedBody.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <utility>

namespace peer {

namespace {

QByteArray cookieValue(const QByteArray& header, const QByteArray& name)
{
    // Cookies are separated by "; ", so each part is trimmed before its name is compared. The '='
    // belongs to the comparison: looking for "rID" does not stop at "rIDx=1". A cookie that is
    // absent gives the same empty value as one without a value.
    for (const QByteArray& part : header.split(';')) {
        const QByteArray pair = part.trimmed();
        if (pair.startsWith(name + '='))
            return pair.mid(name.size() + 1);
    }
    return {};
}

QJsonObject ticketObject(const EdiscService::Ticket& ticket)
{
    // The client's own fields go in first and the service's after them, so a client that sent an
    // "id", "sender" or status of its own cannot override what the ticket holds.
    QJsonObject object = ticket.fields;
    object.insert(QStringLiteral("id"), ticket.id);
    object.insert(QStringLiteral("sender"), ticket.sender);
    object.insert(QStringLiteral("send_status"), ticket.sendStatus);
    // The decision is recorded as sent ("allow", "reject") and described as its outcome.
    const QString ack = ticket.ackStatus == QStringLiteral("allow")    ? QStringLiteral("allowed")
                        : ticket.ackStatus == QStringLiteral("reject") ? QStringLiteral("rejected")
                                                                       : ticket.ackStatus;
    object.insert(QStringLiteral("ack_status"), ack);
    return object;
}

// The header form of an entry: its compact JSON with every byte but the unreserved ones escaped.
QByteArray metadataHeader(const QJsonObject& entry)
{
    return QJsonDocument(entry).toJson(QJsonDocument::Compact).toPercentEncoding();
}

QString parentOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

QString lastSegment(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

bool isBelow(const QString& path, const QString& folder)
{
    // The slash keeps a sibling with a longer name out: "/me/file/user2" does not lie below
    // "/me/file/user". A path is not below itself either, so callers that want the folder too
    // compare for equality beside this.
    return path.startsWith(folder + QLatin1Char('/'));
}

// The entry an upload into the outbox answers: the client's metadata, named by the ticket.
QJsonObject uploadedEntry(QJsonObject entry, const QString& ticketId, const QString& name)
{
    // For ticket 7 and the segment "7%2Ca.txt" the entry gets the id "node-7", the inode "t7" and
    // the decoded name "7,a.txt". The same inode is given to the node in the tree, so the client
    // can match the answer with a later listing.
    entry.insert(QStringLiteral("id"), QStringLiteral("node-%1").arg(ticketId));
    entry.insert(QStringLiteral("version"), 1);
    entry.insert(QStringLiteral("inode"), QStringLiteral("t%1").arg(ticketId));
    entry.insert(QStringLiteral("rec_mod_revision"), 1);
    entry.insert(QStringLiteral("name"), QUrl::fromPercentEncoding(name.toUtf8()));
    return entry;
}

// A refusal with an empty JSON body.
WebReply jsonStatus(int status)
{
    return WebReply::text(status, "{}", "application/json");
}

WebReply jsonAnswer(const QJsonObject& object, int status = 200)
{
    return WebReply::json(QJsonDocument(object), status);
}

WebReply entryAnswer(const QJsonObject& entry, int status)
{
    // The entry goes out twice, in the body under "result" and in the metadata header, and both
    // are made from the same object so that they agree.
    WebReply reply = jsonAnswer({{QStringLiteral("result"), entry}}, status);
    reply.withHeader("X-Qxed-Metadata", metadataHeader(entry));
    return reply;
}

} // namespace

EdiscService::EdiscService(const QString& token, const QString& owner)
    : EdiscService(token, owner, TestCertificateAuthority::shared())
{
}

EdiscService::EdiscService(const QString& token, const QString& owner, const TestCertificateAuthority& authority)
    : fixture_(WebServiceFixture::https(authority)), token_(token), owner_(owner)
{
    // The four roots must exist before a request comes: placeRefusal() answers 404 for a path
    // whose parent is not in the tree, so nothing could be written under a root that was missing.
    for (const char* root : {"user", "outbox", "inbox", "friends"})
        addFolder(QStringLiteral("/me/file/") + QLatin1String(root));

    const auto put = QStringLiteral("PUT");
    const auto get = QStringLiteral("GET");
    // The last argument opens a route to requests without a session. It is given to the sign-in,
    // which creates the session, and to the public links further down; the other routes need a
    // session.
    serve(put, QStringLiteral("/signin"), [this](const WebRequest& request, const QString&) { return signIn(request); }, true);
    serve(put, QStringLiteral("/signout"), [this](const WebRequest&, const QString&) {
        // authorised() compares the rID cookie with the current number, so raising it makes the
        // cookies of the session before worthless, even if the client goes on sending them.
        ++session_;
        ++signOuts_;
        WebReply reply = WebReply::text(200, {});
        return reply.withCookie("rID", "deleted").withCookie("sessionID", "deleted");
    });
    serve(put, QStringLiteral("/send_ticket"), [this](const WebRequest& request, const QString&) { return createTicket(request); });
    for (const QString& method : {get, put})
        serve(method, QStringLiteral("/send_ticket/.+"),
              [this](const WebRequest& request, const QString& path) { return ticket(request, path); });
    serve(get, QStringLiteral("/me/quota/.+"), [this](const WebRequest&, const QString& path) { return quota(path); });
    serve(get, QStringLiteral("/[^/]+/file(/.*)?"),
          [this](const WebRequest& request, const QString& path) { return read(request, path); });
    // Taken as an argument, the reply shows that write() or remove() has already run, so both
    // callbacks see the tree after the change. For a deferred reply nothing has changed yet;
    // storedWrite() makes these calls itself.
    const auto changing = [this](WebReply reply) {
        // An upload changes the tree once its bytes are stored.
        if (reply.later)
            return reply;
        if (onTreeChanged)
            onTreeChanged();
        changed();
        return reply;
    };
    serve(put, QStringLiteral("/me/file/.+"),
          [this, changing](const WebRequest& request, const QString& path) { return changing(write(request, path)); });
    // A large upload goes to its store as it comes: never whole in memory, and the service
    // answers everybody else meanwhile. One it will not keep (no session, no such ticket or not
    // its size, beyond the quota) is refused from its head: none of its bytes is stored.
    fixture_->streamBodies(put, QStringLiteral("/me/file/.+"), [this](const WebRequest& head) -> std::shared_ptr<WebBodySink> {
        if (!bringsFile(head))
            return nullptr;
        // The refusal travels in the sink: when the request reaches its handler in serve(), the
        // RefusedBody is recognised there and its refusal is the answer, without the handler being
        // run.
        if (std::optional<WebReply> refusal = refusalAtHead(head))
            return std::make_shared<RefusedBody>(std::move(*refusal));
        return storeUpload ? storeUpload() : nullptr;
    });
    serve(QStringLiteral("DELETE"), QStringLiteral("/me/file/.+"),
          [this, changing](const WebRequest&, const QString& path) { return changing(remove(path)); });
    for (const QString& method : {get, put})
        serve(method, QStringLiteral("/share/invitation/.+"),
              [this](const WebRequest& request, const QString& path) { return share(request, path); });
    serve(put, QStringLiteral("/me/publink"), [this](const WebRequest& request, const QString&) { return publink(request); });
    serve(get, QStringLiteral("/p/[^/]+"), [this](const WebRequest&, const QString& path) { return publicFile(path); }, true);
}

EdiscService::~EdiscService() = default;

// Puts the same steps before each handler: the request is logged, its user found, the session
// checked, then the refusals still to be given are used up. Only after these come the faults that
// stop a request untaken and the refusals made from the head. The path stays percent-encoded
// throughout, because nodes are keyed that way and a ticket's file is recognised by its "%2C".
void EdiscService::serve(const QString& method, const QString& pattern,
                         std::function<WebReply(const WebRequest&, const QString& path)> handler, bool open)
{
    fixture_->routeMatching(method, pattern, [this, handler = std::move(handler), open](const WebRequest& request) {
        const QString path = request.url.path(QUrl::FullyEncoded);
        requestLog_.append(request.method + QLatin1Char(' ') + path);
        // Set anew for each request, since handlers read it rather than the cookies. Work done
        // after the handler returned must not rely on it: another request may have set it
        // meanwhile, which is why deferred uploads carry the ticket's id instead.
        currentUser_ = userOf(request);
        if (!open && !authorised(request))
            return withFault(request, path, refuse());
        if (!open && refusalsLeft_ > 0) {
            --refusalsLeft_;
            return withFault(request, path, refuse());
        }
        // A request whose connection closes before the service takes it changes nothing.
        const auto untaken = std::find_if(faults_.cbegin(), faults_.cend(), [&](const PendingFault& pending) {
            return pending.fault.untaken && pending.method == request.method && path.startsWith(pending.prefix);
        });
        if (untaken != faults_.cend())
            return withFault(request, path, WebReply::raw({}));
        if (const auto refused = std::dynamic_pointer_cast<RefusedBody>(request.bodySink))
            return withFault(request, path, refused->refusal());
        // A GET changes neither tree nor tickets, so it needs no copies to go back to. The other
        // methods run inside keeping().
        if (request.method == QStringLiteral("GET"))
            return withFault(request, path, handler(request, path));
        return withFault(request, path, keeping([&] { return handler(request, path); }));
    });
}

// Runs a change and puts tree, tickets, links and share decisions back when keepChanges reports
// that they could not be kept. The counters for tickets, links and nodes are not put back, so a
// number used by an undone change is not given a second time.
WebReply EdiscService::keeping(const std::function<WebReply()>& change)
{
    // Copies that share their data until the change writes: undoing costs nothing when kept.
    const auto nodes = nodes_;
    const auto tickets = tickets_;
    const auto links = publinks_;
    const auto decisions = shareDecisions_;
    // While this is set, tell() holds events back and changed() notes that there is something to
    // keep. Both flags are set before the change runs, as a handler may call either at any point.
    inRequest_ = true;
    changedInRequest_ = false;
    WebReply reply = change();
    inRequest_ = false;
    // keepChanges is asked only if the change called changed(): a refused request that altered
    // nothing cannot fail for a full disk. On failure the held events go too, since they describe
    // a state that no longer exists.
    if (changedInRequest_ && keepChanges && !keepChanges()) {
        nodes_ = nodes;
        tickets_ = tickets;
        publinks_ = links;
        shareDecisions_ = decisions;
        heldEvents_.clear();
        if (onTreeChanged)
            onTreeChanged();
        // What was written of the change before a part failed is written back as it was.
        changed();
        return cannotStore();
    }
    // The events go out once the change is kept and before the reply is returned. The list is
    // emptied first, so what a sink sets off does not meet the same events again.
    for (const auto& [user, type, event] : std::exchange(heldEvents_, {}))
        if (eventSink_)
            eventSink_(user, type, event);
    return reply;
}

void EdiscService::changed()
{
    // Outside a request the flag is left alone, and onChanged alone hears of the change. Inside
    // one the flag stays set once it is, however many changes follow.
    changedInRequest_ = changedInRequest_ || inRequest_;
    if (onChanged)
        onChanged();
}

void EdiscService::tell(const QString& user, const QString& type, const QJsonObject& event)
{
    // An event told during a request waits for keeping() to decide; any other, such as that of a
    // file sent by the demo itself, goes out at once.
    if (inRequest_)
        heldEvents_.append({user, type, event});
    else if (eventSink_)
        eventSink_(user, type, event);
}

WebReply EdiscService::cannotStore()
{
    // Not 507, which tells the client that the user's own quota is used up: the disk that is
    // full is the demo's, and the user can do nothing about it but try again later.
    return WebReply::text(503, R"({"error":"the demo cannot keep this now: its disk is full or cannot be written"})",
                          "application/json");
}

WebReply EdiscService::outOfNumbers(const char* what)
{
    // The bound stays for the rest of the run: one line says so, not one per request refused.
    if (!saidOutOf_.contains(what)) {
        saidOutOf_.insert(what);
        std::fprintf(stderr, "qx-demo-server: the demo has handed out the last %s number it can give, none is given now\n", what);
    }
    return WebReply::text(503, QByteArray(R"({"error":"the demo has handed out the last )") + what + R"( number it can give"})",
                          "application/json");
}

WebReply EdiscService::withFault(const WebRequest& request, const QString& path, WebReply reply)
{
    // The first fault that fits the method and the path's prefix is used, so faults for the same
    // path come in the order they were injected.
    const auto it = std::find_if(faults_.begin(), faults_.end(), [&](const PendingFault& pending) {
        return pending.method == request.method && path.startsWith(pending.prefix);
    });
    if (it == faults_.end())
        return reply;
    // Copied before the count goes down, because erase() destroys the entry. A fault with a repeat
    // of 3 spoils three replies and is then removed; one with 1 or 0 spoils a single reply.
    const Fault fault = it->fault;
    if (--it->fault.repeat <= 0)
        faults_.erase(it);
    if (fault.drop)
        return WebReply::raw({});
    // An answer given later is spoiled when it is given.
    if (reply.later) {
        // The original start function is moved into the new one, which passes each answer through
        // spoiled() on its way. The fault is captured by value, since its entry in faults_ may be
        // gone by the time the answer comes.
        reply.later = [start = std::move(reply.later), fault](const WebReply::Answer& answer) {
            start([answer, fault](WebReply given) { answer(spoiled(std::move(given), fault)); });
        };
        return reply;
    }
    return spoiled(std::move(reply), fault);
}

WebReply EdiscService::spoiled(WebReply reply, const Fault& fault)
{
    // A status of 0 stands for no change, so the reply keeps the one its handler chose.
    if (fault.status != 0)
        reply.status = fault.status;
    const auto isMetadata = [](const auto& field) { return field.first.compare("X-Qxed-Metadata", Qt::CaseInsensitive) == 0; };
    switch (fault.metadata) {
    case Fault::Metadata::Kept:
        break;
    case Fault::Metadata::Missing:
        reply.headers.removeIf(isMetadata);
        break;
    case Fault::Metadata::BadEscapes:
        reply.headers.removeIf(isMetadata);
        // "%ZZ" is no escape, as Z is not a hexadecimal digit, and the last "%" has no digits
        // after it. The next case is the counterpart: its escapes decode, but what they give is
        // not JSON.
        reply.withHeader("X-Qxed-Metadata", "%7B%22name%22%3A%22a%ZZ%22%7D%");
        break;
    case Fault::Metadata::NotJSON:
        reply.headers.removeIf(isMetadata);
        reply.withHeader("X-Qxed-Metadata", "not%20json%7B");
        break;
    }
    switch (fault.body) {
    case Fault::Body::Kept:
        break;
    case Fault::Body::NotJSON:
        reply.body = "<html>not json</html>";
        break;
    case Fault::Body::Empty:
        reply.body.clear();
        break;
    }
    // This comes after the metadata cases so that a header put in by them gets its lower-case name
    // too.
    if (fault.lowerCaseNames)
        for (auto& field : reply.headers)
            field.first = field.first.toLower();
    // Slow enough to be noticed, yet bounded: a body of 10 KiB goes in ten pieces of 1024 bytes,
    // 10 ms apart.
    if (fault.slow)
        reply.inPieces(1024, std::chrono::milliseconds(10));
    reply.stallAfter = fault.stallAfter;
    // Joined with what the reply already had, because a held upload sets its own stall before it
    // comes here; a plain assignment would let its answer out early.
    reply.stallBeforeHead = reply.stallBeforeHead || fault.stallBeforeHead;
    return reply;
}

void EdiscService::injectFault(const QString& method, const QString& pathPrefix, const Fault& fault)
{
    faults_.append({method, pathPrefix, fault});
}

void EdiscService::failTickets(int status, int count)
{
    ticketFailureStatus_ = status;
    ticketFailuresLeft_ = count;
}

void EdiscService::failUploads(int status, int count)
{
    uploadFailureStatus_ = status;
    uploadFailuresLeft_ = count;
}

void EdiscService::addUser(const QString& token, const QString& number)
{
    // Session 0 means that the user has not signed in: userOf() accepts a session from 1 on, and
    // the first sign-in raises the number to 1.
    users_.insert(token, User{number, 0});
}

// Finds whose session a request carries, or gives an empty text. The owner is named here by the
// session cookie alone, with the rest checked by authorised(). For another user everything must
// fit at once: number 20 in session 3 needs "u20s3", "u20r3" and "u20t3", together with the API
// version.
QString EdiscService::userOf(const WebRequest& request) const
{
    const QByteArray cookie = request.header("Cookie");
    const QByteArray session = cookieValue(cookie, "sessionId");
    if (session == sessionId().toUtf8())
        return owner_;
    for (const User& user : users_) {
        const QByteArray prefix = "u" + user.number.toUtf8();
        if (user.session > 0 && session == prefix + "s" + QByteArray::number(user.session)
            && cookieValue(cookie, "rID") == prefix + "r" + QByteArray::number(user.session)
            && request.header("X-qxed-security-token") == prefix + "t" + QByteArray::number(user.session)
            && request.header("X-qxed-api-version") == "6")
            return user.number;
    }
    return {};
}

bool EdiscService::authorised(const WebRequest& request) const
{
    // userOf() has compared all parts of another user's session already, so a name other than the
    // owner's is enough here.
    if (const QString user = userOf(request); !user.isEmpty() && user != owner_)
        return true;
    // Before the owner's first sign-in no session was handed out, so none can be presented,
    // whatever the cookies say.
    if (signIns_ == 0)
        return false;
    const QByteArray cookie = request.header("Cookie");
    return cookieValue(cookie, "sessionId") == sessionId().toUtf8()
           && cookieValue(cookie, "rID") == QByteArray("r") + QByteArray::number(session_)
           && request.header("X-qxed-security-token") == securityToken().toUtf8()
           && request.header("X-qxed-api-version") == "6";
}

WebReply EdiscService::refuse()
{
    ++unauthorized_;
    return WebServiceFixture::unauthorized();
}

void EdiscService::failSignIns(int status, int count)
{
    signInFailureStatus_ = status;
    signInFailuresLeft_ = count;
}

WebReply EdiscService::signIn(const WebRequest& request)
{
    ++signInAttempts_;
    // Failures asked for by failSignIns() come before the request is looked at, so they hit good
    // and bad sign-ins alike. A 401 goes through refuse() to be counted with the other refusals.
    if (signInFailuresLeft_ > 0) {
        --signInFailuresLeft_;
        if (signInFailureStatus_ == 401)
            return refuse();
        return WebReply::text(signInFailureStatus_, {});
    }
    // A sign-in starts from nothing: a client that still sends cookies of an earlier session is
    // refused, even with a right token.
    if (request.hasHeader("Cookie"))
        return refuse();
    const QByteArray authorization = request.header("Authorization");
    for (auto it = users_.begin(); it != users_.end(); ++it) {
        if (authorization != "IMToken " + it.key().toUtf8())
            continue;
        const QByteArray prefix = "u" + it->number.toUtf8();
        // The number goes up with each sign-in, and userOf() compares with the latest only. A
        // second sign-in of the same user thus ends the first session: "u20s1" no longer fits once
        // "u20s2" is given.
        const QByteArray session = QByteArray::number(++it->session);
        WebReply reply = WebReply::text(200, {});
        reply.withHeader("X-qxed-security-token", prefix + "t" + session);
        reply.withCookie("rID", prefix + "r" + session);
        return reply.withCookie("sessionID", prefix + "s" + session);
    }
    if (authorization != "IMToken " + token_.toUtf8())
        return refuse();
    // Recorded for the owner's sign-in only, after the token was found right. A header that is
    // missing or not JSON gives an empty object and does not stop the sign-in.
    clientMetadata_ =
        QJsonDocument::fromJson(QByteArray::fromPercentEncoding(request.header("X-qxed-client-metadata"))).object();
    ++session_;
    ++signIns_;
    WebReply reply = WebReply::text(200, {});
    reply.withHeader("X-qxed-security-token", securityToken().toUtf8());
    reply.withCookie("rID", "r" + QByteArray::number(session_));
    return reply.withCookie("sessionID", sessionId().toUtf8());
}

void EdiscService::addIncomingTicket(const QString& id, const QString& sender, const QJsonObject& fields)
{
    // The ticket is placed as given: no event is told, changed() is not called and nextTicket_
    // does not move. An id put in here should therefore not be one that takeTicketId() will give
    // later.
    Ticket ticket;
    ticket.id = id;
    ticket.sender = sender;
    ticket.fields = fields;
    ticket.sendStatus = QStringLiteral("upload_completed");
    tickets_.append(ticket);
}

// Gives the next ticket number, or nothing for one of two reasons: the numbers are used up, or
// reserveNumbers refused. A caller tells them apart by looking at nextTicket_ again, as
// createTicket() does for its answer.
std::optional<QString> EdiscService::takeTicketId()
{
    if (nextTicket_ > kMostTickets)
        return std::nullopt;
    // reserveNumbers gets the counters as they will stand afterwards: to give out ticket 7 it is
    // asked for 8. This comes before the number is used, so a refusal leaves the counter where it
    // was and the same number can be tried again.
    if (reserveNumbers && !reserveNumbers(nextTicket_ + 1, nextPublink_))
        return std::nullopt;
    const QString id = QString::number(nextTicket_++);
    if (onNumberGiven)
        onNumberGiven();
    return id;
}

QString EdiscService::sendFileBetween(const QString& sender, const QString& recipient, const QString& fileName,
                                     std::shared_ptr<const StoredBytes> stored)
{
    return giveFile(sender, recipient, fileName, {}, std::move(stored));
}

QString EdiscService::sendFileBetween(const QString& sender, const QString& recipient, const QString& fileName,
                                     const QByteArray& bytes)
{
    return giveFile(sender, recipient, fileName, bytes, nullptr);
}

// Sends a ticket's file back from its recipient to its sender, as a new ticket, and gives that
// ticket's id. The result is empty when the ticket is unknown, owes no copy or has no file, and
// also when no number could be had.
QString EdiscService::sendCopyBack(const QString& ticketId)
{
    const auto owing = std::find_if(tickets_.begin(), tickets_.end(),
                                    [&](const Ticket& ticket) { return ticket.id == ticketId && ticket.copyOwed && ticket.hasFile(); });
    if (owing == tickets_.end())
        return {};
    // Owed no longer in the same change that sends it: a restart neither loses nor repeats it.
    owing->copyOwed = false;
    // A copy of the ticket, not the iterator, is used from here on: giveFile() appends to
    // tickets_, and the list may move its elements when it grows.
    const Ticket original = *owing;
    const QString copy = giveFile(original.fields.value(QStringLiteral("recipient")).toString(), original.sender,
                                  original.fields.value(QStringLiteral("file_name")).toString(), original.file, original.storedFile);
    // No number for the copy now: it stays owed.
    if (copy.isEmpty())
        for (Ticket& ticket : tickets_)
            ticket.copyOwed = ticket.copyOwed || ticket.id == ticketId;
    return copy;
}

QString EdiscService::giveFile(const QString& sender, const QString& recipient, const QString& fileName,
                               const QByteArray& bytes, std::shared_ptr<const StoredBytes> stored)
{
    const std::optional<QString> id = takeTicketId();
    if (!id)
        return {};
    Ticket ticket;
    ticket.id = *id;
    ticket.sender = sender;
    // A ticket holds its file in one way only, in memory or as stored bytes. This is settled
    // before the fields are filled in, because fileSize() for "file_size" is taken from the
    // ticket.
    ticket.file = stored ? QByteArray() : bytes;
    ticket.storedFile = std::move(stored);
    ticket.fields = QJsonObject{{QStringLiteral("recipient"), recipient},
                                {QStringLiteral("file_name"), fileName},
                                {QStringLiteral("file_size"), QString::number(ticket.fileSize())}};
    ticket.uploadedAt = QDateTime::currentSecsSinceEpoch();
    ticket.sendStatus = QStringLiteral("upload_completed");
    // In the list before it is told: ticketChanged() calls changed(), and whoever records the
    // tickets then must find this one among them.
    tickets_.append(ticket);
    ticketChanged(ticket);
    return ticket.id;
}

WebReply EdiscService::createTicket(const WebRequest& request)
{
    if (ticketFailuresLeft_ > 0) {
        --ticketFailuresLeft_;
        return WebReply::text(ticketFailureStatus_, "{}", "application/json");
    }
    // A body that is not JSON, or lacks "send_ticket", gives an empty object here and so ends in
    // the 400 below, before any number is taken.
    const QJsonObject fields =
        QJsonDocument::fromJson(request.body).object().value(QStringLiteral("send_ticket")).toObject();
    if (fields.value(QStringLiteral("recipient")).toString().isEmpty()
        || fields.value(QStringLiteral("file_name")).toString().isEmpty())
        return WebReply::text(400, "{}", "application/json");
    const std::optional<QString> id = takeTicketId();
    // The first case lasts for the rest of the run, the second only until the numbers can be
    // reserved again, so only the first is reported as being out of numbers.
    if (!id && nextTicket_ > kMostTickets)
        return outOfNumbers("ticket");
    if (!id)
        return WebReply::text(503, "{}", "application/json");
    Ticket ticket;
    ticket.id = *id;
    ticket.sender = currentUser_.isEmpty() ? owner_ : currentUser_;
    ticket.fields = fields;
    tickets_.append(ticket);
    changed();
    QJsonObject answer{{QStringLiteral("result"), QJsonObject{{QStringLiteral("send_ticket"), ticketObject(ticket)}}}};
    // This status goes into the JSON body alone; the HTTP status stays 201. A client that looks at
    // just one of the two sees a different outcome.
    if (ticketAnswerStatus_ != 0)
        answer.insert(QStringLiteral("status"), ticketAnswerStatus_);
    return jsonAnswer(answer, 201);
}

WebReply EdiscService::ticket(const WebRequest& request, const QString& path)
{
    // One segment as sent: an id that carried "/" stays escaped and names no ticket.
    const QString id = path.mid(QStringLiteral("/send_ticket/").size());
    for (Ticket& ticket : tickets_) {
        if (ticket.id != id)
            continue;
        const QString recipient = ticket.fields.value(QStringLiteral("recipient")).toString();
        // Only the two users of a ticket see it; only its recipient decides on it.
        if (!recipient.isEmpty() && currentUser_ != ticket.sender && currentUser_ != recipient)
            return WebReply::text(404, {});
        if (request.method == QStringLiteral("GET")) {
            if (ticketAnswerStatus_ != 0)
                return jsonAnswer({{QStringLiteral("status"), ticketAnswerStatus_}});
            return jsonAnswer({{QStringLiteral("result"), QJsonObject{{QStringLiteral("send_ticket"), ticketObject(ticket)}}}});
        }
        const QByteArray ack = request.header("X-qxed-ack-status");
        if (ack != "allow" && ack != "reject")
            return WebReply::text(400, {});
        if (!recipient.isEmpty() && currentUser_ != recipient)
            return WebReply::text(403, {});
        // A decision may come before the file. Allowed after the upload, the ticket is "completed"
        // at once; allowed before it, the send status stays as it is and takeUpload() sets
        // "completed" when the bytes arrive.
        ticket.ackStatus = QString::fromLatin1(ack);
        if (ack == "allow" && ticket.sendStatus == QStringLiteral("upload_completed"))
            ticket.sendStatus = QStringLiteral("completed");
        ticketChanged(ticket);
        return WebReply::text(200, {});
    }
    return WebReply::text(404, {});
}

// Makes a node or gives an existing one a completely new entry, with a fresh inode and revision 1.
// Content and stored bytes of an existing node are not touched, so callers that put a file set or
// clear them themselves. The reference points into nodes_ and holds only until the tree changes.
EdiscService::Node& EdiscService::put(const QString& path, const QString& type)
{
    Node& node = nodes_[path];
    node.entry = QJsonObject{{QStringLiteral("name"), QUrl::fromPercentEncoding(lastSegment(path).toUtf8())},
                             {QStringLiteral("node_type"), type},
                             {QStringLiteral("inode"), QString::number(nextNode_++)},
                             {QStringLiteral("mod_revision"), 1},
                             {QStringLiteral("mod_type"), QStringLiteral("add")},
                             {QStringLiteral("mod_time"), QDateTime::currentSecsSinceEpoch()},
                             {QStringLiteral("file_size"), QStringLiteral("0")}};
    return node;
}

// Replaces a file's content the way an edit would: the inode stays, the revision goes up by one
// and the time becomes now. Stored bytes are dropped, or the old content would go on being served.
// An unknown path is left alone.
void EdiscService::changeFile(const QString& path, const QByteArray& content)
{
    const auto it = nodes_.find(path);
    if (it == nodes_.end())
        return;
    it->content = content;
    it->stored.reset();
    it->entry.insert(QStringLiteral("file_size"), QString::number(content.size()));
    it->entry.insert(QStringLiteral("mod_revision"), it->entry.value(QStringLiteral("mod_revision")).toInt() + 1);
    it->entry.insert(QStringLiteral("mod_time"), QDateTime::currentSecsSinceEpoch());
}

void EdiscService::addFolder(const QString& path)
{
    put(path, QStringLiteral("folder"));
}

void EdiscService::addFile(const QString& path, const QByteArray& content)
{
    Node& node = put(path, QStringLiteral("file"));
    node.content = content;
    node.stored.reset();
    node.entry.insert(QStringLiteral("file_size"), QString::number(content.size()));
}

void EdiscService::addShareInvitation(const QString& id, const QJsonObject& invitation)
{
    invitations_.insert(id, invitation);
}

void EdiscService::restoreNode(const QString& path, const QJsonObject& entry, const QByteArray& content)
{
    // The empty pointer is given its full type so that the other overload is chosen. That one
    // clears the content, so the bytes are set after it.
    restoreNode(path, entry, std::shared_ptr<const StoredBytes>());
    nodes_[path].content = content;
}

void EdiscService::restoreNode(const QString& path, const QJsonObject& entry, std::shared_ptr<const StoredBytes> stored)
{
    Node& node = put(path, entry.value(QStringLiteral("node_type")).toString());
    // Nodes are numbered anew in each run, so a plain inode such as "12" gives way to the one
    // put() has just assigned, which no other node has. One like "t7" comes from a ticket, whose
    // id lasts, and is kept.
    for (auto it = entry.constBegin(); it != entry.constEnd(); ++it)
        if (it.key() != QStringLiteral("inode") || it.value().toString().startsWith(QLatin1Char('t')))
            node.entry.insert(it.key(), it.value());
    node.content.clear();
    node.stored = std::move(stored);
}

void EdiscService::restoreTicket(const Ticket& ticket)
{
    tickets_.append(ticket);
    // The counter only moves up, so the order of restoring does not matter: after tickets 7 and 3
    // the next number is 8. An id that is not a number counts as 0 and moves nothing beyond 1.
    nextTicket_ = std::max(nextTicket_, ticket.id.toInt() + 1);
}

void EdiscService::restorePublicLink(const QString& id, const QString& path)
{
    publinks_.insert(id, path);
    nextPublink_ = std::max(nextPublink_, id.toInt() + 1);
}

void EdiscService::setQuota(std::uint64_t privateBytes, std::uint64_t shareBytes, std::uint64_t limit)
{
    quota_ = QJsonObject{{QStringLiteral("value_private"), QString::number(privateBytes)},
                         {QStringLiteral("value_shares"), QString::number(shareBytes)},
                         {QStringLiteral("limit"), QString::number(limit)}};
}

void EdiscService::setEntryField(const QString& path, const QString& key, const QJsonValue& value)
{
    const auto it = nodes_.find(path);
    if (it != nodes_.end())
        it->entry.insert(key, value);
}

void EdiscService::addManyFiles(const QString& folder, int count)
{
    if (!nodes_.contains(folder))
        addFolder(folder);
    // Names are padded to five digits, f00000.txt, f00001.txt and so on, so that up to 100000
    // files sort by name in the order they were made. Each holds its own number as text, which
    // tells them apart by content.
    for (int i = 0; i < count; ++i)
        addFile(folder + QStringLiteral("/f%1.txt").arg(i, 5, 10, QLatin1Char('0')), QByteArray::number(i));
}

// Figures set by setQuota() are given as they are and do not follow the tree. Without them the use
// is the sum of the nodes' sizes, against a limit of 2000000000 bytes.
QJsonObject EdiscService::quotaNow() const
{
    if (!quota_.isEmpty())
        return quota_;
    qint64 used = 0;
    for (const Node& node : nodes_)
        used += node.size();
    return QJsonObject{{QStringLiteral("value_private"), QString::number(used)},
                       {QStringLiteral("value_shares"), QStringLiteral("0")},
                       {QStringLiteral("limit"), QStringLiteral("2000000000")}};
}

WebReply EdiscService::quota(const QString&)
{
    return jsonAnswer({{QStringLiteral("result"), QJsonObject{{QStringLiteral("quotas"), QJsonArray{quotaNow()}}}}});
}

void EdiscService::ticketChanged(const Ticket& ticket)
{
    // Recorded first, then told to both users of the ticket. One who sent a file to himself hears
    // of it once, and a ticket without a recipient is told to its sender alone.
    changed();
    const QJsonObject event = ticketObject(ticket);
    tell(ticket.sender, QStringLiteral("edisc/send_ticket_changed"), event);
    const QString recipient = ticket.fields.value(QStringLiteral("recipient")).toString();
    if (!recipient.isEmpty() && recipient != ticket.sender)
        tell(recipient, QStringLiteral("edisc/send_ticket_changed"), event);
}

QJsonObject EdiscService::ticketEvent(const Ticket& ticket)
{
    return ticketObject(ticket);
}

void EdiscService::takeOffer(const QString& id)
{
    for (Ticket& ticket : tickets_)
        if (ticket.id == id && !ticket.offerTaken) {
            ticket.offerTaken = true;
            changed();
        }
}

void EdiscService::setTicketSendStatus(const QString& id, const QString& sendStatus)
{
    for (Ticket& ticket : tickets_)
        if (ticket.id == id) {
            ticket.sendStatus = sendStatus;
            ticketChanged(ticket);
        }
}

// Answers with bytes held in memory and applies the download fault, if one is left. Nothing at all
// in `bytes` means that they could not be read, which is a 500; an empty file is a value and is
// served as one. Downloads with a fault are counted too.
WebReply EdiscService::fileBody(const QJsonObject& entry, const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return WebReply::text(500, {});
    const QByteArray& content = *bytes;
    ++downloads_;
    WebReply reply = WebReply::text(200, content, "application/octet-stream");
    reply.withHeader("X-Qxed-Metadata", metadataHeader(entry));
    if (downloadFaultsLeft_ <= 0)
        return reply;
    --downloadFaultsLeft_;
    const qsizetype half = content.size() / 2;
    switch (downloadFault_) {
    case DownloadFault::None:
        break;
    case DownloadFault::Slow:
        // About sixteen pieces whatever the size: 1600 bytes go 100 at a time, 20 ms apart. The
        // lower bound is for files under 16 bytes, where the division gives 0.
        reply.inPieces(std::max<qsizetype>(1, content.size() / 16), std::chrono::milliseconds(20));
        break;
    case DownloadFault::Stalled:
        reply.stallAfter = half;
        break;
    case DownloadFault::Reset:
        // The head is written by hand to promise more than is sent: for a file of 1000 bytes it
        // says 1000 and 500 follow.
        return WebReply::raw("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                             + QByteArray::number(content.size()) + "\r\n\r\n" + content.left(half));
    case DownloadFault::Short:
        reply.framing = WebReply::Framing::Close;
        // Here the whole file is sent but 100 bytes more are announced, so the client waits for a
        // rest that does not come before the connection closes.
        reply.withHeader("Content-Length", QByteArray::number(content.size() + 100));
        break;
    case DownloadFault::LongWithoutLength:
        reply.framing = WebReply::Framing::Close;
        // 64 bytes too many, in a reply ended by the close of the connection. The file's size in
        // the metadata header is what shows the client that they do not belong to it.
        reply.body += QByteArray(64, 'x');
        break;
    }
    return reply;
}

WebReply EdiscService::fileBody(const QJsonObject& entry, const QByteArray& content,
                                const std::shared_ptr<const StoredBytes>& stored)
{
    if (!stored)
        return fileBody(entry, std::optional(content));
    // The faults cut or lengthen the bytes, so while one is left the file is read whole rather
    // than streamed. Stored bytes that offer no stream go the same way.
    if (downloadFaultsLeft_ > 0 || !stored->stream)
        return fileBody(entry, stored->read());
    WebReply reply = streamed(*stored, "application/octet-stream");
    // A stream that could not be opened is answered without metadata and is not counted as a
    // download.
    if (reply.status != 200)
        return reply;
    ++downloads_;
    return reply.withHeader("X-Qxed-Metadata", metadataHeader(entry));
}

WebReply EdiscService::streamed(const StoredBytes& stored, const QByteArray& type)
{
    WebReply reply = WebReply::text(200, {}, type);
    // The store may give no source, for instance when it finds a small file changed on the disk.
    // Asking before the answer is sent still allows a proper 500 instead of a body that breaks
    // off.
    reply.source = stored.stream();
    return reply.source ? reply : WebReply::text(500, {});
}

QJsonObject EdiscService::ticketEntry(const Ticket& ticket) const
{
    return QJsonObject{{QStringLiteral("name"), ticket.id + QLatin1Char(',') + ticket.fields.value(QStringLiteral("file_name")).toString()},
                       {QStringLiteral("node_type"), QStringLiteral("file")},
                       {QStringLiteral("inode"), QStringLiteral("t%1").arg(ticket.id)},
                       {QStringLiteral("rec_mod_revision"), 1},
                       {QStringLiteral("mod_time"), ticket.uploadedAt},
                       {QStringLiteral("file_size"), QString::number(ticket.fileSize())},
                       {QStringLiteral("sender"), ticket.sender},
                       {QStringLiteral("recipient"), ticket.fields.value(QStringLiteral("recipient")).toString()}};
}

// Serves a ticket's file from the inbox or the outbox. "7%2Ca.txt" names ticket 7; the part after
// the comma is not compared. The inbox is for the recipient, and only after allowing the ticket,
// the outbox for its sender; others get 403. A ticket whose file has not come yet answers 404,
// like an unknown one.
WebReply EdiscService::ticketFile(const WebRequest& request, const QString& path, bool inbox)
{
    const QString name = lastSegment(path);
    const QString id = name.section(QStringLiteral("%2C"), 0, 0);
    for (const Ticket& ticket : tickets_) {
        if (ticket.id != id || !ticket.hasFile())
            continue;
        const QString recipient = ticket.fields.value(QStringLiteral("recipient")).toString();
        if (inbox && (currentUser_ != recipient || ticket.ackStatus != QStringLiteral("allow")))
            return WebReply::text(403, {});
        if (!inbox && currentUser_ != ticket.sender)
            return WebReply::text(403, {});
        const QJsonObject entry = ticketEntry(ticket);
        // A request for the metadata alone gets the header with an empty 204, and does not count
        // as a download or use up a download fault.
        if (request.url.query(QUrl::FullyEncoded) == QStringLiteral("skip_content=true")) {
            WebReply reply = WebReply::text(204, {});
            return reply.withHeader("X-Qxed-Metadata", metadataHeader(entry));
        }
        return fileBody(entry, ticket.file, ticket.storedFile);
    }
    return WebReply::text(404, {});
}

WebReply EdiscService::read(const WebRequest& request, const QString& path)
{
    if (path.startsWith(QStringLiteral("/me/file/inbox/")) || path.startsWith(QStringLiteral("/me/file/outbox/"))) {
        WebReply reply = ticketFile(request, path, path.startsWith(QStringLiteral("/me/file/inbox/")));
        // Only a 404 goes on to the tree, where a node may lie at this path without a ticket, for
        // instance one copied into the outbox. A 403 stands: looking further would hand out the
        // file that was just refused.
        if (reply.status != 404 || !nodes_.contains(path))
            return reply;
    }
    const auto it = nodes_.constFind(path);
    if (it == nodes_.constEnd())
        return WebReply::text(404, {});
    const QJsonObject& entry = it->entry;
    if (request.url.query(QUrl::FullyEncoded) == QStringLiteral("skip_content=true")) {
        WebReply reply = WebReply::text(204, {});
        return reply.withHeader("X-Qxed-Metadata", metadataHeader(entry));
    }
    if (entry.value(QStringLiteral("node_type")).toString() == QStringLiteral("file"))
        return fileBody(entry, it->content, it->stored);
    QJsonArray children;
    for (auto child = nodes_.constBegin(); child != nodes_.constEnd(); ++child)
        if (isBelow(child.key(), path) && !child.key().mid(path.size() + 1).contains(QLatin1Char('/')))
            children.append(child->entry);
    // The inbox holds the files the user accepted.
    if (path == QStringLiteral("/me/file/inbox"))
        for (const Ticket& ticket : tickets_)
            if (ticket.hasFile() && ticket.ackStatus == QStringLiteral("allow")
                && ticket.fields.value(QStringLiteral("recipient")).toString() == currentUser_)
                children.append(ticketEntry(ticket));
    WebReply reply = jsonAnswer({{QStringLiteral("result"), QJsonObject{{QStringLiteral("children"), children}}}});
    return reply.withHeader("X-Qxed-Metadata", metadataHeader(entry));
}

WebReply EdiscService::write(const WebRequest& request, const QString& path)
{
    // Uploads to the outbox come first, as they are judged by their ticket and not by their place.
    // A second upload for the same ticket would otherwise meet a 409 from the node the first one
    // made.
    if (isTicketUpload(request, path))
        return upload(request, path);
    if (const std::optional<WebReply> refusal = placeRefusal(path))
        return *refusal;

    if (request.hasHeader("X-qxed-source-uri")) {
        // The header names the source without its leading slash, while the tree's keys have one.
        const QString source = QLatin1Char('/') + QString::fromUtf8(request.header("X-qxed-source-uri"));
        // A folder cannot be put inside itself: that is a conflict, 409, while a source that is
        // not there gives 404.
        if (!nodes_.contains(source) || path == source || isBelow(path, source))
            return WebReply::text(nodes_.contains(source) ? 409 : 404, "{}", "application/json");
        const bool move = request.header("X-qxed-delete-source-path") == "true";
        // The copies are gathered apart, because inserting into nodes_ while walking through it
        // would disturb the walk. Copying "/a" to "/b" turns the key "/a/x" into "/b/x": the
        // target followed by what comes after the source's own path.
        QMap<QString, Node> copies;
        for (auto it = nodes_.constBegin(); it != nodes_.constEnd(); ++it)
            if (it.key() == source || isBelow(it.key(), source))
                copies.insert(path + it.key().mid(source.size()), *it);
        // The old nodes go only after the copies are made, and before these are inserted. The
        // reply of remove() is not needed here.
        if (move)
            remove(source);
        for (auto it = copies.begin(); it != copies.end(); ++it) {
            it->entry.insert(QStringLiteral("name"), QUrl::fromPercentEncoding(lastSegment(it.key()).toUtf8()));
            nodes_.insert(it.key(), *it);
        }
        return entryAnswer(nodes_.value(path).entry, 201);
    }
    const QJsonObject metadata =
        QJsonDocument::fromJson(request.header("X-qxed-metadata")).object();
    if (metadata.value(QStringLiteral("node_type")).toString() == QStringLiteral("symlink")) {
        Node& node = put(path, QStringLiteral("symlink"));
        node.entry.insert(QStringLiteral("symlink_metadata"), metadata.value(QStringLiteral("symlink_metadata")));
        return entryAnswer(node.entry, 201);
    }
    if (metadata.value(QStringLiteral("node_type")).toString() == QStringLiteral("folder")) {
        addFolder(path);
        return entryAnswer(nodes_.value(path).entry, 201);
    }
    // Checked again although a streamed body passed this at its head: the tree may have grown
    // since then. 507 tells the client that the quota is used up, unlike the 503 of cannotStore().
    if (!fits(request.bodyLength))
        return jsonStatus(507);
    if (const std::shared_ptr<UploadStore> store = storeOf(request))
        return WebReply::deferred([this, path, store](const WebReply::Answer& answer) {
            // The store lives until it told what it made of the body.
            store->whenStored([this, path, answer, store](std::shared_ptr<const StoredBytes> stored) {
                // The keeping() around the handler ended when the deferred reply was returned, so
                // the change needs one of its own here, or it could not be undone.
                answer(keeping([&] { return storedWrite(path, stored); }));
            });
        });
    addFile(path, request.body);
    // An uploaded file is dated when it came, so a list shows it as new.
    nodes_[path].entry.insert(QStringLiteral("mod_time"), QDateTime::currentSecsSinceEpoch());
    return entryAnswer(nodes_.value(path).entry, 201);
}

// Puts a file into the tree once its bytes are stored. The place is judged again, because other
// requests were served meanwhile: another upload may have taken the path, or the folder may be
// gone.
WebReply EdiscService::storedWrite(const QString& path, const std::shared_ptr<const StoredBytes>& stored)
{
    if (!stored)
        return cannotStore();
    if (nodes_.contains(path))
        return WebReply::text(409, "{}", "application/json");
    const auto parent = nodes_.constFind(parentOf(path));
    if (parent == nodes_.constEnd() || parent->entry.value(QStringLiteral("node_type")).toString() != QStringLiteral("folder"))
        return WebReply::text(404, "{}", "application/json");
    Node& node = put(path, QStringLiteral("file"));
    node.stored = stored;
    node.entry.insert(QStringLiteral("file_size"), QString::number(stored->size));
    // Copied before the callbacks run: they may change the tree, and the reference could then no
    // longer be used for the answer.
    const QJsonObject entry = node.entry;
    if (onTreeChanged)
        onTreeChanged();
    changed();
    return entryAnswer(entry, 201);
}

bool EdiscService::isTicketUpload(const WebRequest& request, const QString& path)
{
    return path.startsWith(QStringLiteral("/me/file/outbox/")) && !request.hasHeader("X-qxed-source-uri");
}

std::optional<WebReply> EdiscService::placeRefusal(const QString& path) const
{
    if (nodes_.contains(path))
        return jsonStatus(409);
    const auto parent = nodes_.constFind(parentOf(path));
    if (parent == nodes_.constEnd() || parent->entry.value(QStringLiteral("node_type")).toString() == QStringLiteral("file"))
        return jsonStatus(404);
    return std::nullopt;
}

// Tells why an upload to the outbox cannot be taken: no such ticket (404), a ticket of another
// sender (403), or a length other than announced (400). The user is taken from the request, not
// from currentUser_, because this also runs at the request's head, before serve() has set it.
std::optional<WebReply> EdiscService::ticketRefusal(const WebRequest& request, const QString& path) const
{
    // "<id>,<name>" with the comma escaped, as the outbox names a ticket's file.
    const QString id = lastSegment(path).section(QStringLiteral("%2C"), 0, 0);
    const auto ticket = std::find_if(tickets_.cbegin(), tickets_.cend(), [&](const Ticket& one) { return one.id == id; });
    if (ticket == tickets_.cend())
        return WebReply::text(404, {});
    if (const QString user = userOf(request); ticket->sender != user && !user.isEmpty())
        return WebReply::text(403, {});
    // Lengths are compared as text, since the ticket holds the client's "file_size" as it came: a
    // body of 1024 bytes needs exactly "1024".
    if (QString::number(request.bodyLength) != ticket->fields.value(QStringLiteral("file_size")).toString())
        return WebReply::text(400, {});
    return std::nullopt;
}

// Judges an upload before its body comes, with the same checks that the handler makes afterwards.
// It is const and uses up nothing; even the 401 is made without refuse(), because serve() checks
// the session itself and counts the refusal there.
std::optional<WebReply> EdiscService::refusalAtHead(const WebRequest& head) const
{
    const QString path = head.url.path(QUrl::FullyEncoded);
    if (!authorised(head))
        return WebServiceFixture::unauthorized();
    if (isTicketUpload(head, path))
        return ticketRefusal(head, path);
    if (std::optional<WebReply> refusal = placeRefusal(path))
        return refusal;
    if (!fits(head.bodyLength))
        return jsonStatus(507);
    return std::nullopt;
}

// Filling the quota exactly is allowed: with a limit of 2000000000 and 1999999000 used, 1000 more
// bytes fit and 1001 do not. A figure that is missing or not a number counts as 0.
bool EdiscService::fits(qint64 bytes) const
{
    const QJsonObject quota = quotaNow();
    const auto number = [&](const char* key) { return quota.value(QLatin1String(key)).toString().toLongLong(); };
    return number("value_private") + number("value_shares") + bytes <= number("limit");
}

// Takes the file of a ticket, either through a store with a deferred answer or from memory at
// once. Either way it may be held until releaseUploads(), so that a test can look at the time
// between the upload and its effect.
WebReply EdiscService::upload(const WebRequest& request, const QString& path)
{
    if (uploadFailuresLeft_ > 0) {
        --uploadFailuresLeft_;
        return WebReply::text(uploadFailureStatus_, {});
    }
    if (const std::optional<WebReply> refusal = ticketRefusal(request, path))
        return *refusal;
    const QString name = lastSegment(path);
    const QString id = name.section(QStringLiteral("%2C"), 0, 0);
    for (Ticket& ticket : tickets_) {
        if (ticket.id != id)
            continue;
        const QString ticketId = ticket.id;
        const QByteArray body = request.body;
        const QJsonObject metadata = QJsonDocument::fromJson(request.header("X-qxed-metadata")).object();
        // Decided when the request is handled, not when its bytes are stored, so it is the next
        // uploads to come that are held, however long each takes to write.
        const bool hold = uploadsToHold_ > 0;
        if (hold)
            --uploadsToHold_;
        if (const std::shared_ptr<UploadStore> store = storeOf(request))
            return WebReply::deferred([this, ticketId, path, metadata, store, hold](const WebReply::Answer& answer) {
                store->whenStored([this, ticketId, path, metadata, answer, hold, store](std::shared_ptr<const StoredBytes> stored) {
                    // Both the change and the answer lie in this call, so a held upload has
                    // neither taken effect nor been answered until it is released.
                    const auto take = [this, ticketId, path, metadata, answer, stored] {
                        answer(keeping([&] { return storedUpload(ticketId, path, metadata, stored); }));
                    };
                    if (hold)
                        heldUploads_.append(take);
                    else
                        take();
                });
            });
        // The ticket is looked for by its id when this runs. A reference caught now could be left
        // dangling if tickets were added while the upload is held.
        const auto take = [this, ticketId, body, path] {
            for (Ticket& held : tickets_)
                if (held.id == ticketId)
                    takeUpload(held, body);
            addFile(path, body);
            // Listed under the node the upload's answer named.
            nodes_[path].entry.insert(QStringLiteral("inode"), QStringLiteral("t%1").arg(ticketId));
        };
        if (hold) {
            heldUploads_.append(take);
        } else {
            take();
        }
        WebReply reply = WebReply::text(201, {});
        // The answer is made now, but its head waits with the upload; releaseUploads() lets it go
        // after the bytes were taken.
        reply.stallBeforeHead = hold;
        return reply.withHeader("X-Qxed-Metadata", metadataHeader(uploadedEntry(metadata, id, name)));
    }
    return WebReply::text(404, {});
}

// Tells whether a PUT carries a file's bytes: copies, moves, folders and symlinks do not. Metadata
// that is missing or names no type counts as a file.
bool EdiscService::bringsFile(const WebRequest& request)
{
    if (request.hasHeader("X-qxed-source-uri"))
        return false;
    const QString type =
        QJsonDocument::fromJson(request.header("X-qxed-metadata")).object().value(QStringLiteral("node_type")).toString();
    return type != QStringLiteral("folder") && type != QStringLiteral("symlink");
}

// Gives the store that holds the request's bytes: the one they were streamed into, else a new one
// that gets the whole body now. Without storeUpload there is none, and the caller keeps the bytes
// in memory.
std::shared_ptr<EdiscService::UploadStore> EdiscService::storeOf(const WebRequest& request) const
{
    if (auto streamed = std::dynamic_pointer_cast<UploadStore>(request.bodySink))
        return streamed;
    if (!storeUpload)
        return nullptr;
    std::shared_ptr<UploadStore> store = storeUpload();
    store->write(request.body);
    store->finish();
    return store;
}

WebReply EdiscService::storedUpload(const QString& ticketId, const QString& path, const QJsonObject& metadata,
                                    const std::shared_ptr<const StoredBytes>& stored)
{
    if (!stored)
        return cannotStore();
    for (Ticket& ticket : tickets_) {
        if (ticket.id != ticketId)
            continue;
        // The ticket is brought up to date first, then the node is put in. put() gives the node a
        // plain number, which is why the inode is set afterwards.
        takeUpload(ticket, {}, stored);
        Node& node = put(path, QStringLiteral("file"));
        node.stored = stored;
        node.entry.insert(QStringLiteral("file_size"), QString::number(stored->size));
        // Listed under the node the upload's answer names.
        node.entry.insert(QStringLiteral("inode"), QStringLiteral("t%1").arg(ticketId));
        WebReply reply = WebReply::text(201, {});
        return reply.withHeader("X-Qxed-Metadata", metadataHeader(uploadedEntry(metadata, ticketId, lastSegment(path))));
    }
    // The ticket went while its file was being stored.
    return WebReply::text(404, {});
}

void EdiscService::takeUpload(Ticket& ticket, const QByteArray& body, std::shared_ptr<const StoredBytes> stored)
{
    ticket.file = stored ? QByteArray() : body;
    ticket.storedFile = std::move(stored);
    ticket.uploadedAt = QDateTime::currentSecsSinceEpoch();
    // A recipient who allowed the ticket before the file came has nothing more to decide, so the
    // ticket is completed at once; otherwise it waits for the decision.
    ticket.sendStatus = ticket.ackStatus == QStringLiteral("allow") ? QStringLiteral("completed")
                                                                     : QStringLiteral("upload_completed");
    ticket.copyOwed = copiesBackFrom_.contains(ticket.fields.value(QStringLiteral("recipient")).toString());
    ticketChanged(ticket);
}

void EdiscService::releaseUploads()
{
    // The list is emptied before the calls run, so an upload held in the meantime is kept for the
    // next release. The stalled answers go last: a client that gets one finds the upload already
    // in effect.
    for (const auto& take : std::exchange(heldUploads_, {}))
        take();
    fixture_->releaseStalled();
}

WebReply EdiscService::remove(const QString& path)
{
    const auto it = nodes_.constFind(path);
    if (it == nodes_.constEnd())
        return WebReply::text(404, {});
    // Copied because the answer describes the removed node, and the iterator ends with it. A
    // folder takes along whatever lies below it.
    const QJsonObject entry = it->entry;
    nodes_.removeIf([&](const auto& node) { return node.key() == path || isBelow(node.key(), path); });
    WebReply reply = WebReply::text(200, {});
    return reply.withHeader("X-Qxed-Metadata", metadataHeader(entry));
}

// Answers an invitation and, for a PUT, records the decision first. Allowing makes a symlink at
// the place the client names; a taken place gives 409 before anything is recorded, so the client
// can try another name.
WebReply EdiscService::share(const WebRequest& request, const QString& path)
{
    const QString id = path.mid(QStringLiteral("/share/invitation/").size());
    const auto it = invitations_.constFind(id);
    if (it == invitations_.constEnd())
        return WebReply::text(404, {});
    if (request.method == QStringLiteral("PUT")) {
        const QByteArray ack = request.header("X-qxed-ack-status");
        if (ack == "allow") {
            const QString link = QLatin1Char('/') + QString::fromUtf8(request.header("X-qxed-symlink-uri"));
            if (nodes_.contains(link))
                return WebReply::text(409, {});
            Node& node = put(link, QStringLiteral("symlink"));
            node.entry.insert(QStringLiteral("symlink_metadata"),
                              QJsonObject{{QStringLiteral("name_slot"), QStringLiteral("share,") + id},
                                          {QStringLiteral("path"), QStringLiteral("/")}});
        } else if (ack != "reject") {
            return WebReply::text(400, {});
        }
        shareDecisions_.insert(id, QString::fromLatin1(ack));
        if (ack == "allow" && onTreeChanged)
            onTreeChanged();
        if (ack == "allow")
            changed();
        // Told to the owner inside the request, so the event waits in heldEvents_ and is lost with
        // the decision if the change cannot be kept.
        tell(owner_, QStringLiteral("edisc/share_changed"),
             {{QStringLiteral("invitation_id"), id}, {QStringLiteral("decision"), QString::fromLatin1(ack)}});
    }
    return jsonAnswer({{QStringLiteral("result"), *it}});
}

WebReply EdiscService::publink(const WebRequest& request)
{
    const QString source = QLatin1Char('/') + QString::fromUtf8(request.header("X-qxed-source-uri"));
    if (!nodes_.contains(source))
        return WebReply::text(404, {});
    // As with tickets, running out lasts for the rest of the run, while a refused reservation may
    // succeed later. The tickets' counter is passed on unchanged, because reserveNumbers takes
    // both.
    if (nextPublink_ > kMostPublicLinks)
        return outOfNumbers("public link");
    if (reserveNumbers && !reserveNumbers(nextTicket_, nextPublink_ + 1))
        return WebReply::text(503, {});
    const QByteArray id = QByteArray::number(nextPublink_++);
    // The link holds the path, not the content: it serves what lies there at each request, and
    // answers 404 once the file is moved or removed.
    publinks_.insert(QString::fromLatin1(id), source);
    if (onNumberGiven)
        onNumberGiven();
    changed();
    WebReply reply = WebReply::text(201, {});
    reply.withHeader("X-qxed-publink-managed-link", fixture_->url(QStringLiteral("/p/") + QString::fromLatin1(id)).toEncoded());
    return reply.withHeader("X-Qxed-Publink-Id", id);
}

WebReply EdiscService::publicFile(const QString& path)
{
    const auto node = nodes_.constFind(publinks_.value(path.mid(QStringLiteral("/p/").size())));
    if (node == nodes_.constEnd() || node->entry.value(QStringLiteral("node_type")).toString() != QStringLiteral("file"))
        return WebReply::text(404, {});
    const QString name = node->entry.value(QStringLiteral("name")).toString();
    // Typed by its name, so that a browser shows a picture or a text rather than saving it.
    const QByteArray type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toLatin1();
    // This 500 stands when neither branch below gives a reply, which is when the bytes could not
    // be read.
    WebReply reply = WebReply::text(500, {});
    if (node->stored && node->stored->stream) {
        reply = streamed(*node->stored, type);
    } else if (const std::optional<QByteArray> bytes = node->bytes()) {
        reply = WebReply::text(200, *bytes, type);
    }
    if (reply.status != 200)
        return reply;
    // The name is percent-encoded in the extended form of the parameter, so that letters outside
    // ASCII, quotes and line breaks cannot spoil the header.
    return reply.withHeader("Content-Disposition",
                            "inline; filename*=UTF-8''" + QUrl::toPercentEncoding(name));
}

} // namespace peer
