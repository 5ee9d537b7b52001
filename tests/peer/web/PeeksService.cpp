/*
 * Answers link-preview requests with an outcome chosen by words in the requested page address, so
 * a test picks the behaviour through the link it uses. The constructor registers the preview route
 * and the thumbnail routes its answers point to. A request passes the token check and the
 * single-address check before its page is recorded and the words are looked at.
 */
#include "tests/peer/web/PeeksService.h"

#include "tests/peer/web/ImageService.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace peer {

namespace {

QJsonDocument answerWith(const QJsonArray& objects)
{
    return QJsonDocument(QJsonObject{{"result", QJsonObject{{"status", 0}, {"objects", objects}}}});
}

QByteArray html()
{
    return "<html><head><title>Internal error</title></head><body>oops</body></html>";
}

} // namespace

QByteArray PeeksService::thumbnailJpeg()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(30, 160, 90));
    return ImageService::encoded(image, "JPEG");
}

PeeksService::PeeksService(WebServiceFixture& fixture, QByteArray token) : token(std::move(token))
{
    // Copied into the handler, which runs long after the constructor's locals are gone.
    const QUrl base = fixture.baseURL();
    fixture.route("GET", "/peeks", [this, base](const WebRequest& request) {
        // The member is read on each request, so a test may change the token later; the parameter
        // of the same name was moved from. A request refused here or for its "url" count is not
        // recorded.
        if (request.header("Authorization") != "IMToken " + this->token)
            return WebServiceFixture::unauthorized();
        const QStringList values = request.query().allQueryItemValues("url", QUrl::FullyDecoded);
        if (values.size() != 1)
            return WebReply::text(400, "one url");
        const QString page = values.first();
        requestedPages.append(page);
        // The first word that matches decides: a page with both "error500" and "slow" gets the
        // plain 500.
        if (page.contains("error500"))
            return WebReply::text(500, html(), "text/html");
        if (page.contains("notjson"))
            return WebReply::text(200, html(), "text/html");
        if (page.contains("retry"))
            return WebReply::json(answerWith({QJsonObject{{"retry_after", 30}}}));
        if (page.contains("noobjects"))
            return WebReply::json(answerWith({}));
        if (page.contains("huge")) {
            const QString filler(1024 * 1024, QLatin1Char('x'));
            return WebReply::json(answerWith({QJsonObject{{"host", "huge"}, {"description", filler}}}));
        }
        // An address without a scheme, such as "example.com/a", has no host for QUrl, so the whole
        // text stands in for it.
        QJsonObject object{{"host", QUrl(page).host().isEmpty() ? page : QUrl(page).host()},
                           {"title", "Title of " + page},
                           {"description", "About " + page}};
        if (!page.contains("nothumb")) {
            const QString kind = page.contains("thumb-missing")   ? QStringLiteral("missing")
                                 : page.contains("thumb-notimage") ? QStringLiteral("notimage")
                                                                   : QStringLiteral("photo.jpg");
            // The fixture matches routes by path alone, so the query does not keep the thumbnail
            // routes below from being found.
            object.insert("thumbnail", base.toString() + "/thumbs/" + kind + "?fs=10x10&fs=20x20&v=1");
        }
        WebReply reply = WebReply::json(answerWith({object}));
        // Sixteen bytes at a time: a 160-byte answer takes ten pieces and nine pauses, at least 45
        // ms. This combines with the thumbnail words above.
        if (page.contains("slow"))
            reply.inPieces(16, std::chrono::milliseconds(5));
        return reply;
    });
    fixture.route("GET", "/thumbs/photo.jpg", WebReply::text(200, thumbnailJpeg(), "image/jpeg"));
    fixture.route("GET", "/thumbs/notimage", WebReply::text(200, "not a picture"));
    fixture.route("GET", "/thumbs/missing", WebReply::text(404, "gone"));
}

} // namespace peer
