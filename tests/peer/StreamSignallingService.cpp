/*
 * Answers the invites, uploads and byes of a video client over loopback HTTP and records what each
 * carried. A route logs and records its request first, checks the document where there is one, and
 * passes the reply through answered(), which may drop it or hold it back. Unless a fault is set,
 * the answer to an invite gives the client the address and token for its uploads. Invites and byes
 * share one XML reader, which gives up at a DTD.
 */
#include "tests/peer/StreamSignallingService.h"

#include <QXmlStreamReader>

namespace peer {

namespace {

constexpr char kXmlContentType[] = "text/xml; charset=UTF-8";

// Element paths below the root and the text of each, as the service reads its documents.
struct ReadDocument {
    // Stays false on the early return, so a document with a DTD counts as malformed.
    bool wellFormed = false;
    QString root;
    QStringList elements;
    QHash<QString, QString> texts;
    // Holds a path once some piece of its text came as CDATA; a path not held reads as false.
    QHash<QString, bool> cdata;
    QHash<QString, QHash<QString, QString>> attributes;
};

// Keeps a stack of the open elements whose first entry, an empty string, stands for the root and
// is left out of the paths: auth-data inside auth inside the root is stacked as "", "auth",
// "auth-data" and gives "auth/auth-data". Repeated elements share a path: their texts run together
// and the last one's attributes remain.
ReadDocument readDocument(const QByteArray& body)
{
    ReadDocument read;
    QXmlStreamReader reader(body);
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isDTD())
            return read; // the service takes no DTD
        if (reader.isStartElement()) {
            if (path.isEmpty() && read.root.isEmpty()) {
                read.root = reader.name().toString();
                path.append(QString());
                continue;
            }
            path.append(reader.name().toString());
            const QString where = path.mid(1).join(QLatin1Char('/'));
            read.elements.append(where);
            QHash<QString, QString> attributes;
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                attributes.insert(attribute.name().toString(), attribute.value().toString());
            read.attributes.insert(where, attributes);
        } else if (reader.isEndElement()) {
            path.removeLast();
        } else if (reader.isCharacters() && path.size() > 1) {
            const QString where = path.mid(1).join(QLatin1Char('/'));
            // Appended, since the text of one element can arrive in several pieces, such as plain
            // text followed by CDATA.
            read.texts[where] += reader.text().toString();
            if (reader.isCDATA())
                read.cdata[where] = true;
        }
    }
    // Asked after the loop because an error, a document cut short included, also makes atEnd()
    // true.
    read.wellFormed = !reader.hasError();
    return read;
}

// The values go in without XML escaping, so callers must pass text free of markup characters.
QByteArray answerDocument(const QByteArray& streamId, const QByteArray& location, const QByteArray& token,
                          int startChunk, bool withToken)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zuva>\n";
    document += "  <stream-id>" + streamId + "</stream-id>\n";
    document += "  <stream-location>" + location + "</stream-location>\n";
    if (withToken)
        document += "  <token>" + token + "</token>\n";
    document += "  <token-validity>3600</token-validity>\n";
    document += "  <start-chunk-number>" + QByteArray::number(startChunk) + "</start-chunk-number>\n";
    document += "</zuva>\n";
    return document;
}

} // namespace

// Requests are recorded before they are checked, so a test can inspect a refused one too. The 400
// answers return directly: dropping or holding a step affects only the requests it accepts.
StreamSignallingService::StreamSignallingService() : fixture_(WebServiceFixture::http())
{
    const auto post = QStringLiteral("POST");
    fixture_->route(post, QStringLiteral("/signalisation/zuva/invite"), [this](const WebRequest& request) {
        requestLog_.append(request.method + QLatin1Char(' ') + request.path());
        Invite invite = readInvite(request.body);
        invite.contentType = QString::fromUtf8(request.header("Content-Type"));
        invites_.append(invite);
        if (invite.contentType != QLatin1String(kXmlContentType) || !invite.wellFormed || invite.root != QLatin1String("zuva"))
            return WebReply::text(400, "not a zuva document");
        // inviteAnswer() runs before answered() decides, so a dropped invite still uses up a
        // stream number.
        return answered(Step::Invite, inviteAnswer(request));
    });
    // Takes an upload to whatever stream address is named, handed out by an invite or not; the
    // token and chunk number are recorded but not compared with the answer.
    fixture_->routeMatching(post, QStringLiteral("/stream/.+"), [this](const WebRequest& request) {
        requestLog_.append(request.method + QLatin1Char(' ') + request.path());
        uploads_.append({request.path(), QString::fromUtf8(request.header("Content-Type")), request.header("X-Stream-Token"),
                         request.header("X-Chunk-number"), request.body.size()});
        return answered(Step::Upload, WebReply::text(200, "<zuva><status>ok</status></zuva>", kXmlContentType));
    });
    fixture_->route(post, QStringLiteral("/signalisation/zuva/bye"), [this](const WebRequest& request) {
        requestLog_.append(request.method + QLatin1Char(' ') + request.path());
        Bye bye = readBye(request.body);
        bye.contentType = QString::fromUtf8(request.header("Content-Type"));
        byes_.append(bye);
        // readBye() has already counted the root's name into wellFormed, while the invite route
        // tests it separately.
        if (bye.contentType != QLatin1String(kXmlContentType) || !bye.wellFormed)
            return WebReply::text(400, "not a zuva document");
        return answered(Step::Bye, WebReply::text(200, "<zuva><status>closed</status></zuva>", kXmlContentType));
    });
}

StreamSignallingService::~StreamSignallingService() = default;

// Dropping wins when a step is both dropped and held. Both lists are read for each request, so a
// change applies from the next answer on.
WebReply StreamSignallingService::answered(Step step, WebReply reply) const
{
    if (dropped_.contains(step))
        return WebReply::raw({});
    if (held_.contains(step)) {
        reply.stallBeforeHead = true;
        reply.stallAfter = 0;
    }
    return reply;
}

StreamSignallingService::Invite StreamSignallingService::readInvite(const QByteArray& body)
{
    const ReadDocument read = readDocument(body);
    Invite invite;
    invite.body = body;
    invite.wellFormed = read.wellFormed;
    invite.root = read.root;
    invite.elements = read.elements;
    // A missing element or attribute gives an empty string here, not an error.
    invite.appendStreamId = read.attributes.value(QStringLiteral("appdend")).value(QStringLiteral("stream-id"));
    invite.clientName = read.attributes.value(QStringLiteral("client-application/name")).value(QStringLiteral("value"));
    invite.authData = read.texts.value(QStringLiteral("auth/auth-data"));
    invite.authDataIsCData = read.cdata.value(QStringLiteral("auth/auth-data"));
    return invite;
}

StreamSignallingService::Bye StreamSignallingService::readBye(const QByteArray& body)
{
    const ReadDocument read = readDocument(body);
    Bye bye;
    bye.body = body;
    bye.wellFormed = read.wellFormed && read.root == QLatin1String("zuva");
    bye.streamId = read.texts.value(QStringLiteral("stream-id"));
    bye.authData = read.texts.value(QStringLiteral("auth/auth-data"));
    return bye;
}

// Numbers the streams from 1: the first gets the id "s-1", the token "tok-s-1" and a location
// ending in "/stream/s-1". The faults that change only the location break out to the common answer
// at the end; the others return a document of their own.
WebReply StreamSignallingService::inviteAnswer(const WebRequest&)
{
    const QByteArray id = "s-" + QByteArray::number(nextStream_++);
    const QByteArray token = "tok-" + id;
    QByteArray location = fixture_->url(QStringLiteral("/stream/") + QString::fromLatin1(id)).toEncoded();
    const auto xml = [](QByteArray document) { return WebReply::text(200, std::move(document), kXmlContentType); };
    switch (inviteFault_) {
    case InviteFault::None:
        break;
    case InviteFault::NotXml:
        // The stray element after the closed root makes this malformed as XML, besides having the
        // wrong content type.
        return WebReply::text(200, "<html><body>maintenance</body></html><p>", "text/html");
    case InviteFault::MissingElement:
        return xml(answerDocument(id, location, token, startChunkNumber, false));
    case InviteFault::NestedEntities: {
        QByteArray document = "<?xml version=\"1.0\"?>\n<!DOCTYPE zuva [\n <!ENTITY a \"aaaaaaaaaa\">\n";
        // Each of the nine entities b to j refers four times to the one before it, so expanding j
        // would give 4^9 = 262,144 copies of a's ten characters, about 2.6 million in all, from a
        // document of less than a kilobyte.
        for (char c = 'b'; c <= 'j'; ++c) {
            const char previous = char(c - 1);
            document += QByteArray(" <!ENTITY ") + c + " \"" + QByteArray("&") + previous + ";" + QByteArray("&") + previous
                        + ";&" + previous + ";&" + previous + ";\">\n";
        }
        document += "]>\n<zuva><stream-id>&j;</stream-id><stream-location>" + location
                    + "</stream-location><token>" + token
                    + "</token><token-validity>1</token-validity><start-chunk-number>1</start-chunk-number></zuva>\n";
        return xml(document);
    }
    case InviteFault::ExternalEntity:
        // A reader that resolves external entities would get the file's text as the stream id. The
        // elements are otherwise complete, so the DTD is the only ground for refusing the answer.
        return xml("<?xml version=\"1.0\"?>\n<!DOCTYPE zuva [ <!ENTITY secret SYSTEM \"file:///etc/passwd\"> ]>\n"
                   "<zuva><stream-id>&secret;</stream-id><stream-location>" + location + "</stream-location><token>" + token
                   + "</token><token-validity>1</token-validity><start-chunk-number>1</start-chunk-number></zuva>\n");
    case InviteFault::FileLocation:
        location = "file:///etc/passwd";
        break;
    case InviteFault::FtpLocation:
        location = "ftp://127.0.0.1/stream/" + id;
        break;
    case InviteFault::LocationIsInvite:
        // This address does answer a POST, but an upload sent there is recorded among the invites,
        // not the uploads.
        location = fixture_->url(QStringLiteral("/signalisation/zuva/invite")).toEncoded();
        break;
    }
    return xml(answerDocument(id, location, token, startChunkNumber, true));
}

} // namespace peer
