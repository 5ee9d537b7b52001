/*
 * Shows one message link as a small card and keeps it current while its file, picture or preview
 * loads. setLink clears the previous link, works out the kind and lets a setter for that kind fill
 * the labels and thumbnail. Notifications about previews, transfers and embedded images arrive
 * later, and their handlers compare them with the link shown before changing its texts. Taps go to
 * the delegate as a URL, a long press can open a Copy menu, and cancelling a transfer first asks
 * through an alert. The handlers capture the view itself, so the destructor has to remove them.
 */
#include "modules/chats/QXChatsLinkView.h"

#include "modules/chats/cells/QXChatsCellTheme.h"
#include "modules/chats/cells/QXPreviewManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscSentFile.h"
#include "modules/status/QXImageController.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/QXContextMutable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "shell/QXAppDelegate.h"

namespace {

// Alerts and recognisers hold their delegates weakly; these stand for the view.
class AlertForwarder : public ui::AlertViewDelegate {
public:
    explicit AlertForwarder(QXChatsLinkView* view) : view_(view) {}
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override
    {
        view_->alertViewClickedButtonAtIndex(alert, index);
    }

private:
    // Not owned. The view owns this forwarder and detaches it from an open alert in its
    // destructor, so the pointer is not used after the view is gone.
    QXChatsLinkView* view_;
};

// Holds no state, so one instance serves the tap recognisers of all link views.
class TapFilter : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer*, ui::Touch* touch) override
    {
        // A touch that lands on a button is refused here, so pressing the button does not also
        // open the link.
        if (touch && dynamic_cast<ui::Button*>(touch->view()))
            return false;
        // An accepted touch also closes an open Copy menu, at once and without animation.
        ui::MenuController::sharedMenuController().setMenuVisibleAnimated(false, false);
        return true;
    }
};

// The fallback covers a missing key as well as an empty value, because a missing key reads as an
// empty string.
QString valueOr(const QVariantMap& params, const QString& key, const QString& fallback)
{
    const QString value = params.value(key).toString();
    return value.isEmpty() ? fallback : value;
}

ui::Label* makeLabel(const ui::Font& font, const QString& colourKey, int lines)
{
    auto* label = new ui::Label();
    label->setFont(font);
    label->setTextColor(qxchatscells::themeColor(colourKey));
    label->setNumberOfLines(lines);
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

} // namespace

const ui::Font& QXChatsLinkView::linkLabelFont()
{
    static const ui::Font font = ui::Font::systemFontOfSize(10);
    return font;
}

const ui::Font& QXChatsLinkView::titleLabelFont()
{
    static const ui::Font font = ui::Font::boldSystemFontOfSize(12);
    return font;
}

// Position and width come from the frame, but the height is kHeight whatever the caller passes.
// The subviews are created once and refilled by setLink, which lets one view serve several links
// in turn.
QXChatsLinkView::QXChatsLinkView(const QRectF& frame)
    : ui::View(QRectF(frame.x(), frame.y(), frame.width(), kHeight))
    , alertForwarder_(std::make_shared<AlertForwarder>(this))
{
    setClipsToBounds(true);
    if (const auto delegate = QXAppDelegate::sharedAppDelegate())
        context_ = delegate->currentContext();

    thumbnail_ = new ui::ImageView();
    downloadIcon_ = new ui::ImageView(ui::Image::imageNamed(QStringLiteral("default_link_gfx")));
    titleLabel_ = makeLabel(titleLabelFont(), kQXThemeChatsLinkViewMainTextColor, 1);
    // Zero lines means no limit, so a long raw link may wrap; the title keeps to one line and the
    // description to two.
    linkLabel_ = makeLabel(linkLabelFont(), kQXThemeChatsLinkViewSubTextColor, 0);
    descriptionLabel_ = makeLabel(ui::Font::systemFontOfSize(10), kQXThemeChatsLinkViewSubTextColor, 2);
    for (ui::View* view : std::initializer_list<ui::View*>{thumbnail_, downloadIcon_, titleLabel_, linkLabel_,
                                                           descriptionLabel_}) {
        view->setBackgroundColor(ui::Color::clearColor());
        addSubview(view);
    }

    auto tap = std::make_shared<ui::TapGestureRecognizer>(ui::Target(this), [this](ui::GestureRecognizer* recognizer) {
        handleTap(recognizer);
    });
    // Static because the recogniser does not keep its delegate alive; a local filter would be gone
    // when the constructor returns.
    static const auto tapFilter = std::make_shared<TapFilter>();
    tap->setDelegate(tapFilter);
    addGestureRecognizer(tap);
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(
        ui::Target(this), [this](ui::GestureRecognizer* recognizer) { handleLongPress(recognizer); });
    press->setMinimumPressDuration(0.3);
    press->setAllowableMovement(20);
    addGestureRecognizer(press);

    auto& center = fnd::NotificationCenter::defaultCenter();
    // Registers a handler and stores its registration in registrations_, whose clearing in the
    // destructor ends the observation. A handler added some other way would keep a dangling
    // pointer to the view.
    const auto observe = [&](const QString& name, const void* sender, std::function<void(const fnd::Notification&)> handler) {
        registrations_.emplace_back(center, center.addObserver(name, sender, std::move(handler)));
    };
    // The manager posts with itself as sender, so its address limits these two observations to the
    // shared manager. One answer can arrive twice: first with the texts, then again once the
    // thumbnail has been dealt with.
    const void* previews = QXPreviewManager::sharedPreviewManager().get();
    observe(PREVIEW_THUMBNAIL_FETCHED, previews, [this](const fnd::Notification& n) { previewArrived(n); });
    observe(PREVIEW_JSON_FETCHED, previews, [this](const fnd::Notification& n) { previewArrived(n); });
    observe(kQXEdiscFileChangedNotification, nullptr, [this](const fnd::Notification& n) { fileChanged(n); });
    observe(QStringLiteral("kQXDownloadedImageNotification"), nullptr,
            [this](const fnd::Notification& n) { embeddedImageArrived(n); });
    // Undoes the highlight set by handleLongPress. No sender is given, so the hiding of a menu
    // opened from another view clears this background too, which does no harm when it is clear
    // already.
    observe(ui::MenuControllerWillHideMenuNotification, nullptr, [this](const fnd::Notification&) {
        ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
            0.2, 0, ui::AnimationOption::AllowUserInteraction,
            [this] { setBackgroundColor(ui::Color::clearColor()); }, {});
    });
    // A notification line turns inactive when its item leaves the list, so every change of
    // the list's size redraws the view.
    if (const auto context = context_.lock())
        if (const auto messages = context->messagesController())
            if (const auto list = messages->serverNotifications())
                notificationsCount_ = list->observe(QXServerNotificationsController::kCountKey, {},
                                                    [this](const fnd::KeyValueChange&) { setNeedsLayout(); });
}

// Observers go first, since their handlers capture this view. An alert still on screen may outlive
// the view and therefore loses its delegate.
QXChatsLinkView::~QXChatsLinkView()
{
    registrations_.clear();
    notificationsCount_.reset();
    if (const auto controller = QXImageControllerInterface::sharedImageController())
        controller->unregisterListener(this);
    if (cancelAlert_)
        cancelAlert_->setDelegate({});
}

// An unchanged value returns early, which spares a layout when the same search result is applied
// again.
void QXChatsLinkView::setHighlightedForSearch(bool highlighted)
{
    if (highlighted == highlightedForSearch_)
        return;
    highlightedForSearch_ = highlighted;
    setNeedsLayout();
}

// ---- Setting a link ----

void QXChatsLinkView::resetLink()
{
    type_.reset();
    apiDictionary_.reset();
    params_.clear();
    ediscTicketId_.clear();
    ediscFileUrl_.clear();
    ediscSentFileCurrentState_ = 0;
    iconURL_.clear();
    retinaIconURL_.clear();
    embeddedSize_ = embeddedCrc32_ = embeddedSender_ = 0;
    notificationType_ = 0;
    titleLabel_->setText({});
    descriptionLabel_->setText({});
    thumbnail_->setImage({});
}

// The order matters: link_ and params_ are stored before the setters run, since setWebLink reads
// link_ and embeddedImageArrived later reuses params_. The link label starts with the raw text, so
// kinds whose setter does not replace it, such as a conference, go on showing the link itself.
void QXChatsLinkView::setLink(const QString& link)
{
    // Every link starts from nothing: a view reused for a text of no kind keeps none of the
    // previous one.
    resetLink();
    link_ = link;
    linkLabel_->setText(link);
    type_ = kindForLink(link);
    if (type_) {
        params_ = paramsForLink(link);
        switch (*type_) {
        case QXChatsLinkKind::WebAddress:
            setWebLink();
            break;
        case QXChatsLinkKind::Edisc:
            setEdiscLink(params_);
            break;
        case QXChatsLinkKind::Notification:
            // The number travels as text in the link; a missing or unreadable value becomes 0.
            notificationType_ = params_.value(QStringLiteral("index_notificationType")).toString().toInt();
            iconURL_ = params_.value(QStringLiteral("index_iconURL")).toString();
            retinaIconURL_ = params_.value(QStringLiteral("index_retinaIconURL")).toString();
            descriptionLabel_->setText(params_.value(QStringLiteral("index_body")).toString());
            break;
        case QXChatsLinkKind::EmbeddedImage:
            setEmbeddedImageLink(params_);
            break;
        case QXChatsLinkKind::Gift:
            setGiftLink(params_);
            break;
        case QXChatsLinkKind::ArchiveEdisc:
            setArchiveLink(params_);
            break;
        case QXChatsLinkKind::Conference:
        case QXChatsLinkKind::UnknownMessageType:
            break;
        }
    }
    setNeedsLayout();
}

// Fills the card from what the preview manager has stored. With no usable first object, or one
// that carries retry_after, the whole link in lower case stands in for the host, and title and
// description stay empty after the reset. link_ itself keeps its case, so opening and copying are
// not affected.
void QXChatsLinkView::setWebLink()
{
    const QUrl url(link_);
    auto previews = QXPreviewManager::sharedPreviewManager();
    if (const auto info = previews->infoDictionaryForURL(url))
        if (info->contains(QStringLiteral("JSON")))
            apiDictionary_ = info->value(QStringLiteral("JSON")).toMap();
    const auto object = apiDictionary_ ? QXPreviewManager::firstObject(*apiDictionary_) : std::nullopt;
    if (object && !object->contains(QStringLiteral("retry_after"))) {
        linkLabel_->setText(object->value(QStringLiteral("host")).toString());
        titleLabel_->setText(object->value(QStringLiteral("title")).toString());
        descriptionLabel_->setText(object->value(QStringLiteral("description")).toString());
    } else {
        linkLabel_->setText(link_.toLower());
    }
    const ui::Image image = previews->previewImageForURL(url);
    thumbnail_->setImage(image ? image : ui::Image::imageNamed(QStringLiteral("default_link_gfx")));
}

// Starts the progress bar from the transfer's record when the manager has one for this ticket;
// with no context, manager or record both progress and state are 0. The remembered state is what
// fileChanged compares against to decide whether a new layout is needed.
void QXChatsLinkView::setEdiscLink(const QVariantMap& params)
{
    apiDictionary_ = QVariantMap();
    ediscTicketId_ = params.value(QStringLiteral("index_ticketId")).toString();
    const QString fileName = params.value(QStringLiteral("index_fileName")).toString();
    titleLabel_->setText(fileName.isEmpty() ? QStringLiteral("Bez nazwy") : fileName);
    linkLabel_->setText(valueOr(params, QStringLiteral("index_fileSize"), QStringLiteral("Nieznany")));
    thumbnail_->setImage(QXEdiscManager::iconWithFileName(fileName));
    const auto context = context_.lock();
    const auto manager = context ? context->ediscManager() : nullptr;
    const auto record = manager ? manager->sentFileForTicketId(ediscTicketId_) : nullptr;
    ensureProgressBar()->setProgress(record ? record->percentDone() : 0);
    ediscSentFileCurrentState_ = record ? record->state() : 0;
}

// Runs once for a new link and again from embeddedImageArrived with the same parameters, when the
// lookup can return the picture that has arrived meanwhile. Without a messages controller the icon
// address and title stay as they were, but the size line is still written.
void QXChatsLinkView::setEmbeddedImageLink(const QVariantMap& params)
{
    embeddedSize_ = params.value(QStringLiteral("size")).toString().toInt();
    embeddedCrc32_ = params.value(QStringLiteral("crc32")).toString().toInt();
    embeddedSender_ = params.value(QStringLiteral("qx")).toString().toInt();
    const auto context = context_.lock();
    const auto messages = context ? context->messagesController() : nullptr;
    if (messages) {
        iconURL_ = messages->getCachedEmbedImageOrRequestNewOneWithSizeCrc32FromInterlocutor(
            std::uint32_t(embeddedSize_), std::uint32_t(embeddedCrc32_), embeddedSender_);
        titleLabel_->setText(messages->cachedImageNameWithSizeCrc32(std::uint32_t(embeddedSize_), std::uint32_t(embeddedCrc32_)));
    }
    descriptionLabel_->setText(
        QStringLiteral("Rozmiar obrazka: %1").arg(QXEdiscManager::formatSize(std::uint32_t(embeddedSize_))));
}

// One leading line break is dropped before the test for emptiness: "\nHello" gives the title
// "Hello", while "\n" alone becomes empty and gives the standard gift text.
void QXChatsLinkView::setGiftLink(const QVariantMap& params)
{
    QString message = params.value(QStringLiteral("index_notifMsg")).toString();
    if (message.startsWith(QLatin1Char('\n')))
        message.remove(0, 1);
    titleLabel_->setText(message.isEmpty() ? QStringLiteral("Dostałeś prezent") : message);
    descriptionLabel_->setText(params.value(QStringLiteral("index_giftSignature")).toString());
    iconURL_ = params.value(QStringLiteral("index_giftImageURL")).toString();
}

// The address is unescaped here because fileChanged compares it with an unescaped record address.
// The ticket stays empty after the reset, which makes alertViewClickedButtonAtIndex use this
// address as the key.
void QXChatsLinkView::setArchiveLink(const QVariantMap& params)
{
    ediscFileUrl_ = unescapedLinkText(params.value(QStringLiteral("fileUrl")).toString());
    titleLabel_->setText(valueOr(params, QStringLiteral("fileName"), QStringLiteral("Bez nazwy")));
    linkLabel_->setText(valueOr(params, QStringLiteral("fileSize"), QStringLiteral("Nieznany")));
    thumbnail_->setImage(QXEdiscManager::defaultIcon());
}

// ---- Taps, Copy and cancelling ----

QUrl QXChatsLinkView::tappedURL() const
{
    const QUrl url(link_);
    if (!url.scheme().isEmpty() && url.isValid())
        return url;
    // A message link's pairs stand where a host would: the URL class rejects them, but the
    // link keeps its scheme, so it is never mistaken for a web address.
    if (const auto kind = kindForLink(link_); kind && *kind != QXChatsLinkKind::WebAddress)
        return url;
    return QUrl(QStringLiteral("http://%1").arg(link_));
}

void QXChatsLinkView::handleTap(ui::GestureRecognizer*)
{
    if (const auto delegate = delegate_.lock())
        delegate->linkViewClickedURL(this, tappedURL());
}

bool QXChatsLinkView::offersCopyMenu() const
{
    return type_ && (*type_ == QXChatsLinkKind::WebAddress || *type_ == QXChatsLinkKind::EmbeddedImage
                     || *type_ == QXChatsLinkKind::Gift || *type_ == QXChatsLinkKind::UnknownMessageType);
}

void QXChatsLinkView::handleLongPress(ui::GestureRecognizer* recognizer)
{
    // A long press reports again as the finger moves and lifts; acting on its start alone opens
    // the menu once. A call without a recogniser is let through and puts the menu at the view's
    // origin.
    if (recognizer && recognizer->state() != ui::GestureRecognizer::State::Began)
        return;
    auto& menu = ui::MenuController::sharedMenuController();
    // becomeFirstResponder stands last because it has a side effect: focus is not taken when the
    // kind has no Copy menu or a menu is already open.
    if (!offersCopyMenu() || menu.isMenuVisible() || !becomeFirstResponder())
        return;
    const QPointF at = recognizer ? recognizer->locationInView(this) : QPointF();
    // Custom items left by another user of the shared menu are removed; Copy itself is a standard
    // action that canPerformActionWithSender lets through.
    menu.setMenuItems({});
    menu.setTargetRectInView(QRectF(at, QSizeF(0, 0)), this);
    menu.setMenuVisibleAnimated(true, true);
    ui::View::animateWithDurationAnimations(0.2, [this] {
        setBackgroundColor(qxchatscells::themeColor(kQXThemeChatsLinkViewBackgroundHighlightedColor));
    });
}

bool QXChatsLinkView::canPerformActionWithSender(const QString& action, const void*) const
{
    return action == QStringLiteral("copy:");
}

// Copies the link as it was set, not the label, which may show just the host or a lower-case form.
void QXChatsLinkView::copy(const void*)
{
    ui::Pasteboard::generalPasteboard().setString(link_);
}

// A pending alert blocks a second one, so repeated presses ask once. The wording depends on the
// direction: a file being sent gets the sending question, and other states get the downloading
// one.
void QXChatsLinkView::cancelButtonPressed()
{
    if (cancelAlert_)
        return;
    const QString message = currentEdiscState() == QXEdiscSentFileStateSending
                                ? QStringLiteral("Czy na pewno przerwać wysyłanie pliku?")
                                : QStringLiteral("Czy na pewno przerwać pobieranie pliku?");
    cancelAlert_ = new ui::AlertView(QString(), message, alertForwarder_, QStringLiteral("Wróć"),
                                     {QStringLiteral("Przerwij")});
    cancelAlert_->show();
}

// The pointer is cleared before the answer is examined, so after either button the cancel button
// can ask again. Only the first button after "Wróć" goes on to cancel, and the record is looked up
// afresh because the transfer may have gone away while the alert was open.
void QXChatsLinkView::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    if (alert != cancelAlert_)
        return;
    cancelAlert_ = nullptr;
    if (index != alert->firstOtherButtonIndex())
        return;
    const auto context = context_.lock();
    const auto manager = context ? context->ediscManager() : nullptr;
    if (!manager)
        return;
    const QString key = ediscTicketId_.isEmpty() ? ediscFileUrl_ : ediscTicketId_;
    if (const auto record = manager->existingSentFileForKey(key))
        record->cancel();
}

// ---- What changes the view ----

void QXChatsLinkView::fileChanged(const fnd::Notification& notification)
{
    const auto* record = static_cast<const QXEdiscSentFile*>(notification.object);
    if (!record || !type_)
        return;
    // A ticket link matches by ticket, and an empty ticket matches nothing. An archive link
    // matches by address, leaving out its first 8 characters; the size check ensures that
    // something is left to compare, so a short or empty address cannot match a record whose
    // address is empty.
    const bool mine = (*type_ == QXChatsLinkKind::Edisc && !ediscTicketId_.isEmpty()
                       && ediscTicketId_ == record->ticketId())
                      || (*type_ == QXChatsLinkKind::ArchiveEdisc && ediscFileUrl_.size() > 8
                          && ediscFileUrl_.mid(8) == unescapedLinkText(record->fileURL()));
    if (!mine)
        return;
    ensureProgressBar()->setProgressAnimated(record->percentDone(), true);
    if (record->state() != ediscSentFileCurrentState_)
        setNeedsLayout();
    // The transfer is no longer running, so the question about cancelling it has lost its point.
    // The pointer and delegate are cleared before the dismissal, which keeps the closing alert
    // from coming back as a button press.
    if (record->state() != QXEdiscSentFileStateSending && record->state() != QXEdiscSentFileStateDownloading
        && cancelAlert_) {
        ui::AlertView* alert = cancelAlert_;
        cancelAlert_ = nullptr;
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
}

void QXChatsLinkView::previewArrived(const fnd::Notification& notification)
{
    if (!type_ || *type_ != QXChatsLinkKind::WebAddress)
        return;
    const QVariantMap answer = notification.userInfo.value(QStringLiteral("JSON")).toMap();
    const auto object = QXPreviewManager::firstObject(answer);
    // A retry_after object holds no preview, so the texts and picture on the card are kept and
    // just a layout is requested.
    if (object && object->contains(QStringLiteral("retry_after"))) {
        setNeedsLayout();
        return;
    }
    const QString requested = notification.userInfo.value(QStringLiteral("requestedLink")).toString();
    // An answer that could not be parsed comes without a requested link and is dropped here along
    // with answers for other addresses.
    if (requested.isEmpty() || !link_.startsWith(requested))
        return;
    // Has to be read before the answer and labels change, as it describes the card the user sees
    // now.
    const bool wasSoleLink = !hasPreviewLayout();
    apiDictionary_ = answer;
    // Fetching is switched off: this runs in response to the manager's own notification and must
    // not queue the address again. When the texts come before the thumbnail, the default picture
    // is shown until the second notification.
    const ui::Image image = QXPreviewManager::sharedPreviewManager()->previewImageForURLAllowFetch(QUrl(link_), false);
    thumbnail_->setImage(image ? image : ui::Image::imageNamed(QStringLiteral("default_link_gfx")));
    linkLabel_->setText(object ? object->value(QStringLiteral("host")).toString() : QString());
    titleLabel_->setText(object ? object->value(QStringLiteral("title")).toString() : QString());
    descriptionLabel_->setText(object ? object->value(QStringLiteral("description")).toString() : QString());
    if (wasSoleLink || thumbnail_->isHidden())
        animatePreviewIn();
    else
        setNeedsLayout();
}

// Works in two steps: the link label first slides right to x = 64, clear of the 54-point thumbnail
// that will sit at x = 5, and then the picture and texts fade in. The thumbnail begins 55 points
// to the left, at x = -50, and moves into place during the second step.
void QXChatsLinkView::animatePreviewIn()
{
    const qreal height = bounds().height();
    const QRectF place(5, qRound((height - 54) / 2), 54, 54);
    thumbnail_->setFrame(place.translated(-55, 0));
    thumbnail_->setAlpha(0);
    thumbnail_->setHidden(false);
    titleLabel_->setAlpha(0);
    descriptionLabel_->setAlpha(0);
    const qreal titleLine = titleLabelFont().lineHeight();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.5, 0, ui::AnimationOption::AllowUserInteraction,
        [this, titleLine] {
            linkLabel_->setFrame(QRectF(64, 5 + titleLine, bounds().width() - 64, linkLabelFont().lineHeight()));
        },
        [this](bool) {
            ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
                0.3, 0.1, ui::AnimationOption::AllowUserInteraction,
                [this] {
                    // Called directly rather than through setNeedsLayout, so that the final frames
                    // are set inside this animation block.
                    layoutSubviews();
                    for (ui::View* view : std::initializer_list<ui::View*>{thumbnail_, linkLabel_, titleLabel_,
                                                                           descriptionLabel_})
                        view->setAlpha(1);
                },
                {});
        });
}

void QXChatsLinkView::embeddedImageArrived(const fnd::Notification& notification)
{
    if (!type_ || *type_ != QXChatsLinkKind::EmbeddedImage)
        return;
    // Both values are compared as unsigned 32-bit numbers, since the fields are signed: a stored
    // checksum of -1 is compared as 4294967295.
    if (notification.userInfo.value(QStringLiteral("size")).toUInt() != std::uint32_t(embeddedSize_)
        || notification.userInfo.value(QStringLiteral("crc32")).toUInt() != std::uint32_t(embeddedCrc32_))
        return;
    setEmbeddedImageLink(params_);
    setNeedsLayout();
}

void QXChatsLinkView::imageControllerDidFinishRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&)
{
    setNeedsLayout();
}
