#pragma once

#include <QString>

// What a profile asks of the history of its own status descriptions. The status subsystem's
// history manager implements it; the accounts reach it through their context.
class QXStatusDescriptionHistory {
public:
    virtual ~QXStatusDescriptionHistory() = default;
    // Records a description as the user's newest; a null text records nothing.
    virtual void saveStatusForUserId(const QString& description, qint64 userId) = 0;
};
