// Draws the games' images from the tables of tables/*.txt and zips them as the "GameCenter"
// archives. Run at build time (offscreen); see README.md.
#include "GamePictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextStream>

#include <minizip/zip.h>

#include <algorithm>

#include <cstdio>
#include <vector>

namespace {

// One picture line of a table. Sizes are in points; drawArtwork multiplies them by its scale, so a
// 50 by 70 picture has 50 by 70 pixels at scale 1 and 100 by 140 at scale 2.
struct Artwork {
    QString name;
    int width = 0;  // points
    int height = 0; // points
    bool transparent = false;
    QString scheme; // the colour scheme of its table's folder; empty for the plain one
    int bands = 1; // horizontal bands of their own colours (a strip of pictures)
};

// The content of one table file. After readTable exactly one of folder and bundle is set: tables
// with a folder go into the zip archives through writeArchive, bundle tables become loose files
// through writeBundle.
struct Table {
    QString folder; // "menu", "games/poker"; empty for the application's own images
    QString scheme; // a third word of the folder line: its images' colours differ from the same names elsewhere
    bool bundle = false;
    std::vector<Artwork> images;
};

// Prints the reason and returns false whatever the message, so a caller can report and give up in
// one return statement.
bool fail(const QString& message)
{
    std::fprintf(stderr, "qx-game-artwork: %s\n", qPrintable(message));
    return false;
}

// Fills the table line by line and stops at the first line it cannot accept. Words are split at
// spaces only, so a tab between two words does not separate them.
bool readTable(const QString& path, Table& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(path));
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.first() == QLatin1String("folder") && (words.size() == 2 || words.size() == 3)) {
            table.folder = words[1];
            // value(2) gives an empty string when the line has only two words, which means the
            // plain scheme. Image lines copy the scheme as they are read, so the folder line has
            // to stand above them.
            table.scheme = words.value(2);
            continue;
        }
        if (words.first() == QLatin1String("bundle") && words.size() == 1) {
            table.bundle = true;
            continue;
        }
        Artwork art;
        // These stay false when the line has fewer than three words, so the check below rejects
        // short lines together with sizes that are not numbers.
        bool wide = false;
        bool high = false;
        if (words.size() >= 3) {
            art.name = words[0];
            art.width = words[1].toInt(&wide);
            art.height = words[2].toInt(&high);
            art.transparent = words.size() == 4 && words[3] == QLatin1String("transparent");
            art.scheme = table.scheme;
            if (words.size() == 5 && words[3] == QLatin1String("bands"))
                art.bands = words[4].toInt();
        }
        // Bands must divide the height evenly: 280 points in 7 bands gives 40 each, while 6 bands
        // are refused. Any fourth word other than "bands" leaves the count at 1, so such a
        // five-word line fails too.
        const bool banded = words.size() == 5 && art.bands > 1 && art.height % art.bands == 0;
        if (!wide || !high || art.width <= 0 || art.height <= 0 || (words.size() > 4 && !banded)
            || (words.size() == 4 && !art.transparent) || !art.name.endsWith(QLatin1String(".png")))
            return fail(QStringLiteral("%1:%2: expected \"name width height [transparent]\"").arg(path).arg(lineNumber));
        table.images.push_back(art);
    }
    // Both sides are equal in the two bad cases: neither folder nor bundle (true and true), or
    // both of them (false and false).
    if (table.folder.isEmpty() == !table.bundle)
        return fail(QStringLiteral("%1: needs exactly one of \"folder <path>\" or \"bundle\"").arg(path));
    return true;
}

// The colour a file name is drawn in: the same name always gives the same colour.
QColor colourOfName(const QString& name)
{
    // The digest only spreads similar names over different colours. The first two bytes give a hue
    // of 0 to 359, the third a saturation of 120 to 219, the fourth a value of 150 to 229. Without
    // the quint8 casts, bytes from 128 up could turn negative where char is signed.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    const int hue = (quint8(digest[0]) << 8 | quint8(digest[1])) % 360;
    const int saturation = 120 + quint8(digest[2]) % 100;
    const int value = 150 + quint8(digest[3]) % 80;
    return QColor::fromHsv(hue, saturation, value);
}

// How the pictures are drawn: as the games' artwork, or (for tests that find pictures on a rendered
// screen by their colour) as flat boxes in a colour derived from each name.
struct Style {
    bool boxes = false;
    QString boxFamily; // the font of the boxes' names
};

// Encodes in memory, because the same kind of result goes into a zip entry in writeArchive and
// into a plain file in writeBundle.
QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Works in pixels, unlike the artwork drawings: the painter is not scaled here, so lengths meant
// in points are multiplied by scale by hand.
void drawBox(QImage& image, const Artwork& art, int scale, const QString& fontFamily)
{
    // The scheme becomes part of the hashed name, so two folders with a picture of the same name
    // can get different colours. To get this colour from --colour, pass "scheme/name".
    const QColor colour = colourOfName(art.scheme.isEmpty() ? art.name : art.scheme + u'/' + art.name);
    QPainter painter(&image);
    if (!art.transparent)
        painter.fillRect(image.rect(), colour);
    // Runs only for strips. Each band hashes the name with its number, such as "name#0" and
    // "name#1", and the bands together cover the whole fill, since readTable made sure that the
    // height divides evenly.
    for (int band = 0; art.bands > 1 && band < art.bands; ++band) {
        const int bandHeight = image.height() / art.bands;
        painter.fillRect(QRect(0, band * bandHeight, image.width(), bandHeight),
                         colourOfName(art.name + u'#' + QString::number(band)));
    }
    // The 1-point outline, inside the image.
    painter.setPen(Qt::NoPen);
    // The outline is four filled bars without a pen, so it is exactly scale pixels thick and no
    // part of it falls outside the image.
    painter.setBrush(colour.darker(170));
    const int w = image.width();
    const int h = image.height();
    painter.drawRect(0, 0, w, scale);
    painter.drawRect(0, h - scale, w, scale);
    painter.drawRect(0, 0, scale, h);
    painter.drawRect(w - scale, 0, scale, h);
    // The name, when it fits in a readable size.
    const QString label = QFileInfo(art.name).completeBaseName();
    QFont font(fontFamily);
    // Starts at 12 points or at the height less 4 points, whichever is smaller; the lower bound of
    // 1 is there because a pixel size must be positive.
    font.setPixelSize(std::max(1, std::min(h - 4 * scale, 12 * scale)));
    // Shrinks the name until it fits the width. At scale 1 it tries 12 down to 6; ending at 5
    // means that it does not fit, and the test below then leaves the box without a name.
    while (font.pixelSize() >= 6 * scale && QFontMetricsF(font).horizontalAdvance(label) > w - 4 * scale)
        font.setPixelSize(font.pixelSize() - 1);
    if (font.pixelSize() >= 6 * scale && QFontMetricsF(font).height() <= h - 2 * scale) {
        painter.setFont(font);
        painter.setPen(colour.value() > 190 && !art.transparent ? Qt::black : Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, label);
    }
}

// The picture as PNG; empty when no drawing knows its name.
QByteArray drawArtwork(const Artwork& art, const QString& folder, int scale, const Style& style)
{
    // Drawings need not cover the whole picture and a new QImage holds undefined pixels, so the
    // image is cleared to transparent before anything is painted.
    QImage image(art.width * scale, art.height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (style.boxes) {
        drawBox(image, art, scale, style.boxFamily);
        return pngOf(image);
    }
    bool drawn = false;
    {
        // The inner block ends the painter before the image is converted and encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // From here the drawing code counts in points at both scales, so one drawing serves the
        // normal and the double size.
        painter.scale(scale, scale);
        artwork::Canvas canvas{painter, QSizeF(art.width, art.height), art.scheme};
        drawn = artwork::drawPicture(canvas, folder, art.name);
    }
    if (!drawn) {
        fail(QStringLiteral("no drawing for %1/%2").arg(folder, art.name));
        return {};
    }
    // PNG stores colours that are not multiplied by their alpha, so the premultiplied pixels are
    // converted first.
    return pngOf(image.convertToFormat(QImage::Format_ARGB32));
}

// A picture's name in the archive: the engine finds a picture of twice the pixels as "name-hd.png"
// (and takes it at half its pixels) when it draws at twice the points.
QString entryName(const QString& name, int scale)
{
    // At scale 2 "card_back.png" becomes "card_back-hd.png"; only the last suffix is split off.
    if (scale == 1)
        return name;
    const QFileInfo info(name);
    return info.completeBaseName() + QStringLiteral("-hd.") + info.suffix();
}

// Adds one complete entry. With empty bytes and a name ending in a slash it makes a folder entry.
bool addToZip(zipFile zip, const QString& name, const QByteArray& bytes)
{
    zip_fileinfo info{};
    info.tmz_date.tm_year = 2020; // fixed, so that the same tables make the same archives
    const QByteArray entry = name.toUtf8();
    if (zipOpenNewFileInZip(zip, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK)
        return false;
    const bool written = zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    // The entry is closed before the write result is looked at, so a failed write does not leave
    // it open in the archive.
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// A partly written file counts as a failure, as does one that cannot be opened. An existing file
// is replaced.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Writes one archive at one scale: the font first, then for each folder table a folder entry and
// its pictures. After the first failure nothing more is drawn or added, but the archive is still
// closed.
bool writeArchive(const QString& path, const std::vector<Table>& tables, int scale, const QByteArray& font,
                  const Style& style)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return fail(QStringLiteral("cannot write %1").arg(path));
    bool ok = addToZip(zip, QStringLiteral("monof55.ttf"), font);
    for (const Table& table : tables) {
        if (table.bundle)
            continue;
        const QString folder = table.folder + u'/';
        ok = ok && addToZip(zip, folder, {});
        for (const Artwork& art : table.images) {
            // An empty picture stands for both an earlier failure and an unknown name. That is why
            // the next line may assign ok afresh: once ok is false, the picture stays empty and ok
            // stays false.
            const QByteArray png = ok ? drawArtwork(art, table.folder, scale, style) : QByteArray();
            ok = !png.isEmpty() && addToZip(zip, folder + entryName(art.name, scale), png);
        }
    }
    // zipClose comes first in the condition so that it runs after a failure as well; otherwise the
    // handle would stay open.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok || fail(QStringLiteral("cannot write %1").arg(path));
}

bool writeBundle(const QString& folder, const std::vector<Table>& tables, const Style& style)
{
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot make %1").arg(folder));
    for (const Table& table : tables) {
        if (!table.bundle)
            continue;
        for (const Artwork& art : table.images) {
            const QString base = folder + u'/' + QFileInfo(art.name).completeBaseName();
            const QByteArray normal = drawArtwork(art, table.folder, 1, style);
            const QByteArray retina = drawArtwork(art, table.folder, 2, style);
            if (normal.isEmpty() || retina.isEmpty() || !writeFile(base + QStringLiteral(".png"), normal)
                || !writeFile(base + QStringLiteral("@2x.png"), retina))
                return fail(QStringLiteral("cannot write %1").arg(base));
        }
    }
    return true;
}

// Returns 2 for a wrong command line, to tell it apart from the 1 that main returns when the work
// itself fails.
int usage()
{
    std::fprintf(stderr, "usage: qx-game-artwork --out DIR --font FILE.ttf [--face FILE]... [--bundle DIR] [--boxes] TABLE.txt...\n"
                         "       qx-game-artwork --colour NAME\n"
                         "--face: a font file for the pictures' texts (the first one's family is used);\n"
                         "--boxes: flat boxes coloured by name instead of the artwork, for tests\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is built, so the default has to be set
    // before that. A platform that the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString out;
    QString fontPath;
    QString bundle;
    QStringList faces;
    bool boxes = false;
    QStringList tablePaths;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        // Answers at once and ignores the other arguments, so a test can ask for a box's colour
        // without tables or a font. Without a name it ends in the usage text through the "--"
        // branch below.
        if (argument == QLatin1String("--colour") && !arguments.isEmpty()) {
            std::printf("%s\n", qPrintable(colourOfName(arguments.takeFirst()).name()));
            return 0;
        }
        // An option that takes a value but stands last has none; this check keeps the takeFirst
        // calls below from running on an empty list.
        if ((argument == QLatin1String("--out") || argument == QLatin1String("--font") || argument == QLatin1String("--bundle")
             || argument == QLatin1String("--face"))
            && arguments.isEmpty())
            return usage();
        if (argument == QLatin1String("--out"))
            out = arguments.takeFirst();
        else if (argument == QLatin1String("--font"))
            fontPath = arguments.takeFirst();
        else if (argument == QLatin1String("--bundle"))
            bundle = arguments.takeFirst();
        else if (argument == QLatin1String("--face"))
            faces << arguments.takeFirst();
        else if (argument == QLatin1String("--boxes"))
            boxes = true;
        else if (argument.startsWith(QLatin1String("--")))
            return usage();
        else
            tablePaths << argument;
    }
    if (out.isEmpty() || fontPath.isEmpty() || tablePaths.isEmpty())
        return usage();
    tablePaths.sort(); // the archives' order does not hang on the order of the arguments
    std::vector<Table> tables;
    for (const QString& path : tablePaths) {
        Table table;
        if (!readTable(path, table))
            return 1;
        tables.push_back(std::move(table));
    }
    QFile fontFile(fontPath);
    // fail returns false, so this expression reports the problem and gives exit code 1.
    if (!fontFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(fontPath)) ? 0 : 1;
    const QByteArray font = fontFile.readAll();
    // The same bytes are registered for drawing here and stored in both archives by writeArchive.
    const int fontId = QFontDatabase::addApplicationFontFromData(font);
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    Style style;
    style.boxes = boxes;
    style.boxFamily = families.isEmpty() ? QStringLiteral("monospace") : families.first();
    QString textFamily = style.boxFamily;
    // Each face is registered, but only the first one names the family of the pictures' texts.
    // Without --face the texts use the family of the --font file.
    for (const QString& face : faces) {
        const QStringList added = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(face));
        if (added.isEmpty())
            return fail(QStringLiteral("cannot read %1").arg(face)) ? 0 : 1;
        if (face == faces.first())
            textFamily = added.first();
    }
    // Has to come before the first archive is written, since the drawings are made during that
    // call.
    artwork::setTextFamily(textFamily);
    if (!QDir().mkpath(out))
        return fail(QStringLiteral("cannot make %1").arg(out)) ? 0 : 1;
    // The chain stops at the first failure: the normal archive, then the one at double size, then
    // the loose files if a bundle folder was given.
    const bool ok = writeArchive(out + QStringLiteral("/GameCenter.zip"), tables, 1, font, style)
                    && writeArchive(out + QStringLiteral("/GameCenter-hd.zip"), tables, 2, font, style)
                    && (bundle.isEmpty() || writeBundle(bundle, tables, style));
    return ok ? 0 : 1;
}
