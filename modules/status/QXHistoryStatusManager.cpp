/*
 * Keeps each user's recent status descriptions as rows of one entity, sorted by "order". Saving
 * rewrites the user's whole list: the old rows are deleted, then the new text and the entries
 * worth keeping are inserted with fresh order values. Without a usable store context_ stays null,
 * and both reading and saving then do nothing.
 */
#include "modules/status/QXHistoryStatusManager.h"

#include "accounts/QXContextMemberMakers.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"
#include "platform/store/Object.h"

namespace {

const QString kEntity = QStringLiteral("HistoryStatuses");
const QString kQxId = QStringLiteral("qxId");
const QString kDescription = QStringLiteral("statusDescription");
const QString kOrder = QStringLiteral("order");

// The model "QXHistoryStatus": one entity, shared by every manager.
} // namespace

// Built once by the static's initialiser; later calls return the same pointer. It leaves as const
// so that no manager can change what the others use.
std::shared_ptr<const store::Model> QXHistoryStatusManager::model()
{
    static const std::shared_ptr<const store::Model> model = [] {
        auto made = store::Model::create();
        made->addEntity(kEntity)
            .addAttribute(kQxId, store::AttributeType::Integer64)
            .addAttribute(kDescription, store::AttributeType::String)
            .addAttribute(kOrder, store::AttributeType::Integer32);
        made->finalize();
        return std::shared_ptr<const store::Model>(made);
    }();
    return model;
}

namespace {

std::vector<store::ObjectPtr> fetchRows(store::Context& context, qint64 userId, qsizetype limit)
{
    store::FetchRequest request(kEntity);
    request.setPredicate(store::Expression::keyPath(kQxId) == qlonglong(userId));
    request.setSortDescriptors({store::SortDescriptor(kOrder, true)});
    request.setFetchLimit(limit);
    store::FetchResult result = context.executeFetchRequest(request);
    if (!result.ok()) {
        qCWarning(lcQX) << "Could not read the status history:" << result.error->description;
        return {};
    }
    return result.objects;
}

} // namespace

std::shared_ptr<QXHistoryStatusManager> QXHistoryStatusManager::initWithContext(const std::shared_ptr<QXContextMutable>&)
{
    // The manager keeps nothing of the context: the file is the same for every profile.
    return std::make_shared<QXHistoryStatusManager>();
}

QString QXHistoryStatusManager::defaultStorePath()
{
    return fnd::paths::ensureFolder(fnd::paths::documents()) + QStringLiteral("/HistoryStatus.db");
}

QXHistoryStatusManager::QXHistoryStatusManager(const QString& storePath)
{
    // Every profile's manager writes the one file through the one coordinator that serves it.
    std::optional<fnd::Error> error;
    coordinator_ = store::Coordinator::forStoreFile(storePath, model(), {}, store::Coordinator::ContextPool, &error);
    if (error)
        qCWarning(lcQX) << "Could not open the status history:" << error->description;
    // A coordinator that has no store but is waiting for writes still gets a context.
    if (!coordinator_->hasPersistentStore() && !coordinator_->isWaitingForWrites())
        return;
    context_ = store::Context::create(coordinator_);
}

QXHistoryStatusManager::~QXHistoryStatusManager() = default;

void QXHistoryStatusManager::registerMemberMaker(QXContextMemberMakers& makers)
{
    makers.historyStatusManager = [](const std::shared_ptr<QXContextMutable>& context) { return initWithContext(context); };
    // Makes nothing new: the same manager is handed out under its base type, so both members share
    // one object.
    makers.statusDescriptionHistory = [](const std::shared_ptr<QXHistoryStatusManager>& manager) {
        return std::static_pointer_cast<QXStatusDescriptionHistory>(manager);
    };
}

QStringList QXHistoryStatusManager::getHistoryStatusesForUserId(qint64 userId)
{
    // Cleared before the context check, so that workingList() holds nothing of an earlier user
    // after this call.
    statuses_.clear();
    if (!context_)
        return statuses_;
    for (const auto& row : fetchRows(*context_, userId, kHistoryLength))
        statuses_.append(row->valueForKey(kDescription).toString());
    return statuses_;
}

void QXHistoryStatusManager::saveStatusForUserId(const QString& description, qint64 userId)
{
    // Only a null description is refused; an empty one that is not null is stored like other text.
    if (description.isNull() || !context_)
        return;
    QStringList previous;
    // Fetched rows past the tenth are deleted too, though only ten texts are remembered. Each text
    // is read before its row is deleted.
    for (const auto& row : fetchRows(*context_, userId, 0)) {
        if (previous.size() < kHistoryLength)
            previous.append(row->valueForKey(kDescription).toString());
        context_->deleteObject(row);
    }
    auto insert = [this, userId](const QString& text, int order) {
        const auto row = context_->insertNewObjectForEntityForName(kEntity);
        row->setValueForKey(qlonglong(userId), kQxId);
        row->setValueForKey(text, kDescription);
        row->setValueForKey(order, kOrder);
    };
    // -1 sorts before the indexes from 0 up that the older entries get. With A, B, C stored,
    // saving B gives B -1, A 0 and C 2; the gap does no harm, as only the sequence counts and the
    // next save numbers afresh.
    insert(description, -1);
    int kept = 1;
    // The new entry already counts as one, so of ten different older ones nine are inserted again.
    for (int i = 0; i < previous.size() && kept < kHistoryLength; ++i) {
        if (previous.at(i) == description)
            continue;
        insert(previous.at(i), i);
        ++kept;
    }
    if (auto error = context_->save())
        qCWarning(lcQX) << "Could not save the status history:" << error->description;
}
