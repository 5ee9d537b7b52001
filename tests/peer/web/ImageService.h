#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

#include <functional>

namespace peer {

class WebServiceFixture;

// The picture services on a web-service fixture: plain pictures and the answers a picture
// server can give instead, avatars by number and pixel size, graphical-status archives of the
// add-ons server, and gift pictures with their thumbnails.
//
// Pictures under "/img/": "red.png" (4×4), "photo.jpg" (6×3), "missing" (404), "error" (500),
// "page.png" (200 with an HTML page), "slow.png" (4×4 in pieces), "huge.png" (3 MiB of a
// valid PNG header and noise), "canvas.gif" (a few bytes declaring a canvas of 24 million pixels).
// Avatars: "/avatars/{number}/s,{W}x{H}": a PNG of W×H pixels, 204 for the numbers in
// `numbersWithoutAvatar`.
// Archives: "/newuserbar/get/id/{name}": for a name beginning with "noright" without the right
// piece; "zerowidth" a right piece 0 wide; "climb" the valid pieces plus "../../x" and
// "/tmp/x"; "overcap" a right piece over the stored-size cap; "bomb" a right piece that unpacks
// to 64 MiB; "notzip" an HTML page; "gone" 404; any other name the three valid pieces (left 10,
// middle 1, right 20 wide, all 16 high).
// Gifts: "/gifts/{id}/{file}.png": a 15×15 PNG (a 30×30 one for "thumb.png").
class ImageService {
public:
    explicit ImageService(WebServiceFixture& fixture);

    QSet<qint64> numbersWithoutAvatar;
    // Numbers whose avatar answer never comes (for time-outs).
    QSet<qint64> stalledNumbers;
    // Numbers answered 500, with a page that is no picture, with 2 MiB, or slowly in pieces.
    QSet<qint64> failingNumbers;
    QSet<qint64> notImageNumbers;
    QSet<qint64> hugeNumbers;
    QSet<qint64> slowNumbers;

    // The own-avatar upload, "POST /avatars/user,{number}/0": the answer's "result"."status"
    // (0 or 1), or a page that is no JSON, or JSON without a status. The route checks the
    // token ("Authorization: IMToken <uploadToken>", else 401) and that the form body carries
    // "_method=PUT" and a photo; what it took is kept in `uploadedPhotos` (Base64 text, "/" and
    // "+" percent-escaped as sent).
    // Taken: the upload is done as with status 0, then the connection closes before any byte of
    // the answer; NotTaken: the connection closes before the upload is taken.
    enum class UploadAnswer { Status0, Status1, NotJSON, NoStatus, Taken, NotTaken };
    UploadAnswer uploadAnswer = UploadAnswer::Status0;
    QByteArray uploadToken;
    QList<QByteArray> uploadedPhotos;
    // An accepted upload (status 0) whose photo decodes becomes the number's avatar, served
    // scaled to each asked size; `avatarUploaded` is then told, so a test can have the IM
    // server announce the new version as the avatar servers do.
    QHash<qint64, QImage> uploadedAvatars;
    std::function<void(qint64 number)> avatarUploaded;
    // Draws the avatar of a number that uploaded none, at the asked pixel size (the demo draws
    // each person's own); without it every such avatar is one flat colour.
    std::function<QImage(qint64 number, int width, int height)> avatarPainter;

    // A PNG of that size filled with one colour.
    static QByteArray png(int width, int height, QRgb colour = qRgb(200, 30, 30));
    // The picture as a file in `format` ("PNG", "JPEG"), as a picture server would send it.
    static QByteArray encoded(const QImage& image, const char* format);
    // The valid archive's pieces, with their colours: left red, middle green, right blue.
    static QByteArray archive(const QString& name);
};

} // namespace peer
