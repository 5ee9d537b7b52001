#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace peer {

// A body too large to hold in memory, handed to the connection in pieces as it takes them.
class WebBodySource {
public:
    virtual ~WebBodySource() = default;

    // The bytes the whole body has (its "Content-Length").
    virtual qint64 size() const = 0;
    // The next bytes, at most `most`: empty while none can be given yet (the source calls
    // `ready` once they can) or once it failed.
    virtual QByteArray read(qint64 most) = 0;
    // Whether the body cannot be given whole: the connection is then closed short of its length,
    // so that nobody takes what came for the whole.
    virtual bool failed() const = 0;

    // Set by the connection: told when read() has bytes again, or failed() turned true.
    std::function<void()> ready;
};

} // namespace peer
