#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace peer {

// The games resource service, a route of a web fixture: GET "<prefix>/gfx" answers the archive
// of the games' images, "<prefix>/gfx-hd" the archive of twice the pixels (the configuration's
// "p2p-games"."res" is "<base>/gfx%gfx%"). Unless set, both are a small archive with one image
// in "menu/" and one in each game's folder. On demand the next answers fail or carry an archive
// no sound server sends, or are held back until released.
class GameGraphicsService {
public:
    enum class Answer {
        Archive,        // the set archive
        NotFound,       // 404
        ServerError,    // 500
        Truncated,      // the archive cut in half
        ClimbingEntry,  // an entry "../x"
        AbsoluteEntry,  // an entry "/tmp/…"
        LinkEntry,      // a symbolic link to "/etc"
        OversizedEntry, // one entry unpacking to far more than its stored size
        Stalled,        // the archive, held back after its first bytes until released
        Endless,        // 65 MiB of a body (chunked, no length given)
    };

    explicit GameGraphicsService(WebServiceFixture& web, const QString& prefix = {});

    // The configuration's "res" value: "<base>/gfx%gfx%".
    QString resTemplate() const;
    QUrl archiveURL(bool hd) const;
    // The archives served (made with the small default set when not given).
    void setArchives(QByteArray normal, QByteArray hd);
    // Each request takes the next answer, until none are left (then Answer::Archive).
    void answerNext(Answer answer) { answers_.append(answer); }
    int requests(bool hd) const;
    // The small default archive: "menu/1.png" and "games/<game>/<game>.png" (PNG bytes whose
    // first pixel tells the set: scale 1 or 2), plus "hd.txt" or "sd.txt".
    static QByteArray smallArchive(bool hd);
    // The hostile archive an answer stands for, with `marker` as the name the entry climbs to.
    static QByteArray hostileArchive(Answer answer, const QByteArray& marker);

private:
    WebReply reply(bool hd);

    WebServiceFixture& web_;
    QString prefix_;
    QByteArray normal_;
    QByteArray hd_;
    QList<Answer> answers_;
};

} // namespace peer
