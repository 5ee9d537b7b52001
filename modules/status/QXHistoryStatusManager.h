#pragma once

#include "accounts/QXStatusDescriptionHistory.h"

#include <QStringList>

#include <memory>

class QXContextMutable;
struct QXContextMemberMakers;
namespace store {
class Context;
class Coordinator;
class Model;
}

// The status descriptions a user set lately, newest first, at most ten per number. One file
// in Documents holds the histories of every profile on the machine, told apart by number;
// each profile's manager opens its own coordinator and context on it.
class QXHistoryStatusManager : public QXStatusDescriptionHistory {
public:
    static constexpr int kHistoryLength = 10;

    static std::shared_ptr<QXHistoryStatusManager> initWithContext(const std::shared_ptr<QXContextMutable>& context);
    // The shared file in the data root's Documents.
    static QString defaultStorePath();
    // A store that cannot be opened is not reported: the history then reads empty.
    explicit QXHistoryStatusManager(const QString& storePath = defaultStorePath());
    ~QXHistoryStatusManager() override;

    // The model "QXHistoryStatus" (entity "HistoryStatuses": qxId, statusDescription, order).
    static std::shared_ptr<const store::Model> model();
    static void registerMemberMaker(QXContextMemberMakers& makers);

    // The user's descriptions, newest first; a failing read counts as an empty history.
    QStringList getHistoryStatusesForUserId(qint64 userId);
    // The newest entry becomes the description; an equal older one (compared case-sensitively)
    // goes, and the oldest beyond ten fall off. A null description changes nothing.
    void saveStatusForUserId(const QString& description, qint64 userId) override;

    const QStringList& workingList() const { return statuses_; }

private:
    std::shared_ptr<store::Coordinator> coordinator_;
    std::shared_ptr<store::Context> context_;
    QStringList statuses_;
};
