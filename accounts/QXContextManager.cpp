/*
 * Maps profiles to their living contexts and has a new one made on request. Lookups go through
 * weak references, so an expired entry counts as none. Creation is left to QXContextMutable, which
 * calls back into registerContext to file the result.
 */
#include "accounts/QXContextManager.h"

#include "accounts/QXContextMutable.h"

std::shared_ptr<QXContextManager> QXContextManager::init()
{
    // The constructor is private, so std::make_shared cannot reach it.
    auto manager = std::shared_ptr<QXContextManager>(new QXContextManager());
    manager->contexts_.reserve(8);
    return manager;
}

std::shared_ptr<QXContextMutable> QXContextManager::contextWithProfileCreate(const std::shared_ptr<QXProfile>& profile,
                                                                             bool create)
{
    if (!profile)
        return nullptr;
    const auto found = contexts_.constFind(profile.get());
    if (found != contexts_.constEnd()) {
        if (auto context = found->context.lock())
            return context;
    }
    if (!create)
        return nullptr;
    return QXContextMutable::initWithProfileManager(profile, shared_from_this());
}

std::shared_ptr<QXContextMutable> QXContextManager::contextWithProfile(const std::shared_ptr<QXProfile>& profile)
{
    return contextWithProfileCreate(profile, true);
}

void QXContextManager::registerContext(const std::shared_ptr<QXContextMutable>& context)
{
    if (!context || !context->profile())
        return;
    contexts_.insert(context->profile().get(), Entry{context, context.get()});
}

void QXContextManager::unregisterContext(const QXContextMutable& context)
{
    const auto profile = context.profile();
    if (!profile)
        return;
    // The identity is compared by raw address because unregistering runs in the context's
    // destructor, when weak references to it have already expired.
    const auto found = contexts_.find(profile.get());
    // Only its own entry: a context that was replaced leaves its successor in place.
    if (found != contexts_.end() && found->identity == &context)
        contexts_.erase(found);
}
