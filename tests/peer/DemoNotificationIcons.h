#pragma once

#include <QImage>
#include <QString>

namespace peer {

// The pictures the demo's notification service gives its notifications, drawn as an icon set
// would: a rounded tile lit at the top with a white mark, a game pad for games, a heart for the
// feed, a folder for the disc and a bell for anything else.
class DemoNotificationIcons {
public:
    // The icon of `id` (the service's icon name, possibly empty) at `size` pixels square.
    static QImage picture(const QString& id, int size);
};

} // namespace peer
