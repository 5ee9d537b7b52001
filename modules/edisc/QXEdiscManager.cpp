/*
 * Builds the per-profile manager and holds the parts the rest of the class leans on: the table of
 * transfer records, state lookups, stopping downloads, and icon and size text. Records are stored
 * and found by one string key, and a memory warning empties the table. The state lookups go
 * through the fetching lookups, while the plain key lookup only reads the table. The context and
 * the client are held weakly, so each use locks them first and copes with their being gone.
 */
#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/QXEdiscSentFile.h"

#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"

#include <cstdio>

// Construction is split in two because the observer needs a weak pointer to the manager, which
// exists only once a shared pointer owns it. Calling the constructor directly leaves the memory
// warning unobserved.
std::shared_ptr<QXEdiscManager> QXEdiscManager::initWithContext(const std::shared_ptr<QXContextMutable>& context)
{
    auto manager = std::make_shared<QXEdiscManager>(context);
    auto& center = fnd::NotificationCenter::defaultCenter();
    const std::weak_ptr<QXEdiscManager> weak = manager;
    manager->memoryWarning_ = fnd::ObserverRegistration(
        center, center.addObserver(ui::ApplicationDidReceiveMemoryWarningNotification, nullptr, weak,
                                   [weak](const fnd::Notification&) {
                                       // The manager owns this registration, so a strong capture
                                       // here would form a cycle and the manager would never be
                                       // destroyed.
                                       if (const auto self = weak.lock())
                                           self->didReceiveMemoryWarning();
                                   }));
    // Copies left by an earlier run were never uploaded: they would only take space.
    manager->cache();
    return manager;
}

QXEdiscManager::QXEdiscManager(const std::shared_ptr<QXContextMutable>& context)
    : context_(context),
      userLabel_(fnd::localizedString(QStringLiteral("Moje pliki"))),
      friendsLabel_(fnd::localizedString(QStringLiteral("Pliki znajomych"))),
      inboxLabel_(fnd::localizedString(QStringLiteral("Odebrane"))),
      outboxLabel_(fnd::localizedString(QStringLiteral("Wysłane")))
{
}

QXEdiscManager::~QXEdiscManager()
{
    memoryWarning_.reset();
    clipboard_.reset();
}

void QXEdiscManager::didReceiveMemoryWarning()
{
    // Only the table's shares are dropped: a record still held elsewhere lives on, but the next
    // lookup by its key no longer finds it.
    sentAndReceivedFiles_.clear();
}

void QXEdiscManager::notifyFileListChanged(const std::optional<fnd::Error>& error)
{
    if (const auto listener = client())
        listener->fileListChanged(error);
}

QString QXEdiscManager::profileAlias() const
{
    const auto context = context_.lock();
    return context && context->profile() ? context->profile()->qxIdAlias() : QString();
}

void QXEdiscManager::registerMemberMaker(QXContextMemberMakers& makers)
{
    makers.ediscManager = [](const std::shared_ptr<QXContextMutable>& context) { return initWithContext(context); };
}

QString QXEdiscManager::loggedUser() const
{
    const auto context = context_.lock();
    // A null string stands for both a context that is gone and one without a profile.
    return context && context->profile() ? context->profile()->qxId() : QString();
}

std::shared_ptr<QXEdiscSentFile> QXEdiscManager::existingSentFileForKey(const QString& key) const
{
    return sentAndReceivedFiles_.value(key);
}

void QXEdiscManager::setSentFileForKey(const std::shared_ptr<QXEdiscSentFile>& record, const QString& key)
{
    // Null records are never stored, so a null answer from existingSentFileForKey means the key is
    // absent. A second record under the same key replaces the first.
    if (!key.isEmpty() && record)
        sentAndReceivedFiles_.insert(key, record);
}

std::shared_ptr<QXEdiscSentFile> QXEdiscManager::sentFileForTicketId(const QString& ticketId)
{
    return sentFileForTicketIdShouldCreateMessage(ticketId, false);
}

int QXEdiscManager::sentFileStateForTicketId(const QString& ticketId)
{
    // Drawing a link asks: an unknown ticket is fetched then, so the first tap finds it known.
    const auto record = sentFileForTicketId(ticketId);
    return record ? record->state() : QXEdiscSentFileStateNone;
}

int QXEdiscManager::sentFileStateForUrl(const QString& url)
{
    const auto record = sentFileForUrl(url);
    return record ? record->state() : QXEdiscSentFileStateNone;
}

void QXEdiscManager::cancelDownloadOfFile(const QVariantMap& file)
{
    // Iterates over a copy, since a cancel callback may lead to entries leaving the member list
    // during the loop.
    const auto requests = cancelableRequests_;
    for (const auto& request : requests)
        if (request.dictionary == file && request.cancel)
            request.cancel();
}

QXEdiscIconProvider& QXEdiscManager::iconProvider()
{
    static QXEdiscIconProvider provider;
    return provider;
}

ui::Image QXEdiscManager::iconWithFileName(const QString& fileName)
{
    return iconProvider().iconWithFileName(fileName);
}

ui::Image QXEdiscManager::defaultIcon()
{
    return iconProvider().defaultIcon();
}

QString QXEdiscManager::formatSize(std::uint64_t size)
{
    // All bits set marks an unknown quota, which gives empty text.
    if (size == ~std::uint64_t(0))
        return {};
    // Float keeps 24 significant bits, so 1073741823 rounds up to 1073741824 and reads "1 GB",
    // whereas 1048575 stays exact and reads "1024 kB".
    const float count = float(size);
    // printf's own rounding (to even on a tie): 5.25 MB reads "5,2 MB".
    const auto print = [](float value, const char* unit) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f %s", double(value), unit);
        return QString::fromLatin1(text);
    };
    QString text;
    if (count >= 1073741824.0f)
        text = print(count * (1.0f / 1073741824.0f), "GB");
    else if (count >= 1048576.0f)
        text = print(count * (1.0f / 1048576.0f), "MB");
    else if (count >= 1024.0f)
        text = print(count * (1.0f / 1024.0f), "kB");
    else
        text = print(count, "B");
    // Must run before the point becomes a comma: 2048 goes from "2.0 kB" to "2 kB", while 1536
    // keeps its digit and ends as "1,5 kB".
    for (const char* unit : {" GB", " MB", " kB", " B"})
        text.replace(QStringLiteral(".0") + QLatin1String(unit), QLatin1String(unit));
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}
