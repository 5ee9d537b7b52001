#pragma once

#include <QImage>
#include <QString>

namespace peer {

// A demo person's avatar as a person would recognise it: the initials of the name in white on a
// colour of that person's own (the same number always gets the same colour), W×H pixels.
QImage demoAvatar(const QString& name, qint64 number, int width, int height);

} // namespace peer
