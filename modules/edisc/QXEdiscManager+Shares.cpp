/*
 * Handles offers of shared folders and the account's quota. An offer opens a sheet and is
 * remembered under that sheet; the click takes it out again and sends the acceptance or, for a
 * sheet the user asked for, the refusal. The quota answer is turned into a used amount and a
 * limit, both set to the largest 64-bit value when no figures are to be had, and the client is
 * told after each update.
 */
#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"


namespace {

// The service writes sizes as text in any base; a number is taken as it is.
std::uint64_t quotaNumber(const QVariant& value)
{
    // A double for which the checked conversion gives no number counts as 0; a plain cast of an
    // out-of-range double would be undefined.
    if (value.metaType() == QMetaType::fromType<double>())
        return qxCheckedNumber<std::uint64_t>(value).value_or(0);
    return unsignedLongLongValueWithAutomaticBase(value.toString());
}

} // namespace

void QXEdiscManager::showInvitationDialogForNotificationInView(const QVariantMap& notification, ui::View* view)
{
    const QVariantMap args = notification.value(QStringLiteral("args")).toMap();
    const QString folderName = args.value(QStringLiteral("folder")).toString();
    const QString senderNick = args.value(QStringLiteral("senderNick")).toString();
    // The format's two "%@" in their order: the sender, then the folder.
    QString title = fnd::localizedString(QStringLiteral("%@ udostępnia %@"));
    // Only the first "%@" becomes "%1" and what remains becomes "%2", so the Polish text turns
    // into "%1 udostępnia %2". A translation must keep the sender before the folder.
    const qsizetype first = title.indexOf(QStringLiteral("%@"));
    if (first >= 0)
        title.replace(first, 2, QStringLiteral("%1"));
    title.replace(QStringLiteral("%@"), QStringLiteral("%2"));
    // Both values go in with one arg call, so a nick containing "%2" is not replaced by the folder
    // name.
    title = title.arg(senderNick, folderName);
    auto* sheet = new ui::ActionSheet(title, weak_from_this(), fnd::localizedString(QStringLiteral("Odrzuć")), {},
                                      {fnd::localizedString(QStringLiteral("Akceptuj"))});
    // actionSheetClickedButtonAtIndex ignores sheets with any other tag.
    sheet->setTag(0);
    // Offers can come within seconds of each other and stack their sheets: each sheet answers
    // its own offer, whichever is answered first.
    shareOffers_.insert(sheet, ShareOffer{args.value(QStringLiteral("invitation_id")).toString(), folderName});
    // A sheet closed without an answer drops its offer, so a later sheet at the same address
    // cannot meet a stale one. The weak pointer lets the sheet outlive the manager, and the
    // sheet's address serves only as a key here.
    QObject::connect(sheet, &QObject::destroyed, [weak = weak_from_this(), sheet] {
        if (const auto self = weak.lock())
            self->shareOffers_.remove(sheet);
    });
    if (!view)
        // An event of the IM connection comes with no screen: the sheet goes over the one on top.
        if (auto* window = ui::Window::keyWindow())
            if (const auto root = window->rootViewController())
                view = root->view();
    sheet->showInView(view);
}

void QXEdiscManager::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    if (!sheet || sheet->tag() != 0 || !shareOffers_.contains(sheet))
        return;
    // Taking the offer out means a second click from the same sheet finds nothing and sends no
    // second answer.
    const auto [invitationId, folderName] = shareOffers_.take(sheet);
    // A refusal from a sheet nobody asked for may be a click meant for the screen below: the
    // offer is put aside, not refused, and stays among the notifications until answered.
    if (index != sheet->cancelButtonIndex())
        acceptShareInvitationWithPath(invitationId, folderName);
    else if (!sheet->isUnasked())
        rejectShareInvitation(invitationId);
}

void QXEdiscManager::acceptShareInvitationWithPath(const QString& invitationId, const QString& folderName)
{
    auto request = newRequest(kQXEdiscShareAccept, profileAlias());
    // The link to the shared folder is made at the root of the own files, under its name.
    request->addParamForKey(
        QVariant::fromValue(QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingName(folderName)),
        KQXEdiscAPIPath);
    request->addParamForKey(invitationId, kQXEdiscAPIShareInvitationId);
    sendRequest(request);
}

// While it is still unknown whether the acceptance reached the service, no failure is shown.
// Otherwise everything but a success is reported, a missing result included.
void QXEdiscManager::handleAcceptShareResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (awaitsWordOnLostWrite(request))
        return;
    const auto* result = request->resultAs<QXEdiscAPIResult>();
    if (result && result->status() == QXEdiscAPIResult::Success)
        return;
    showFailureOf(*request, fnd::localizedString(QStringLiteral("Błąd")),
                  fnd::localizedString(QStringLiteral("Nie udało się zaakceptować folderu współdzielonego")));
}

// Reached only after the offer has left shareOffers_. handleResult has no branch for this request
// type, so nothing here waits for the answer.
void QXEdiscManager::rejectShareInvitation(const QString& invitationId)
{
    auto request = newRequest(kQXEdiscShareReject, profileAlias());
    request->addParamForKey(invitationId, kQXEdiscAPIShareInvitationId);
    sendRequest(request);
}

// The answer goes to handleGetShareResult by way of handleResult.
void QXEdiscManager::requestShareDetailsForInvitation(const QString& invitationId)
{
    auto request = newRequest(kQXEdiscShareGet, profileAlias());
    request->addParamForKey(invitationId, kQXEdiscAPIShareInvitationId);
    sendRequest(request);
}

// The link is an ordinary folder creation with symlink metadata: share 42 gives the name slot
// "share,42".
void QXEdiscManager::createSymlinkForShareAtPath(const QString& shareId, const QXEdiscPath& path)
{
    createFolderWithPathSymlinkMetadata(path, QVariantMap{{QStringLiteral("name_slot"), QStringLiteral("share,%1").arg(shareId)},
                                                          {QStringLiteral("path"), QLatin1String("")}});
}

void QXEdiscManager::requestQuota()
{
    // A quota question already waiting for a sign-in will bring the figures, so a second one is
    // not queued.
    if (checkIfThereIsDeferredRequestWithType(kQXEdiscQuota))
        return;
    // With nobody signed in, the figures become unknown and the client is told at once. Sending
    // the request instead would start a sign-in just to show a quota.
    if (signedInUser_.isNull()) {
        quotaValue_ = ~std::uint64_t(0);
        quotaLimit_ = ~std::uint64_t(0);
        if (const auto listener = client())
            listener->quotaChanged();
        return;
    }
    QXEdiscPath path = QXEdiscPath::pathWithNameSlotScopePath(QStringLiteral("me"), QLatin1String(""),
                                                              QStringLiteral("user.size_not_deleted"));
    path.setOperation(QStringLiteral("quota"));
    auto request = newRequest(kQXEdiscQuota, profileAlias());
    request->addParamForKey(QVariant::fromValue(path), KQXEdiscAPIPath);
    sendRequest(request);
}

// Only the first entry of the list is read. An answer without figures, such as that of a request
// that was not sent, replaces earlier figures with the unknown value.
void QXEdiscManager::handleQuotaResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    const auto* result = request->resultAs<QXEdiscAPIResult>();
    const QVariantList quotas =
        result ? result->result().toMap().value(QStringLiteral("quotas")).toList() : QVariantList();
    if (!quotas.isEmpty() && quotas.first().metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap quota = quotas.first().toMap();
        quotaValue_ = quotaNumber(quota.value(QStringLiteral("value_private")));
        // Space used by shares counts as used too: 300 private and 50 in shares give 350. The key
        // may be missing, and then the private figure stands alone.
        if (quota.contains(QStringLiteral("value_shares")))
            quotaValue_ += quotaNumber(quota.value(QStringLiteral("value_shares")));
        quotaLimit_ = quotaNumber(quota.value(QStringLiteral("limit")));
    } else {
        // All bits set gives 18446744073709551615, which keeps "unknown" apart from a real 0.
        quotaValue_ = ~std::uint64_t(0);
        quotaLimit_ = ~std::uint64_t(0);
    }
    if (const auto listener = client())
        listener->quotaChanged();
}
