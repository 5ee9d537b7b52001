#pragma once

#include "platform/foundation/Error.h"
#include "platform/store/ObjectID.h"

#include <memory>
#include <optional>
#include <vector>

namespace store {

class Object;

// The answer to a fetch, in the fetch's order: the objects (ResultType::ManagedObject) or their
// IDs (ResultType::ManagedObjectID); or the error.
struct FetchResult {
    std::vector<std::shared_ptr<Object>> objects;
    std::vector<ObjectID> objectIDs;
    std::optional<fnd::Error> error;

    bool ok() const { return !error.has_value(); }
    explicit operator bool() const { return ok(); }
    bool isEmpty() const { return objects.empty() && objectIDs.empty(); }
    std::size_t size() const { return objects.empty() ? objectIDs.size() : objects.size(); }

    template <class T>
    std::vector<std::shared_ptr<T>> objectsAs() const
    {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(objects.size());
        for (const auto& o : objects) {
            if (auto t = std::dynamic_pointer_cast<T>(o))
                out.push_back(std::move(t));
        }
        return out;
    }
};

} // namespace store
