/*
 * Draws a demo person's avatar with QPainter: a vertical gradient in a hue computed from the
 * number, with up to two initials of the name centred on it.
 */
#include "tests/peer/DemoAvatars.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace peer {

namespace {

// "Ania" → "A", "Zofia Wiśniewska" → "ZW", "Kontakt 12" → "K1".
QString initialsOf(const QString& name)
{
    // Stops at two letters, so a third word adds nothing; a name that is empty or only spaces
    // gives "?".
    QString initials;
    for (const QString& word : name.split(u' ', Qt::SkipEmptyParts)) {
        initials += word.front().toUpper();
        if (initials.size() == 2)
            break;
    }
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

} // namespace

QImage demoAvatar(const QString& name, qint64 number, int width, int height)
{
    // A side of 0 would make a null image that can't be painted on, so each is at least one pixel.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    // Hues spread by a step prime to 360, so neighbours in the list differ clearly.
    const int hue = int((number * 137) % 360);
    QLinearGradient fill(0, 0, 0, image.height());
    fill.setColorAt(0, QColor::fromHsv(hue, 140, 225));
    fill.setColorAt(1, QColor::fromHsv(hue, 190, 175));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(image.rect(), fill);
    QFont font(QStringLiteral("Inter"));
    font.setBold(true);
    // Two fifths of the shorter side: 100×60 gives 24 pixels.
    font.setPixelSize(std::max(1, std::min(image.width(), image.height()) * 2 / 5));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, initialsOf(name));
    return image;
}

} // namespace peer
