/*
 * Registers canned picture answers on a web-service fixture. Plain pictures are built once in the
 * constructor; avatars, uploads, archives and gifts are answered per request by matching routes.
 * The avatar and upload handlers read the public sets and settings at request time, so a test can
 * change them between requests, and they share uploadedAvatars: an accepted upload is what later
 * avatar requests serve. Those handlers hold this object's address, so it must stay in place while
 * the fixture can still call them.
 */
#include "tests/peer/web/ImageService.h"

#include "tests/peer/web/WebServiceFixture.h"
#include "tests/peer/web/ZipBuilder.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>

namespace peer {

QByteArray ImageService::encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray ImageService::png(int width, int height, QRgb colour)
{
    // A QImage with a zero side is null and cannot be saved, so each side is at least 1.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(colour);
    return encoded(image, "PNG");
}

namespace {

QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 200));
    return ImageService::encoded(image, "JPEG");
}

// A PNG whose header says zero width, its checksum made right: only the width is wrong.
QByteArray zeroWidthPng()
{
    QByteArray bytes = ImageService::png(1, 16);
    // PNG offsets: 8 bytes of signature, 4 of chunk length, the type at 12, the width at 16. The
    // 13 data bytes end at 28, so the checksum covers 17 bytes from 12 and is stored at 29,
    // highest byte first.
    bytes[16] = bytes[17] = bytes[18] = bytes[19] = 0; // the IHDR width
    const quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), 17); // type and data
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
    return bytes;
}

} // namespace

// Names are matched by prefix, so a test can ask for several different names of one kind. Each
// branch decides on the right piece after the two shared ones are in.
QByteArray ImageService::archive(const QString& name)
{
    const QByteArray left = png(10, 16, qRgb(255, 0, 0));
    const QByteArray middle = png(1, 16, qRgb(0, 255, 0));
    const QByteArray right = png(20, 16, qRgb(0, 0, 255));
    ZipBuilder zip;
    zip.add("background.png", left).add("backgroundFill.png", middle, true);
    if (name.startsWith(QLatin1String("noright")))
        return zip.build();
    if (name.startsWith(QLatin1String("zerowidth")))
        return zip.add("backgroundRight.png", zeroWidthPng()).build();
    if (name.startsWith(QLatin1String("overcap"))) {
        // Random bytes hardly compress, so the piece stays above 600 KiB however it is stored.
        QByteArray noise(600 * 1024, '\0');
        for (auto& byte : noise)
            byte = char(QRandomGenerator::global()->generate());
        return zip.add("backgroundRight.png", right + noise).build();
    }
    if (name.startsWith(QLatin1String("bomb")))
        return zip.add("backgroundRight.png", right + QByteArray(64 * 1024 * 1024, '\0'), true).build();
    zip.add("backgroundRight.png", right);
    if (name.startsWith(QLatin1String("climb")))
        zip.add("../../x", right).add("/tmp/x", right).add("../background.png", right);
    return zip.build();
}

ImageService::ImageService(WebServiceFixture& fixture)
{
    auto typed = [](QByteArray body, QByteArray type) { return WebReply::text(200, std::move(body), std::move(type)); };
    fixture.route("GET", "/img/red.png", typed(png(4, 4), "image/png"));
    fixture.route("GET", "/img/photo.jpg", typed(jpeg(6, 3), "image/jpeg"));
    fixture.route("GET", "/img/missing", WebReply::text(404, "no such picture"));
    fixture.route("GET", "/img/error", WebReply::text(500, "broken"));
    fixture.route("GET", "/img/page.png", typed("<html><body>Not here</body></html>", "text/html"));
    fixture.route("GET", "/img/slow.png", typed(png(4, 4), "image/png").inPieces(16, std::chrono::milliseconds(20)));
    // The PNG is complete in itself; the 3 MiB after its end only add size.
    QByteArray huge = png(4, 4);
    huge.append(QByteArray(3 * 1024 * 1024, 'n'));
    fixture.route("GET", "/img/huge.png", typed(huge, "image/png"));
    // A logical screen of 1537x15617 around a frame of one pixel.
    fixture.route("GET", "/img/canvas.gif",
                  typed(QByteArray("GIF89a\x01\x06\x01\x3D\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                                   "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                                   35),
                        "image/gif"));

    fixture.routeMatching("GET", QStringLiteral("/avatars/(\\d+)/s,(\\d+)x(\\d+)"), [this](const WebRequest& request) {
        static const QRegularExpression parts(QStringLiteral("/avatars/(\\d+)/s,(\\d+)x(\\d+)"));
        const auto match = parts.match(request.path());
        const qint64 number = match.captured(1).toLongLong();
        // The sets are tested in order and the first that holds the number decides: one in both
        // failingNumbers and slowNumbers gets the 500.
        if (numbersWithoutAvatar.contains(number))
            return WebReply::text(204, {});
        if (failingNumbers.contains(number))
            return WebReply::text(500, "avatar store down");
        if (notImageNumbers.contains(number))
            return WebReply::text(200, "<html>not a picture</html>", "image/png");
        if (hugeNumbers.contains(number)) {
            QByteArray body = png(4, 4);
            body.append(QByteArray(2 * 1024 * 1024, 'x'));
            return WebReply::text(200, body, "image/png");
        }
        if (slowNumbers.contains(number)) {
            WebReply reply = WebReply::text(200, png(match.captured(2).toInt(), match.captured(3).toInt()), "image/png");
            reply.pieceSize = 16;
            reply.interval = std::chrono::milliseconds(5);
            return reply;
        }
        if (stalledNumbers.contains(match.captured(1).toLongLong())) {
            WebReply reply = WebReply::text(200, png(4, 4), "image/png");
            reply.stallBeforeHead = true;
            return reply;
        }
        // A path asking for 0x40 gets 1x40 pixels, as each way of drawing below raises a side to
        // at least 1.
        const int width = match.captured(2).toInt();
        const int height = match.captured(3).toInt();
        // An uploaded picture comes before the painter, and it is stretched to the asked size
        // without keeping its proportions.
        if (const auto uploaded = uploadedAvatars.constFind(number); uploaded != uploadedAvatars.cend())
            return WebReply::text(200, encoded(uploaded->scaled(std::max(width, 1), std::max(height, 1)), "PNG"), "image/png");
        // The painter is given at most 1024 a side, whatever the path asks for.
        if (avatarPainter)
            return WebReply::text(200, encoded(avatarPainter(number, std::clamp(width, 1, 1024), std::clamp(height, 1, 1024)), "PNG"),
                                  "image/png");
        return WebReply::text(200, png(width, height), "image/png");
    });

    fixture.routeMatching("POST", QStringLiteral("/avatars/user,(\\d+)/0"), [this](const WebRequest& request) {
        if (request.header("Authorization") != "IMToken " + uploadToken)
            return WebReply::text(401, "{}", "application/json");
        // The fields as sent: the photo keeps its escapes and its "=" padding.
        QByteArray method;
        QByteArray photo;
        // "_method=PUT&photo=ab%3D" gives method "PUT" and photo "ab%3D"; other fields are passed
        // over, and of a repeated field the last counts.
        for (const QByteArray& field : request.body.split('&')) {
            if (field.startsWith("_method="))
                method = field.mid(8);
            else if (field.startsWith("photo="))
                photo = field.mid(6);
        }
        if (method != "PUT" || photo.isEmpty())
            return WebReply::text(400, "{}", "application/json");
        // Tested before the photo is kept, so uploadedPhotos and uploadedAvatars stay as they
        // were.
        if (uploadAnswer == UploadAnswer::NotTaken)
            return WebReply::raw({});
        // Kept for every answer from here on, also for those that then report a failure and set no
        // avatar.
        uploadedPhotos << photo;
        switch (uploadAnswer) {
        case UploadAnswer::Status0:
        case UploadAnswer::Taken: {
            // "/avatars/user,123/0" is cut after the comma to "123/0", then before the slash to
            // "123".
            const qint64 number = request.path().section(QLatin1Char(','), 1).section(QLatin1Char('/'), 0, 0).toLongLong();
            // Escapes go first: fromBase64 skips characters outside its alphabet but would take
            // the "2F" of a "%2F" as data.
            const QByteArray base64 = QByteArray::fromPercentEncoding(photo);
            const QImage picture = QImage::fromData(QByteArray::fromBase64(base64), "PNG");
            // A photo that does not decode changes no avatar, yet the answer stays the same.
            if (!picture.isNull()) {
                uploadedAvatars.insert(number, picture);
                // Told only after the insert, so a request made in reaction already finds the new
                // picture.
                if (avatarUploaded)
                    avatarUploaded(number);
            }
            if (uploadAnswer == UploadAnswer::Taken)
                return WebReply::raw({});
            return WebReply::text(200, R"({"result":{"status":0}})", "application/json");
        }
        case UploadAnswer::Status1:
            return WebReply::text(200, R"({"result":{"status":1}})", "application/json");
        case UploadAnswer::NotJSON:
            return WebReply::text(200, "<html>maintenance</html>", "text/html");
        case UploadAnswer::NoStatus:
            return WebReply::text(200, R"({"result":{}})", "application/json");
        case UploadAnswer::NotTaken:
            break;
        }
        return WebReply::text(500, {});
    });

    fixture.routeMatching("GET", QStringLiteral("/newuserbar/get/id/.+"), [](const WebRequest& request) {
        const QString name = request.path().mid(QStringLiteral("/newuserbar/get/id/").size());
        // These two prefixes are answered here, as archive would build an ordinary archive for
        // them.
        if (name.startsWith(QLatin1String("notzip")))
            return WebReply::text(200, "<html>maintenance</html>", "text/html");
        if (name.startsWith(QLatin1String("gone")))
            return WebReply::text(404, "no such status");
        return WebReply::text(200, archive(name), "application/zip");
    });

    fixture.routeMatching("GET", QStringLiteral("/gifts/[^/]+/[^/]+\\.png"), [](const WebRequest& request) {
        // The whole last part must be "thumb.png": "/gifts/7/bigthumb.png" gets the 15 by 15
        // picture.
        const bool thumb = request.path().endsWith(QLatin1String("/thumb.png"));
        return WebReply::text(200, thumb ? png(30, 30) : png(15, 15), "image/png");
    });
}

} // namespace peer
