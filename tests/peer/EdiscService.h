#pragma once

#include "tests/peer/web/WebBodySink.h"
#include "tests/peer/web/WebBodySource.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>

namespace peer {

class TestCertificateAuthority;

// The loopback e-disc service. "PUT /signin" with "Authorization: IMToken <token>" opens a
// session: the cookies "rID" and "sessionID" and the "X-qxed-security-token" header. Every other
// request must carry that session ("Cookie: rID=…;sessionId=…", the token and
// "X-qxed-api-version: 6") or gets 401. Routes read the path as sent (escaped), so a name is
// one segment whatever it holds:
// - "PUT /send_ticket" {"send_ticket": {"recipient", "file_name", "file_size"}} makes a ticket
//   from the session's user, answered under {"result": {"send_ticket": …}}; "GET /send_ticket/<id>"
//   answers it, "PUT /send_ticket/<id>" with "X-qxed-ack-status" allow/reject records the decision;
// - "PUT /me/file/outbox/<id>%2C<name>" takes the ticket's file (its body must be the ticket's size);
// - "GET /me/quota/<name>" {"result": {"quotas": [{"value_private", "value_shares", "limit"}]}};
// - "GET <slot>/file/<scope>/<path>": a folder answers its entry in "X-Qxed-Metadata" and
//   {"result": {"children": […]}}; a file its bytes; with "?skip_content=true" 204 and the entry;
// - "PUT /me/file/…": with "X-qxed-source-uri" a rename, move or copy ("X-qxed-delete-source-path"
//   "true" moves); with "X-qxed-metadata" of a "folder" a new folder; else a new file of the body;
//   answered 201 with the entry in "X-Qxed-Metadata" and a JSON body; a new file that would
//   take the used bytes beyond the quota's limit gets 507;
// - "DELETE /me/file/…" removes the entry and what lies below it;
// - "GET|PUT /share/invitation/<id>": an invitation under {"result": …}; PUT with "allow" and
//   "X-qxed-symlink-uri" makes a link to the shared folder there;
// - "PUT /me/publink" with "X-qxed-source-uri": "X-qxed-publink-managed-link" and "X-Qxed-Publink-Id";
//   that link ("GET /p/<id>") answers the file's bytes to anyone.
// Every entry carries "mod_time" (seconds since 1970) from when it was made or last changed.
// "PUT /signout" ends the session with "deleted" cookies. Any route can be made to fail once.
// Other users (addUser) sign in with their own tokens: tickets pass between any two of them.
// A ticket's sender uploads into "outbox/<id>%2C<name>"; once the recipient allowed it and the
// upload is complete the ticket is "completed" and the recipient reads the file from
// "inbox/<id>%2C<name>" (its entry carries "sender" and "recipient"), which the recipient's inbox
// lists. Every change of a ticket
// goes to both users through the event sink as "edisc/send_ticket_changed".
class EdiscService {
public:
    // A file's bytes that lie in a file of their own rather than in memory (an earlier run's, or
    // an upload its keeper stored): read when they are asked for, and checked.
    struct StoredBytes {
        QString name; // how their keeper names them
        qint64 size = 0;
        // The bytes, or none when they cannot be read or are no longer those stored.
        std::function<std::optional<QByteArray>()> read;
        // The bytes as a download body, read in pieces.
        std::function<std::shared_ptr<WebBodySource>()> stream;
    };
    struct Ticket {
        QString id;
        QString sender;
        QJsonObject fields; // as the client sent them
        QString sendStatus = QStringLiteral("in_progress");
        QString ackStatus = QStringLiteral("unknown");
        QByteArray file;    // the upload, once it came
        std::shared_ptr<const StoredBytes> storedFile; // or the upload of an earlier run
        qint64 uploadedAt = 0; // when it came, in seconds since 1970
        // A session of the recipient acknowledged the event that offered it.
        bool offerTaken = false;
        // Its recipient owes the sender a copy of the file (sendsCopiesBack): owed with the
        // upload, in the same change, and owed no longer with the copy's ticket.
        bool copyOwed = false;
        bool hasFile() const { return !file.isNull() || storedFile; }
        qint64 fileSize() const { return storedFile ? storedFile->size : file.size(); }
        std::optional<QByteArray> fileBytes() const { return storedFile ? storedFile->read() : std::optional(file); }
    };
    // One node of the disc, by its content path as sent ("/me/file/user/a%20b").
    struct Node {
        QJsonObject entry;
        QByteArray content;
        std::shared_ptr<const StoredBytes> stored; // or, a file of an earlier run, its bytes there
        qint64 size() const { return stored ? stored->size : content.size(); }
        std::optional<QByteArray> bytes() const { return stored ? stored->read() : std::optional(content); }
    };
    // A way to answer the next request of a route wrongly.
    struct Fault {
        int status = 0; // this status instead of the route's (0: the route's)
        enum class Metadata { Kept, Missing, BadEscapes, NotJSON } metadata = Metadata::Kept;
        enum class Body { Kept, NotJSON, Empty } body = Body::Kept;
        bool lowerCaseNames = false; // every header name in lower case
        bool drop = false;           // the connection closed before any answer
        bool untaken = false;        // with drop: closed before the service took the request
        bool slow = false;           // the body in 1 KiB pieces, 10 ms apart
        qsizetype stallAfter = -1;   // the body held back after this many bytes (until released)
        bool stallBeforeHead = false; // the whole answer held back (until released)
        int repeat = 1;              // how many requests in a row it spoils
    };

    // How the next file downloads are answered.
    enum class DownloadFault {
        None,
        Slow,              // in small pieces with pauses
        Stalled,           // half of the body, then nothing until releaseStalled()
        Reset,             // half of the body, then the connection closed
        Short,             // a "Content-Length" beyond the body, which ends with the connection
        LongWithoutLength, // more bytes than the entry's "file_size", no length, ended by closing
    };

    // `owner`: the number whose token opens sessions (the tickets' sender).
    EdiscService(const QString& token, const QString& owner);
    EdiscService(const QString& token, const QString& owner, const TestCertificateAuthority& authority);
    ~EdiscService();
    EdiscService(const EdiscService&) = delete;
    EdiscService& operator=(const EdiscService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }

    const QList<Ticket>& tickets() const { return tickets_; }
    // The ticket as its events and answers describe it.
    static QJsonObject ticketEvent(const Ticket& ticket);
    // Another user, whose token opens sessions of their own.
    void addUser(const QString& token, const QString& number);
    // The ticket expires (or is otherwise changed) on the service's side; both users hear of it.
    void setTicketSendStatus(const QString& id, const QString& sendStatus);
    // A session of the ticket's recipient acknowledged the event that offered it: it is not
    // offered again (kept like the rest of the ticket).
    void takeOffer(const QString& id);
    // The next ticket answers carry this top-level "status" (0: none).
    void setTicketAnswerStatus(int status) { ticketAnswerStatus_ = status; }
    void setDownloadFault(DownloadFault fault, int count = 1)
    {
        downloadFault_ = fault;
        downloadFaultsLeft_ = count;
    }
    // File downloads answered so far (metadata questions not counted).
    int downloads() const { return downloads_; }
    // A file another user sends through a new ticket, uploaded at once; both users hear of the
    // ticket. Answers its id (none when no number can be given: nothing is sent).
    QString sendFileBetween(const QString& sender, const QString& recipient, const QString& fileName, const QByteArray& bytes);
    // The same with bytes already stored (a copy of a file that came).
    QString sendFileBetween(const QString& sender, const QString& recipient, const QString& fileName,
                            std::shared_ptr<const StoredBytes> stored);
    // Files uploaded to `user` owe their senders a copy back, sent by sendCopyBack.
    void sendsCopiesBack(const QString& user) { copiesBackFrom_.insert(user); }
    // The copy a ticket's recipient owes its sender, sent now through a new ticket, which both
    // hear of; its id, or none when none is owed or no number can be given (it stays owed).
    QString sendCopyBack(const QString& ticketId);
    // A ticket sent to the owner by someone else, to be fetched by its id.
    void addIncomingTicket(const QString& id, const QString& sender, const QJsonObject& fields);
    int signIns() const { return signIns_; }
    // The client metadata of the last sign-in (decoded), empty before one.
    const QJsonObject& lastClientMetadata() const { return clientMetadata_; }
    // The next `count` ticket requests are answered with `status` and no ticket.
    void failTickets(int status, int count = 1);
    // The next `count` uploads are answered with `status` and their files are not kept.
    void failUploads(int status, int count = 1);
    // The next `count` uploads into the outbox stay in transit: their answers are held back and
    // the tickets take their files only on releaseUploads(), as if the bytes were still flowing.
    void holdUploads(int count) { uploadsToHold_ = count; }
    int heldUploads() const { return int(heldUploads_.size()); }
    void releaseUploads();
    // The next request whose method is `method` and whose path as sent begins with `pathPrefix`.
    void injectFault(const QString& method, const QString& pathPrefix, const Fault& fault);
    void clearFaults() { faults_.clear(); }
    // The current session stops being valid: the next request is answered 401.
    void expireSession() { ++session_; }
    // The next `count` sign-ins are refused with `status` (401 or 403), opening no session.
    void failSignIns(int status, int count = 1);
    // The next `count` requests that carry a valid session are answered 401 all the same.
    void refuseSessions(int count) { refusalsLeft_ = count; }
    int signOuts() const { return signOuts_; }
    // Sign-ins tried (refused ones too) and the requests seen, in order, as "METHOD /path".
    int signInAttempts() const { return signInAttempts_; }
    const QStringList& requestLog() const { return requestLog_; }

    // Told of what the IM server pushes to a user as an "edisc/…" event: a ticket whose upload
    // completed ("edisc/send_ticket_changed" with the ticket) and a share answered
    // ("edisc/share_changed" with the invitation's id and decision).
    using EventSink = std::function<void(const QString& user, const QString& type, const QJsonObject& event)>;
    void setEventSink(EventSink sink) { eventSink_ = std::move(sink); }

    // The quota answer: bytes of the own files, of shares and the limit (by default the bytes
    // held and 2,000,000,000). Uploads beyond the limit are refused.
    void setQuota(std::uint64_t privateBytes, std::uint64_t shareBytes, std::uint64_t limit);
    // The file changes on the service: new content, its revision raised, dated now.
    void changeFile(const QString& path, const QByteArray& content);
    // Changes one key of a node's entry ("mod_type", "flags", "mod_time", "sender", "inode"...).
    void setEntryField(const QString& path, const QString& key, const QJsonValue& value);
    // `count` small files "f00000.txt"… in the folder (made when missing).
    void addManyFiles(const QString& folder, int count);
    // Requests that were refused for want of a valid session.
    int unauthorizedAnswers() const { return unauthorized_; }

    // The disc: folders and files by their content path as sent.
    void addFolder(const QString& path);
    void addFile(const QString& path, const QByteArray& content);
    // Takes a node (and what lies below it) off the disc.
    void removeNode(const QString& path) { remove(path); }
    const QMap<QString, Node>& nodes() const { return nodes_; }
    void addShareInvitation(const QString& id, const QJsonObject& invitation);
    QJsonObject shareInvitation(const QString& id) const { return invitations_.value(id); }
    // Told after a client's request may have changed the own files (a write, a removal, a share
    // accepted).
    std::function<void()> onTreeChanged;
    // A node as an earlier run left it: its entry (with a fresh "inode", but for a ticket's
    // "t<id>", which no other node takes) and its bytes.
    void restoreNode(const QString& path, const QJsonObject& entry, const QByteArray& content);
    // The same with its bytes left where they are stored (none for a folder).
    void restoreNode(const QString& path, const QJsonObject& entry, std::shared_ptr<const StoredBytes> stored);
    // A ticket as an earlier run left it (its number is kept from being given again).
    void restoreTicket(const Ticket& ticket);
    // The public links given: id → the content path it shows; one of an earlier run again.
    const QMap<QString, QString>& publicLinks() const { return publinks_; }
    void restorePublicLink(const QString& id, const QString& path);
    // Told after anything a user keeps changed: the own files (a write, a removal, a share
    // accepted), a ticket (made, uploaded, decided) or a public link given.
    std::function<void()> onChanged;
    // The decisions on invitations: id → "allow" or "reject".
    const QMap<QString, QString>& shareDecisions() const { return shareDecisions_; }
    // The numbers the next ticket and the next public link take (set when the service starts on
    // a kept record, so that no id is given twice); told after each one given.
    int nextTicketNumber() const { return nextTicket_; }
    int nextPublicLinkNumber() const { return nextPublink_; }
    void setNextNumbers(int ticket, int publicLink)
    {
        nextTicket_ = ticket;
        nextPublink_ = publicLink;
    }
    std::function<void()> onNumberGiven;
    // The most of each number handed out: at the bound, a request for another is refused (503,
    // with a word) and none goes out, so a number never wraps round or passes what a restart
    // reads back.
    static constexpr int kMostTickets = std::numeric_limits<int>::max() - 1;
    // Where the bytes of uploads go, when set: each upload's body is written into a store of its
    // own as it comes, which once the body came whole calls `done` (on the main thread, later)
    // with the bytes as stored, or none when they could not be. The upload is answered then, and
    // only once the change is kept.
    using Stored = std::function<void(std::shared_ptr<const StoredBytes> stored)>;
    class UploadStore : public WebBodySink {
    public:
        virtual void whenStored(Stored done) = 0;
    };
    std::function<std::shared_ptr<UploadStore>()> storeUpload;
    // Asked after a request changed what a user keeps, before it is answered: whether the change
    // is kept now. When it is not, the change is undone and the request refused with 503 (the
    // demo's disk is full: not 507, the user's quota), so that nobody is told of what a restart
    // would not have.
    std::function<bool()> keepChanges;
    // Asked before a ticket or public-link number goes out, with the numbers that come next
    // once it is given (the record keeps them first); false keeps it back: the request is
    // refused (503) and no number goes out.
    std::function<bool(int nextTicket, int nextPublicLink)> reserveNumbers;

private:
    struct PendingFault {
        QString method;
        QString prefix;
        Fault fault;
    };
    void serve(const QString& method, const QString& pattern,
               std::function<WebReply(const WebRequest&, const QString& path)> handler, bool open = false);
    bool authorised(const WebRequest& request) const;
    // The user whose session the request carries; empty for none.
    QString userOf(const WebRequest& request) const;
    WebReply ticketFile(const WebRequest& request, const QString& path, bool inbox);
    // A file's bytes as a download; 500 when they cannot be read.
    WebReply fileBody(const QJsonObject& entry, const std::optional<QByteArray>& content);
    // A stored file's bytes streamed from where they lie; an in-memory one (or one with a
    // download fault to show) as above.
    WebReply fileBody(const QJsonObject& entry, const QByteArray& content, const std::shared_ptr<const StoredBytes>& stored);
    // 200 with the stored bytes streamed; 500 when they are found changed at once.
    static WebReply streamed(const StoredBytes& stored, const QByteArray& type);
    void ticketChanged(const Ticket& ticket);
    QString sessionId() const { return QStringLiteral("s%1").arg(session_); }
    QString securityToken() const { return QStringLiteral("t%1").arg(session_); }
    WebReply signIn(const WebRequest& request);
    WebReply createTicket(const WebRequest& request);
    WebReply upload(const WebRequest& request, const QString& path);
    // Whether the request's body makes a new file (an upload), rather than naming what to do.
    static bool bringsFile(const WebRequest& request);
    // The store an upload's body went into as it came, or one it is put into now; none when
    // uploads are kept in memory.
    std::shared_ptr<UploadStore> storeOf(const WebRequest& request) const;
    WebReply ticket(const WebRequest& request, const QString& path);
    WebReply quota(const QString& path);
    QJsonObject quotaNow() const;
    // Whether a new file of that size stays within the quota.
    bool fits(qint64 bytes) const;
    // Whether the request brings a ticket's file into the outbox.
    static bool isTicketUpload(const WebRequest& request, const QString& path);
    // Why nothing new can be made at `path` (it is taken, or its folder is not there); none when
    // it can.
    std::optional<WebReply> placeRefusal(const QString& path) const;
    // Why a ticket's upload is refused (no such ticket, not the sender's, not its size); none when
    // it is taken.
    std::optional<WebReply> ticketRefusal(const WebRequest& request, const QString& path) const;
    // The refusal an upload gets from its head alone, before any of its body came.
    std::optional<WebReply> refusalAtHead(const WebRequest& head) const;
    WebReply read(const WebRequest& request, const QString& path);
    WebReply write(const WebRequest& request, const QString& path);
    WebReply remove(const QString& path);
    WebReply share(const WebRequest& request, const QString& path);
    WebReply publink(const WebRequest& request);
    // The file a public link made by publink() stands for, to anyone who has the link.
    WebReply publicFile(const QString& path);
    QJsonObject ticketEntry(const Ticket& ticket) const;
    QString giveFile(const QString& sender, const QString& recipient, const QString& fileName, const QByteArray& bytes,
                     std::shared_ptr<const StoredBytes> stored);
    // Where a ticket's file comes in: the ticket is then complete (or waits for the decision).
    void takeUpload(Ticket& ticket, const QByteArray& body, std::shared_ptr<const StoredBytes> stored = nullptr);
    // A new file of the own files from its stored bytes (the route's checks done again: the
    // tree may have changed while they were stored).
    WebReply storedWrite(const QString& path, const std::shared_ptr<const StoredBytes>& stored);
    WebReply storedUpload(const QString& ticketId, const QString& path, const QJsonObject& metadata,
                          const std::shared_ptr<const StoredBytes>& stored);
    // The route's answer once its change is kept (see keepChanges); the change undone otherwise.
    WebReply keeping(const std::function<WebReply()>& change);
    // Told of a change a user keeps (every onChanged goes through here).
    void changed();
    // An event to a user: held while a request runs, and sent once its change is kept.
    void tell(const QString& user, const QString& type, const QJsonObject& event);
    static WebReply cannotStore();
    // The refusal at a number's bound; the standard error hears of it once for each kind.
    WebReply outOfNumbers(const char* what);
    WebReply refuse();
    // None when the number cannot be reserved.
    std::optional<QString> takeTicketId();
    WebReply withFault(const WebRequest& request, const QString& path, WebReply reply);
    static WebReply spoiled(WebReply reply, const Fault& fault);
    Node& put(const QString& path, const QString& type);

    std::unique_ptr<WebServiceFixture> fixture_;
    struct User {
        QString number;
        int session = 0;
    };
    QMap<QString, User> users_; // by token
    QString currentUser_;
    int ticketAnswerStatus_ = 0;
    DownloadFault downloadFault_ = DownloadFault::None;
    int downloadFaultsLeft_ = 0;
    int downloads_ = 0;
    QString token_;
    QString owner_;
    QList<Ticket> tickets_;
    QMap<QString, Node> nodes_;
    QMap<QString, QJsonObject> invitations_;
    QMap<QString, QString> shareDecisions_;
    QList<PendingFault> faults_;
    QJsonObject clientMetadata_;
    int session_ = 0;
    int signIns_ = 0;
    int signInAttempts_ = 0;
    int signOuts_ = 0;
    int signInFailureStatus_ = 0;
    int signInFailuresLeft_ = 0;
    int refusalsLeft_ = 0;
    QStringList requestLog_;
    QJsonObject quota_;
    EventSink eventSink_;
    int unauthorized_ = 0;
    int ticketFailureStatus_ = 0;
    int ticketFailuresLeft_ = 0;
    int uploadFailureStatus_ = 0;
    int uploadFailuresLeft_ = 0;
    int nextTicket_ = 501;
    int nextNode_ = 1;
    int nextPublink_ = 1;
    QMap<QString, QString> publinks_; // id → the content path it shows
    QSet<QByteArray> saidOutOf_;
    int uploadsToHold_ = 0;
    bool inRequest_ = false;
    bool changedInRequest_ = false;
    QList<std::tuple<QString, QString, QJsonObject>> heldEvents_;
    QList<std::function<void()>> heldUploads_;
    QSet<QString> copiesBackFrom_;
};

} // namespace peer
