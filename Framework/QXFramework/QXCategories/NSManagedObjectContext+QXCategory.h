#pragma once

#include "platform/store/Context.h"
#include "platform/store/ObjectID.h"

#include <optional>
#include <vector>

// The objects of `context` for IDs found elsewhere (another thread's fetch), in the same order;
// none when the list is empty or its first element is no ID.
std::optional<std::vector<store::ObjectPtr>> managedObjectsWithIds(store::Context& context,
                                                                   const std::vector<store::ObjectID>& ids);
