#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

// The profile's presenter of errors: shows them one at a time, oldest first, in an alert
// ("Upss...", button "OK"), and keeps the texts of the errors it knows by domain and code.
// Held in a shared_ptr (the alert tells it of its dismissal through a weak reference).
class QXErrorHandler : public ui::AlertViewDelegate, public std::enable_shared_from_this<QXErrorHandler> {
public:
    QXErrorHandler();
    ~QXErrorHandler() override;
    QXErrorHandler(const QXErrorHandler&) = delete;
    QXErrorHandler& operator=(const QXErrorHandler&) = delete;

    // Adds the texts of `errors` (code → message) to the domain's table; a later text for a
    // code replaces the earlier one.
    void registerErrorsForDomain(const QHash<int, QString>& errors, const QString& domain);
    // An error of that domain and code with the registered text as its description (none
    // when the code has no text).
    fnd::Error errorForDomainAndErrorCode(const QString& domain, int code) const;

    // Queues the error; when it is the only one waiting it is shown at once. None, and an error
    // without a description, are ignored.
    void handleError(const std::optional<fnd::Error>& error);
    // Shows the error's description in the alert (on the main thread); an error without a
    // description shows nothing.
    void presentError(const fnd::Error& error);
    // The alert was dismissed: the next waiting error, if any, is shown.
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alertView, qsizetype buttonIndex) override;

    // The errors waiting, the one on screen first.
    std::size_t queuedErrorCount() const;

private:
    mutable std::recursive_mutex mutex_;
    std::deque<fnd::Error> errorsQueue_;
    QHash<QString, QHash<int, QString>> errorsDefinition_;
};
