#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <type_traits>

namespace ui {

// The receiver of an action (a control's, a bar item's, a recogniser's), watched but never
// kept alive: an action whose target is gone is not sent. A target made from nothing is always
// there (the action carries what it needs). Targets compare by the object they stand for.
class Target {
public:
    Target() = default;
    Target(std::nullptr_t) {} // NOLINT

    template <class T>
    Target(const std::shared_ptr<T>& object) // NOLINT
        : identity_(static_cast<const void*>(object.get())), weak_(std::weak_ptr<const void>(object)), kind_(Kind::Shared)
    {
    }
    template <class T>
    Target(const std::weak_ptr<T>& object) // NOLINT
        : identity_(static_cast<const void*>(object.lock().get())), weak_(std::weak_ptr<const void>(object)),
          kind_(Kind::Shared)
    {
    }
    Target(QObject* object) // NOLINT
        : identity_(object), object_(object), kind_(object ? Kind::Object : Kind::None)
    {
    }

    bool isAlive() const
    {
        switch (kind_) {
        case Kind::None:
            return true;
        case Kind::Shared:
            return !weak_.expired();
        case Kind::Object:
            return !object_.isNull();
        }
        return false;
    }
    const void* identity() const { return identity_; }
    bool operator==(const Target& other) const { return identity_ == other.identity_; }

private:
    enum class Kind { None, Shared, Object };
    const void* identity_ = nullptr;
    std::weak_ptr<const void> weak_;
    QPointer<QObject> object_;
    Kind kind_ = Kind::None;
};

} // namespace ui
