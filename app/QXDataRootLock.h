#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The claim of one client on its data root, taken before anything in it is opened: a lock
// file in the root that the client holds while it runs. A lock left by a client that is gone
// (killed, crashed) is taken over; one held by a running client is not, however old. The
// same look at the root tells a root the client cannot keep anything in.
class QXDataRootLock {
public:
    enum class Claim {
        Owned,          // this client owns the root until it ends
        HeldElsewhere,  // a running client owns it
        Unusable,       // no client can keep anything there: refusal() says why
    };

    explicit QXDataRootLock(QString dataRoot);
    ~QXDataRootLock();
    QXDataRootLock(const QXDataRootLock&) = delete;
    QXDataRootLock& operator=(const QXDataRootLock&) = delete;

    // "<data root>/qx.lock".
    static QString lockPathForDataRoot(const QString& dataRoot);

    // Makes the root when it is missing and tries to take it; may be asked again (a client that
    // waited for the owner takes the root once the owner is gone). Owned stays owned.
    Claim claim();
    // What is wrong with the root, for a "qx: " line (empty unless claim() said Unusable).
    const QString& refusal() const { return refusal_; }
    // Whether the root is unusable because the disk that holds it has no byte free.
    bool isDiskFull() const { return diskFull_; }

private:
    QString dataRoot_;
    std::unique_ptr<QLockFile> lock_;
    bool owned_ = false;
    QString refusal_;
    bool diskFull_ = false;
};
