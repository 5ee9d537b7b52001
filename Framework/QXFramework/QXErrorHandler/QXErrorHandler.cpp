#include "Framework/QXFramework/QXErrorHandler/QXErrorHandler.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/AlertView.h"

#include <QCoreApplication>

namespace {

QString localizedErrorHandlerText(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

} // namespace

QXErrorHandler::QXErrorHandler() = default;

QXErrorHandler::~QXErrorHandler() = default;

void QXErrorHandler::registerErrorsForDomain(const QHash<int, QString>& errors, const QString& domain)
{
    std::lock_guard lock(mutex_);
    QHash<int, QString>& table = errorsDefinition_[domain];
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        table.insert(it.key(), it.value());
}

fnd::Error QXErrorHandler::errorForDomainAndErrorCode(const QString& domain, int code) const
{
    std::lock_guard lock(mutex_);
    return fnd::Error(domain, code, errorsDefinition_.value(domain).value(code));
}

void QXErrorHandler::handleError(const std::optional<fnd::Error>& error)
{
    // An error with no text would sit on screen as an empty alert nobody can read, and every
    // error behind it would wait for its dismissal: it is not queued at all.
    if (!error || error->description.isEmpty())
        return;
    std::lock_guard lock(mutex_);
    errorsQueue_.push_back(*error);
    if (errorsQueue_.size() == 1)
        presentError(*error);
}

void QXErrorHandler::presentError(const fnd::Error& error)
{
    if (error.description.isEmpty())
        return;
    // The screen owns an alert from show() on and drops it once dismissed, so each error gets
    // an alert of its own, alike in title and button: one is on screen at a time.
    const std::weak_ptr<ui::AlertViewDelegate> delegate = weak_from_this();
    const QString message = error.description;
    fnd::dispatchMain([delegate, message] {
        auto* alert = new ui::AlertView(localizedErrorHandlerText("Upss..."), message, delegate,
                                        localizedErrorHandlerText("OK"), {});
        alert->show();
    });
}

void QXErrorHandler::alertViewDidDismissWithButtonIndex(ui::AlertView*, qsizetype)
{
    std::lock_guard lock(mutex_);
    if (!errorsQueue_.empty())
        errorsQueue_.pop_front();
    if (!errorsQueue_.empty())
        presentError(errorsQueue_.front());
}

std::size_t QXErrorHandler::queuedErrorCount() const
{
    std::lock_guard lock(mutex_);
    return errorsQueue_.size();
}
