/*
 * Sends prepared bytes straight to a socket or TLS session without blocking. What does not fit at
 * once is kept and sent when the event loop reports the socket writable. Descriptor and session
 * are borrowed: nothing here closes them.
 */
#include "tests/peer/web/RawAnswerWriter.h"

#include <gnutls/gnutls.h>

#include <sys/socket.h>

#include <cerrno>
#include <utility>

namespace peer {

RawAnswerWriter::RawAnswerWriter(int descriptor, void* tlsSession, QByteArray bytes)
    : descriptor_(descriptor), tlsSession_(tlsSession), left_(std::move(bytes))
{
}

bool RawAnswerWriter::write(std::function<void()> done)
{
    // When this returns true, `done` is not called.
    if (push())
        return true;
    done_ = std::move(done);
    writable_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Write);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, writable_.get(), [this] {
        if (!push())
            return;
        writable_->setEnabled(false);
        // The notifier is still emitting the signal that runs this code, so its deletion waits for
        // the event loop.
        writable_.release()->deleteLater();
        std::exchange(done_, nullptr)();
    });
    return false;
}

bool RawAnswerWriter::push()
{
    while (!left_.isEmpty()) {
        qsizetype sent = 0;
        if (tlsSession_) {
            // A write the session could not finish is made again with the same bytes.
            const ssize_t result = gnutls_record_send(static_cast<gnutls_session_t>(tlsSession_), left_.constData(),
                                                      size_t(left_.size()));
            if (result == GNUTLS_E_AGAIN || result == GNUTLS_E_INTERRUPTED)
                return false;
            if (result < 0)
                break;
            sent = result;
        } else {
            const ssize_t result = ::send(descriptor_, left_.constData(), size_t(left_.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (result < 0 && errno == EINTR)
                continue;
            if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return false;
            if (result < 0)
                break;
            sent = result;
        }
        // If 60 of 100 bytes were taken, the next round starts with the remaining 40.
        left_.remove(0, sent);
    }
    // After a failure the rest is dropped, so true means finished, not delivered.
    left_.clear();
    return true;
}

} // namespace peer
