#pragma once

#include <QMap>

#include <functional>

// The web requests a profile's session made with its token outside the API data engine. The end
// of the session stops them all at once: each owner registered how its request stops (the
// connection cancelled and whatever the owner waited for let go), so no answer of an ended
// session reaches anyone. Main thread only.
class QXSessionRequests {
public:
    using Key = quint64;

    // `stop` runs once, at the session's end, unless the request was removed before.
    Key add(std::function<void()> stop);
    // The request ended by itself; an unknown key (0 among them) is ignored.
    void remove(Key key);
    // Runs every registered stop once, in the order the requests started; a stop may add or
    // remove requests meanwhile.
    void endSession();

    qsizetype count() const { return stops_.size(); }

private:
    QMap<Key, std::function<void()>> stops_;
    QMap<Key, std::function<void()>> ending_;
    Key lastKey_ = 0;
};
