#pragma once

#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <mutex>

// The embedded images this client asked its contacts for and whose pieces it is waiting for.
// A piece of an image is taken only from the contact that was asked, for an image (size and
// CRC-32) that was asked for, in order (the first piece, then further ones) and never beyond
// the image's size; a peer cannot push an image nobody asked for, nor make the receiver
// hold more than it asked for. Safe to use from any thread.
class QXPendingImageRequests {
public:
    // The largest image the client asks for and takes in.
    static constexpr std::uint32_t kMaxImageSize = 8u * 1024 * 1024;
    // Requests kept at once; the oldest goes when a new one would exceed it.
    static constexpr std::size_t kMaxPendingRequests = 32;

    // A request was sent to `sender` (asking again starts the image over). False when the
    // size is 0 or above kMaxImageSize: such an image is never taken in.
    bool addRequest(qint32 sender, std::uint32_t size, std::uint32_t crc32);
    // Whether the first piece (`length` bytes) of that image from that sender is taken.
    bool acceptBegin(qint32 sender, std::uint32_t size, std::uint32_t crc32, qsizetype length);
    // Whether a further piece is taken: only after a first piece, and only while the pieces
    // stay within the image's size. A piece that would overrun it ends the transfer.
    bool acceptContinuation(qint32 sender, std::uint32_t size, std::uint32_t crc32, qsizetype length);

    std::size_t count() const;

private:
    struct Request {
        qint32 sender = 0;
        std::uint32_t size = 0;
        std::uint32_t crc32 = 0;
        std::uint64_t received = 0;
        bool begun = false;
    };
    std::deque<Request>::iterator find(qint32 sender, std::uint32_t size, std::uint32_t crc32);

    mutable std::mutex mutex_;
    std::deque<Request> requests_;
};
