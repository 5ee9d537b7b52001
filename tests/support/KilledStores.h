#pragma once

#include <QString>
#include <QStringList>

namespace qxtest {

// The stores of a folder as a kill would leave them at this moment, with their journals beside
// them: each store file ("*.db") and its journal are copied now, and put back with leave() once
// the stores are closed, without the journal's index, as after a reboot.
class KilledStores {
public:
    explicit KilledStores(const QString& folder);
    // Puts the copies in place of whatever the stores left since.
    bool leave();
    // The stores whose journal held what their file did not have yet.
    QStringList journalled() const;

private:
    QString folder_;
    QStringList stores_;
};

} // namespace qxtest
