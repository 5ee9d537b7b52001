/*
 * Runs the archive client's requests and turns their outcomes into delegate calls. Requests pass
 * through startRequest, which cancels the one before and records the action; when the connection
 * finishes or fails, that action decides how the body is judged and which callback is told. An
 * export is three requests in order, the ticket from the first going into a header of the other
 * two. A deletion whose connection fails may be followed by a check request, and the delegate gets
 * its verdict when that ends. Context and delegate are held weakly, so either may be gone when an
 * answer comes.
 */
#include "modules/archive/QXArchiveAPI.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/HttpConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

std::shared_ptr<QXArchiveAPI> QXArchiveAPI::initWithContextAndDelegate(const std::shared_ptr<QXContextMutable>& context,
                                                                       std::weak_ptr<QXArchiveAPIDelegate> delegate)
{
    // The constructor is private, so std::make_shared cannot reach it. Shared ownership is
    // required: startRequest takes weak_from_this, and the finish and failure callbacks call
    // shared_from_this, which throws without an owner.
    return std::shared_ptr<QXArchiveAPI>(new QXArchiveAPI(context, std::move(delegate)));
}

QXArchiveAPI::QXArchiveAPI(const std::shared_ptr<QXContextMutable>& context, std::weak_ptr<QXArchiveAPIDelegate> delegate)
    : context_(context), delegate_(std::move(delegate))
{
}

QXArchiveAPI::~QXArchiveAPI()
{
    cancelConnection();
}

void QXArchiveAPI::cancelConnection()
{
    connection_.cancel();
}


std::optional<QUrl> QXArchiveAPI::urlForPath(const QString& path) const
{
    const auto context = context_.lock();
    // The context or its configurator may be absent; the server is then passed on as an empty
    // text.
    const auto configurator = context ? context->configurator() : nullptr;
    return QXUserServiceConnection::urlForPath(context, configurator ? configurator->AOLServer() : QString(), path);
}

void QXArchiveAPI::startExportToAOL()
{
    const auto url = urlForPath(QStringLiteral("exportBegin"));
    if (!url)
        return reportFailure(kExportBegin);
    net::HttpRequest request = qxRequestWithURLMethodBody(*url, QStringLiteral("GET"), std::nullopt);
    // A read by its method, it opens an export on the server: sent twice it would open two.
    request.setHasServerEffects(true);
    startRequest(kExportBegin, std::move(request));
}

void QXArchiveAPI::exportToAOLWithTicket(const QByteArray& json, const QString& ticket)
{
    const auto url = urlForPath(QStringLiteral("exportData"));
    if (!url)
        return reportFailure(kExportData);
    net::HttpRequest request = qxRequestWithURLMethodBody(*url, QStringLiteral("POST"), json);
    request.setValueForHTTPHeaderField(ticket, kTicketHeader);
    request.setValueForHTTPHeaderField(QStringLiteral("application/json"), QStringLiteral("Content-Type"));
    startRequest(kExportData, std::move(request));
}

void QXArchiveAPI::finishExportToAOLWithTicket(const QString& ticket)
{
    const auto url = urlForPath(QStringLiteral("exportFinish"));
    if (!url)
        return reportFailure(kExportFinish);
    net::HttpRequest request = qxRequestWithURLMethodBody(*url, QStringLiteral("GET"), std::nullopt);
    request.setValueForHTTPHeaderField(ticket, kTicketHeader);
    request.setHasServerEffects(true); // it closes the export
    startRequest(kExportFinish, std::move(request));
}

void QXArchiveAPI::startRequest(Action action, net::HttpRequest request)
{
    // The order matters: the old request is stopped before its action and deletion record are
    // replaced, and the new action is in place before the start, since the callbacks read it.
    cancelConnection();
    deletion_.reset();
    archiveAPIAction_ = action;
    std::weak_ptr<QXArchiveAPI> weak = weak_from_this();
    connection_.start(std::move(request), context_.lock(), weak, [weak] {
        if (const auto self = weak.lock())
            if (const auto target = self->delegate())
                target->AOLRequestEndedWithSession();
    });
}

void QXArchiveAPI::reportFailure(Action action)
{
    // Told on the next turn of the main loop, as an answer would be, never inside the call.
    std::weak_ptr<QXArchiveAPI> weak = weak_from_this();
    // The action travels with the call because archiveAPIAction_ may still belong to an earlier
    // request: no new one was started. If the client is released before that turn, nothing is
    // told.
    fnd::dispatchMain([weak, action] {
        if (const auto self = weak.lock())
            self->tellFailure(action);
    });
}

void QXArchiveAPI::tellFailure(qint32 action)
{
    const auto target = delegate();
    if (!target)
        return;
    switch (action) {
    case kFetch:
        return target->AOLDataNotReceived();
    case kDelete:
    case kDeletionCheck:
        return target->AOLDataNotDeleted();
    case kSearch:
        return target->searchInAOLFailed();
    // The three export actions share this callback.
    default:
        return target->exportToAOLFailed();
    }
}

void QXArchiveAPI::connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response)
{
    connection_.didReceiveResponse(response);
}

void QXArchiveAPI::connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk)
{
    connection_.didReceiveData(chunk);
}

std::optional<QString> QXArchiveAPI::exportAnswerForAction(Action action, QByteArrayView body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray());
    const QJsonValue result = document.object().value(QStringLiteral("result"));
    if (!result.isObject())
        return std::nullopt;
    const QJsonObject answer = result.toObject();
    if (action == kExportBegin) {
        // The ticket may be a text or a number: 42 becomes "42", while an empty text counts as no
        // ticket.
        const QJsonValue ticket = answer.value(QStringLiteral("x-export-ticket"));
        if (ticket.isString() && !ticket.toString().isEmpty())
            return ticket.toString();
        if (ticket.isDouble())
            return QString::number(ticket.toInteger());
        return std::nullopt;
    }
    const QJsonValue status = answer.value(QStringLiteral("status"));
    const bool zero = (status.isDouble() && status.toDouble() == 0) || (status.isString() && status.toString() == QStringLiteral("0"));
    // Success is an empty text and failure is no value, so callers must test for a value and not
    // for emptiness. A status of 0 or "0" succeeds; a missing status is a failure.
    return zero ? std::optional<QString>(QString()) : std::nullopt;
}

void QXArchiveAPI::connectionDidFinishLoading(net::HttpConnection&)
{
    // Keeps the client alive through the delegate's calls, which may drop its owner's hold.
    const auto self = shared_from_this();
    connection_.didFinish();
    const auto target = delegate();
    if (!target)
        return;
    if (archiveAPIAction_ == kFetch) {
        // A cut answer, an error page or anything without a result would read as a history
        // with nothing in it, and the chat page would stop offering older messages.
        if (connection_.overflowed() || !answeredSuccessfully()
            || !QJsonDocument::fromJson(connection_.data()).object().value(QStringLiteral("result")).isObject())
            return target->AOLDataNotReceived();
        return target->AOLDataReceived();
    }
    if (archiveAPIAction_ == kSearch) {
        // An error page is a failed search, not a search that found nothing.
        if (connection_.overflowed() || !answeredSuccessfully())
            return target->searchInAOLFailed();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(connection_.data(), &error);
        // Undefined marks a body that is not JSON, which lets the delegate tell it from an empty
        // result such as [] or {}.
        if (error.error != QJsonParseError::NoError)
            return target->searchInAOLFinishedWithData(QJsonValue(QJsonValue::Undefined));
        return target->searchInAOLFinishedWithData(document.isArray() ? QJsonValue(document.array())
                                                                      : QJsonValue(document.object()));
    }
    if (archiveAPIAction_ == kDeletionCheck) {
        // Listed no more, the entry was deleted: as good as the answer that was lost.
        const std::optional<bool> done = deletionIsListedDone();
        // Cleared after the verdict, which reads the record, and before the delegate call, which
        // may start a new deletion whose own record must survive.
        deletion_.reset();
        // Without a verdict the deletion is told as not done, since nothing shows that the entry
        // is gone.
        return done.value_or(false) ? target->AOLDataDeleted() : target->AOLDataNotDeleted();
    }
    // Exports and deletions share one reading of the body, and a cut body counts as no answer.
    const auto answer = connection_.overflowed() ? std::nullopt : exportAnswerForAction(Action(archiveAPIAction_), connection_.data());
    if (archiveAPIAction_ == kDelete)
        return answer ? target->AOLDataDeleted() : target->AOLDataNotDeleted();
    if (!answer)
        return target->exportToAOLFailed();
    switch (archiveAPIAction_) {
    case kExportBegin:
        return target->exportToAOLStartedSuccessfullyWithTicket(*answer);
    case kExportData:
        return target->exportToAOLDataReceivedSuccessfully();
    case kExportFinish:
        return target->exportToAOLFinnishedSuccessfully();
    }
}

void QXArchiveAPI::connectionDidFailWithError(net::HttpConnection&, const fnd::Error&)
{
    const auto self = shared_from_this();
    connection_.didFail();
    // No answer (or only part of one) came: the service may have deleted all the same, and a
    // failure told beside a list without the entry would be untrue.
    if (archiveAPIAction_ == kDelete && askAboutLostDeletion())
        return;
    // Reached when no check could be started, when the check itself failed, or for the other
    // actions. A failed check still carries kDeletionCheck, which tellFailure reports as not
    // deleted. The record is cleared first because the delegate may start another deletion from
    // inside the call.
    deletion_.reset();
    tellFailure(archiveAPIAction_);
}
