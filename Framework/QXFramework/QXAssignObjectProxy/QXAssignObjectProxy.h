#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// Stands for an object without keeping it alive: messages go to the object while it lives, and
// the proxy compares and hashes as the object does, so a list of proxies can be searched for
// the object itself.
template <class T>
class QXAssignObjectProxy {
public:
    static std::shared_ptr<QXAssignObjectProxy> proxyWithObject(const std::shared_ptr<T>& object)
    {
        return std::make_shared<QXAssignObjectProxy>(object);
    }

    explicit QXAssignObjectProxy(const std::shared_ptr<T>& object) : proxyObject_(object), identity_(object.get()) {}

    // The object, or null once it has gone.
    std::shared_ptr<T> proxyObject() const { return proxyObject_.lock(); }

    // Passes a message on: calls `message` with the object while it lives; false when it is gone.
    template <class Message>
    bool forward(Message&& message) const
    {
        if (const auto object = proxyObject_.lock()) {
            std::invoke(std::forward<Message>(message), *object);
            return true;
        }
        return false;
    }

    bool isEqual(const T* object) const { return identity_ == object; }
    bool isEqual(const QXAssignObjectProxy& other) const { return identity_ == other.identity_; }
    std::size_t hash() const { return std::hash<const T*>()(identity_); }

    friend bool operator==(const QXAssignObjectProxy& proxy, const T* object) { return proxy.isEqual(object); }
    friend bool operator==(const QXAssignObjectProxy& a, const QXAssignObjectProxy& b) { return a.isEqual(b); }

private:
    std::weak_ptr<T> proxyObject_;
    const T* identity_; // compared, never dereferenced
};
