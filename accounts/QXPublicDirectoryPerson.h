#pragma once

#include <QString>

#include <optional>

// What the public directory publishes about a person, as the profile takes it for itself: the
// directory's own answer types belong to the contacts subsystem above the accounts.
struct QXPublicDirectoryPerson {
    QString label;
    std::optional<qint64> age;
    int gender = 0;
    QString city;
};
