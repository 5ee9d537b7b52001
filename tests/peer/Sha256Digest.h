#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

namespace peer {

// SHA-256 of bytes fed in pieces, as lowercase hexadecimal: libcrypto's, which the processor's
// own instructions make about ten times as fast as the toolkit's on a file of hundreds of
// megabytes.
class Sha256Digest {
public:
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void add(QByteArrayView bytes);
    // The digest of everything added; the object is spent then.
    QString hex();

    static QString hexOf(QByteArrayView bytes);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

} // namespace peer
