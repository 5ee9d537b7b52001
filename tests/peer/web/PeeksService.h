#pragma once

#include <QByteArray>
#include <QStringList>

namespace peer {

class WebServiceFixture;

// The link-preview service on a web-service fixture: "GET /peeks?url=<page>" answers, for a
// request carrying "Authorization: IMToken <token>" (else 401) and exactly one "url" value,
// the page's preview by words in the page address:
//   "retry"     an object with "retry_after" and nothing else;
//   "noobjects" "result"."objects" empty;
//   "error500"  500 with an HTML page;
//   "notjson"   200 with an HTML page;
//   "slow"      the usual answer in small pieces with pauses;
//   "huge"      1 MiB of valid JSON;
//   any other   "host", "title", "description" and "thumbnail": a thumbnail address on this
//               fixture, "/thumbs/<kind>?fs=10x10&fs=20x20&v=1" where the kind is "missing"
//               (404) when the page has "thumb-missing", "notimage" (text) for "thumb-notimage",
//               and "photo.jpg" (a 40×30 JPEG) otherwise; no "thumbnail" for "nothumb".
// The title is "Title of " and the page address as received.
class PeeksService {
public:
    PeeksService(WebServiceFixture& fixture, QByteArray token);

    // Every "url" value received, decoded, in order.
    QStringList requestedPages;
    QByteArray token;

    static QByteArray thumbnailJpeg();
};

} // namespace peer
