#pragma once

#include <memory>

// Storage for decoding one kind of message, kept from one packet to the next so that the
// decoding of a busy packet type reuses the buffers of its strings instead of allocating them
// for every packet. A decoding that starts while another one holds the storage (an event
// handler that runs the event loop, say) gets storage of its own.
template <class T>
class QXReusedMessage {
public:
    class Lease {
    public:
        explicit Lease(QXReusedMessage& owner)
            : owner_(owner), message_(owner.spare_ ? std::move(owner.spare_) : std::make_unique<T>())
        {
        }
        ~Lease()
        {
            if (!owner_.spare_)
                owner_.spare_ = std::move(message_);
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        T& operator*() const { return *message_; }
        T* operator->() const { return message_.get(); }

    private:
        QXReusedMessage& owner_;
        std::unique_ptr<T> message_;
    };

    Lease lease() { return Lease(*this); }

private:
    std::unique_ptr<T> spare_;
};
