#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace peer {

// The loopback video-stream signalling service, on plain HTTP as the real one speaks:
// - POST "/signalisation/zuva/invite": the invite, read as XML (its content type and what it
//   says are recorded); answered with a "zuva" document of "stream-id", "stream-location"
//   (this service's "/stream/<id>"), "token", "token-validity" and "start-chunk-number";
// - POST "/stream/<id>": the stream sink, recording "X-Stream-Token", "X-Chunk-number", the
//   content type and the body's size;
// - POST "/signalisation/zuva/bye": the bye, recording its stream id and authorisation data.
// The invite and the bye must come as "text/xml; charset=UTF-8" with a well-formed "zuva"
// document, else they are answered 400. The invite's answer can be made hostile; any step can
// drop its connection or hold its answer back until the fixture releases it.
class StreamSignallingService {
public:
    enum class InviteFault {
        None,
        NotXml,          // an HTML page
        MissingElement,  // no "token"
        NestedEntities,  // a DTD whose entities expand into one another
        ExternalEntity,  // a DTD with an entity read from a local file
        FileLocation,    // "stream-location" a "file:" URL
        FtpLocation,     // "stream-location" an "ftp:" URL
        LocationIsInvite // "stream-location" on this service, but an invite address
    };
    enum class Step { Invite, Upload, Bye };

    struct Invite {
        QString contentType;
        QByteArray body;
        bool wellFormed = false;
        QString root;
        QString appendStreamId;  // "appdend"'s "stream-id"
        QString clientName;      // "client-application/name"'s "value"
        QString authData;        // the text of "auth/auth-data"
        bool authDataIsCData = false;
        QStringList elements;    // every element's path below the root ("auth/method")
    };
    struct Upload {
        QString path;
        QString contentType;
        QByteArray token;
        QByteArray chunkNumber;
        qsizetype size = 0;
    };
    struct Bye {
        QString contentType;
        QByteArray body;
        bool wellFormed = false;
        QString streamId;   // the text of "stream-id"
        QString authData;   // the text of "auth/auth-data"
    };

    StreamSignallingService();
    ~StreamSignallingService();

    // "http://127.0.0.1:<port>": the signalling base URL.
    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }

    void setInviteFault(InviteFault fault) { inviteFault_ = fault; }
    // Every request of that step has its connection closed before any answer.
    void dropStep(Step step) { dropped_.append(step); }
    // Every answer of that step waits, head and all, for fixture().releaseStalled().
    void holdStep(Step step) { held_.append(step); }
    void answerAtOnce() { held_.clear(); }
    int startChunkNumber = 7;

    const QList<Invite>& invites() const { return invites_; }
    const QList<Upload>& uploads() const { return uploads_; }
    const QList<Bye>& byes() const { return byes_; }
    // "METHOD /path" of every request, in order.
    const QStringList& requestLog() const { return requestLog_; }

    // Reads a signalling document as the service does (no DTD, no entities).
    static Invite readInvite(const QByteArray& body);
    static Bye readBye(const QByteArray& body);

private:
    WebReply inviteAnswer(const WebRequest& request);
    // The step's answer, dropped or held back as told.
    WebReply answered(Step step, WebReply reply) const;

    std::unique_ptr<WebServiceFixture> fixture_;
    InviteFault inviteFault_ = InviteFault::None;
    QList<Step> dropped_;
    QList<Step> held_;
    QList<Invite> invites_;
    QList<Upload> uploads_;
    QList<Bye> byes_;
    QStringList requestLog_;
    int nextStream_ = 1;
};

} // namespace peer
