#pragma once

#include <QHash>

#include <memory>

class QXContextMutable;
class QXProfile;

// The application's registry of profile contexts: at most one living context per profile. It
// keeps neither profiles nor contexts alive; a context registers itself when made and
// unregisters when its last holder lets it go. Used on the main thread.
class QXContextManager : public std::enable_shared_from_this<QXContextManager> {
public:
    static std::shared_ptr<QXContextManager> init();
    QXContextManager(const QXContextManager&) = delete;
    QXContextManager& operator=(const QXContextManager&) = delete;

    // The profile's living context; when there is none and `create` is set, a new one (which
    // registers itself). The registry does not keep it: the caller holds it.
    std::shared_ptr<QXContextMutable> contextWithProfileCreate(const std::shared_ptr<QXProfile>& profile, bool create);
    std::shared_ptr<QXContextMutable> contextWithProfile(const std::shared_ptr<QXProfile>& profile);
    // Files the context under its profile, replacing an earlier entry.
    void registerContext(const std::shared_ptr<QXContextMutable>& context);
    // Removes the context's entry (taking a reference so a context can leave from its teardown).
    void unregisterContext(const QXContextMutable& context);

private:
    QXContextManager() = default;

    struct Entry {
        std::weak_ptr<QXContextMutable> context;
        const QXContextMutable* identity = nullptr;
    };
    QHash<const QXProfile*, Entry> contexts_;
};
