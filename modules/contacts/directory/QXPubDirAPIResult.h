#pragma once

#include "modules/contacts/directory/QXPubDirAPIContact.h"

#include <QList>

#include <optional>

// What a finished directory request holds as its result. Each member is present only when the
// answer had it: "status" (0 means success), "nextOffset" (search only; 0 means no further
// page) and "users" (the persons in answer order). An answer that is not JSON, or has no
// "result", gives a result with nothing present.
struct QXPubDirAPIResult {
    std::optional<qint64> status;
    std::optional<qint64> nextOffset;
    std::optional<QList<QXPubDirAPIContact>> users;

    bool operator==(const QXPubDirAPIResult&) const = default;
};
