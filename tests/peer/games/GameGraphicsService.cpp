/*
 * Serves two zip archives of game images, normal and double size, over two GET routes of a shared
 * web fixture. Both routes run into reply(), which fills in default archives when none are set,
 * takes the next scripted answer and shapes the response from it. The two routes share one queue
 * of answers, so a queued answer goes to whichever request comes first. The route handlers hold a
 * pointer to the service, so it must outlive the requests they answer.
 */
#include "tests/peer/games/GameGraphicsService.h"

#include "tests/peer/web/ZipBuilder.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <algorithm>

namespace peer {

namespace {

const QStringList kGameFolders{QStringLiteral("poker"), QStringLiteral("ships"), QStringLiteral("english_draughts"),
                               QStringLiteral("draughts"), QStringLiteral("faller"), QStringLiteral("tictactoe")};

QByteArray png(int side, QColor color)
{
    QImage image(side, side, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; the fill gives each of them a defined colour before
    // encoding.
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

GameGraphicsService::GameGraphicsService(WebServiceFixture& web, const QString& prefix) : web_(web), prefix_(prefix)
{
    web_.route(QStringLiteral("GET"), prefix_ + QStringLiteral("/gfx"), [this](const WebRequest&) { return reply(false); });
    web_.route(QStringLiteral("GET"), prefix_ + QStringLiteral("/gfx-hd"), [this](const WebRequest&) { return reply(true); });
}

QString GameGraphicsService::resTemplate() const
{
    // Built as text: a QUrl would escape the placeholder.
    return web_.baseURL().toString() + prefix_ + QStringLiteral("/gfx%gfx%");
}

QUrl GameGraphicsService::archiveURL(bool hd) const
{
    return web_.url(prefix_ + (hd ? QStringLiteral("/gfx-hd") : QStringLiteral("/gfx")));
}

void GameGraphicsService::setArchives(QByteArray normal, QByteArray hd)
{
    normal_ = std::move(normal);
    hd_ = std::move(hd);
}

int GameGraphicsService::requests(bool hd) const
{
    return int(web_.requestsForPath(prefix_ + (hd ? QStringLiteral("/gfx-hd") : QStringLiteral("/gfx"))).size());
}

QByteArray GameGraphicsService::smallArchive(bool hd)
{
    const int side = hd ? 2 : 1;
    ZipBuilder zip;
    zip.add("menu/", {});
    zip.add("menu/1.png", png(side, Qt::red), true);
    for (const QString& folder : kGameFolders)
        zip.add(("games/" + folder + "/" + folder + ".png").toUtf8(), png(side, Qt::blue), true);
    zip.add(hd ? "hd.txt" : "sd.txt", "set", false);
    return zip.build();
}

QByteArray GameGraphicsService::hostileArchive(Answer answer, const QByteArray& marker)
{
    ZipBuilder zip;
    // A sound entry first: a careless unpacker has written it before it meets the bad one.
    zip.add("menu/1.png", png(1, Qt::red));
    switch (answer) {
    case Answer::ClimbingEntry: zip.add("menu/../../" + marker, "climbed"); break;
    case Answer::AbsoluteEntry: zip.add("/tmp/" + marker, "absolute"); break;
    case Answer::LinkEntry: zip.addLink("menu/etc", "/etc"); break;
    // 8 << 20 is 8 MiB of zero bytes, a content that compresses to a tiny fraction of its size.
    case Answer::OversizedEntry: zip.add("games/poker/big.png", QByteArray(8 << 20, '\0'), true); break;
    default: break;
    }
    // A sound entry behind the bad one shows whether unpacking went on past it.
    zip.add("games/poker/after.png", png(1, Qt::blue));
    return zip.build();
}

WebReply GameGraphicsService::reply(bool hd)
{
    if (normal_.isEmpty())
        setArchives(smallArchive(false), smallArchive(true));
    // Taking the answer uses it up, so answerNext() has to be called before the request it is
    // meant for.
    const Answer answer = answers_.isEmpty() ? Answer::Archive : answers_.takeFirst();
    const QByteArray& archive = hd ? hd_ : normal_;
    WebReply reply;
    reply.headers.append({QByteArray("Content-Type"), QByteArray("application/zip")});
    switch (answer) {
    case Answer::NotFound: return WebReply::text(404, "no such archive");
    case Answer::ServerError: return WebReply::text(500, "server error");
    case Answer::Truncated: reply.body = archive.left(archive.size() / 2); break;
    case Answer::Stalled:
        reply.body = archive;
        // The stall falls inside the body: after 16 bytes, or after half of an archive shorter
        // than 32 bytes (20 bytes stall after 10).
        reply.stallAfter = std::min<qsizetype>(16, archive.size() / 2);
        break;
    case Answer::Archive: reply.body = archive; break;
    case Answer::Endless:
        // 65 MiB go out in pieces of 1 MiB, so 65 pieces; a chunked body states no total length up
        // front, and a client has to count for itself.
        reply.body = QByteArray(qsizetype(65) << 20, 'z');
        reply.framing = WebReply::Framing::Chunked;
        reply.pieceSize = 1 << 20;
        break;
    default: reply.body = hostileArchive(answer, "qx-climbed"); break;
    }
    return reply;
}

} // namespace peer
