#pragma once

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManagedObject.h"

#include "platform/store/Context.h"
#include "platform/store/FetchRequest.h"

#include <memory>
#include <optional>
#include <vector>

// How the chat store's finders run their requests: in the profile's object context (class
// operations) or in an object's own (instance operations), reporting a failure with the
// finder's text through the records' error report.
namespace qxchats {

struct Fetch {
    std::shared_ptr<store::Context> context;
    store::FetchRequest request;

    // The objects, or none when the fetch failed (reported with `failure`).
    template <class T>
    std::optional<std::vector<std::shared_ptr<T>>> objectsOrFailure(const QString& failure) const
    {
        const store::FetchResult result = context->executeFetchRequest(request);
        if (QXProfileManagedObject::logIfErrorWithMessage(result.error, failure))
            return std::nullopt;
        return result.objectsAs<T>();
    }
    // The objects; empty when the fetch failed.
    template <class T>
    std::vector<std::shared_ptr<T>> objects(const QString& failure) const
    {
        return objectsOrFailure<T>(failure).value_or(std::vector<std::shared_ptr<T>>());
    }
    // The count; none when counting failed.
    std::optional<qint64> count(const QString& failure) const
    {
        const store::Result<qint64> counted = context->countForFetchRequest(request);
        if (QXProfileManagedObject::logIfErrorWithMessage(counted.error, failure))
            return std::nullopt;
        return counted.value;
    }
};

// A request for T's entity in the profile's object context; none when the context has no
// profile, the profile no store, or the store's model no such entity.
template <class T>
std::optional<Fetch> fetchInContext(QXContextMutable& context)
{
    auto request = QXProfileManagedObject::profileManagedObjectFetchRequestInContext<T>(context);
    if (!request)
        return std::nullopt;
    return Fetch{context.profile()->managedObjectContext(), std::move(*request)};
}

// The same in the object context of a record; none when the record has left its context.
template <class T>
std::optional<Fetch> fetchInObjectContext(const store::Object& object)
{
    store::Context* context = object.managedObjectContext();
    if (!context)
        return std::nullopt;
    return Fetch{context->shared_from_this(),
                 QXProfileManagedObject::profileManagedObjectFetchRequestInManagedObjectContext(T::className(), *context)};
}

} // namespace qxchats
