/*
 * Tracks each requested image from request to last byte, counting lengths only and never holding
 * the data. addRequest opens an entry, acceptBegin starts its count, and acceptContinuation adds
 * to it until the size is reached and the entry goes. One mutex guards the queue.
 */
#include "protocol/QXPendingImageRequests.h"

// Takes no lock itself: the caller must hold mutex_, and the iterator is good only until the queue
// changes.
std::deque<QXPendingImageRequests::Request>::iterator QXPendingImageRequests::find(qint32 sender, std::uint32_t size,
                                                                                  std::uint32_t crc32)
{
    for (auto it = requests_.begin(); it != requests_.end(); ++it)
        if (it->sender == sender && it->size == size && it->crc32 == crc32)
            return it;
    return requests_.end();
}

bool QXPendingImageRequests::addRequest(qint32 sender, std::uint32_t size, std::uint32_t crc32)
{
    if (size == 0 || size > kMaxImageSize)
        return false;
    std::lock_guard lock(mutex_);
    if (const auto it = find(sender, size, crc32); it != requests_.end())
        requests_.erase(it);
    if (requests_.size() >= kMaxPendingRequests)
        requests_.pop_front();
    requests_.push_back({sender, size, crc32, 0, false});
    return true;
}

bool QXPendingImageRequests::acceptBegin(qint32 sender, std::uint32_t size, std::uint32_t crc32, qsizetype length)
{
    std::lock_guard lock(mutex_);
    const auto it = find(sender, size, crc32);
    if (it == requests_.end() || length < 0 || static_cast<std::uint64_t>(length) > size)
        return false;
    it->begun = true;
    it->received = static_cast<std::uint64_t>(length);
    if (it->received == size)
        requests_.erase(it);
    return true;
}

bool QXPendingImageRequests::acceptContinuation(qint32 sender, std::uint32_t size, std::uint32_t crc32,
                                                qsizetype length)
{
    std::lock_guard lock(mutex_);
    const auto it = find(sender, size, crc32);
    if (it == requests_.end() || !it->begun || length < 0)
        return false;
    // Summed in 64 bits, so the total cannot wrap past the check: with size 100 and 60 received, a
    // piece of 50 makes 110 and drops the request, while one of 40 completes it.
    if (it->received + static_cast<std::uint64_t>(length) > size) {
        requests_.erase(it);
        return false;
    }
    it->received += static_cast<std::uint64_t>(length);
    if (it->received == size)
        requests_.erase(it);
    return true;
}

std::size_t QXPendingImageRequests::count() const
{
    std::lock_guard lock(mutex_);
    return requests_.size();
}
