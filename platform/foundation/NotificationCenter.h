#pragma once

#include <QString>
#include <QVariantMap>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace fnd {

// A posted notification: its name, the object that posted it (compared by identity) and a
// user-info map. `payload` carries typed C++ values a QVariant can't hold well (lists of
// shared objects); the poster documents what it puts there.
struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
    std::any payload;
};

// Named notifications delivered synchronously on the posting thread, to observers in the
// order they were added. Adding or removing observers while a post is delivered is safe:
// an observer removed during a post is not called afterwards; one added is called from the
// next post on.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // `name` empty observes every name; `object` null observes every sender.
    Token addObserver(const QString& name, const void* object, Observer observer);
    // As above, but the observer is dropped once `owner` has expired (a weak observer).
    Token addObserver(const QString& name, const void* object, std::weak_ptr<const void> owner,
                      Observer observer);
    void removeObserver(Token token);

    void post(const Notification& notification);
    void post(const QString& name, const void* object = nullptr, QVariantMap userInfo = {});

private:
    struct Entry;
    mutable std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    Token nextToken_ = 1;
};

// Removes its observer when destroyed: keep one as a member of the observing object.
class ObserverRegistration {
public:
    ObserverRegistration() = default;
    ObserverRegistration(NotificationCenter& center, NotificationCenter::Token token)
        : center_(&center), token_(token) {}
    ObserverRegistration(ObserverRegistration&& other) noexcept { *this = std::move(other); }
    ObserverRegistration& operator=(ObserverRegistration&& other) noexcept
    {
        if (this != &other) {
            reset();
            center_ = other.center_;
            token_ = other.token_;
            other.center_ = nullptr;
        }
        return *this;
    }
    ~ObserverRegistration() { reset(); }
    void reset()
    {
        if (center_)
            center_->removeObserver(token_);
        center_ = nullptr;
    }

private:
    NotificationCenter* center_ = nullptr;
    NotificationCenter::Token token_ = 0;
};

} // namespace fnd
