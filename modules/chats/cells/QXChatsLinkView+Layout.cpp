/*
 * Lays out a link view for the kind of message link it shows. Each layout pass starts by hiding
 * the subviews and resetting shared label styles, then one method for the kind unhides, styles and
 * places what it needs. The open label, progress bar and cancel button are created on first use
 * and then kept. For file transfers the pass also reads the current state from the transfer
 * manager and turns it into a word, a colour and a visible or hidden progress row. Texts not set
 * here are expected to be in the labels already.
 */
#include "modules/chats/QXChatsLinkView.h"

#include "modules/chats/cells/QXChatsCellTheme.h"
#include "modules/chats/cells/QXPreviewManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscSentFile.h"
#include "modules/status/QXImageController.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/QXContextMutable.h"
#include "modules/contacts/QXContactDataModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "shell/QXAppDelegate.h"

namespace {

const QString kNoInterlocutors = QStringLiteral(
    "Wszyscy uczestnicy opuścili rozmowę.\nBez żadnych uczestników nie możesz już w niej pisać.\n"
    "Zaproś nowych uczestników do rozmowy.");

// How one transfer state looks. The word is put into the format's %1, so "Otwórz" with "%1 ≫"
// reads "Otwórz ≫"; an empty word blanks the open label whatever the format. `progress` shows the
// bar together with the cancel button, and `active` picks the link colour of the title and link
// labels.
struct EdiscStateLook {
    const char* word; // null: the open label is left as it is
    const char* format;
    bool progress;
    bool active;
};

// What each transfer state shows; states past the table change only the progress row.
std::optional<EdiscStateLook> lookForState(int state)
{
    // For example, state 6 reads "Wysyłanie..." with the progress row shown, while state 9 reads
    // "Akceptuj ≫" in the active colour without it. The arrow and the active colour are separate
    // choices: state 11 has the arrow but the inactive colour.
    switch (state) {
    case 0: return EdiscStateLook{"", "%1", false, false};
    case 1: return EdiscStateLook{"Błąd", "%1", false, false};
    case 2: return EdiscStateLook{"Anulowano", "%1", false, false};
    case 3:
    case 4: return EdiscStateLook{"Otwórz", "%1 ≫", false, true};
    case 5:
    case 8:
    case 10: return EdiscStateLook{"Oczekiwanie", "%1 ≫", false, true};
    case 6: return EdiscStateLook{"Wysyłanie", "%1...", true, false};
    case 7: return EdiscStateLook{"Pobieranie", "%1...", true, false};
    case 9: return EdiscStateLook{"Akceptuj", "%1 ≫", false, true};
    case 11: return EdiscStateLook{"Pobierz", "%1 ≫", false, false};
    case 12: return EdiscStateLook{"Przerwano", "%1", false, false};
    default: return std::nullopt;
    }
}

} // namespace

// Created on first use and then kept, so the pointer is null in a view that has never needed it.
// The text and colour set here are only starting values: the transfer and embedded image layouts
// write their own text on later passes.
ui::Label* QXChatsLinkView::ensureOpenLabel()
{
    if (!openLabel_) {
        openLabel_ = new ui::Label();
        openLabel_->setFont(ui::Font::systemFontOfSize(12));
        openLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewActiveTextColor));
        openLabel_->setBackgroundColor(ui::Color::clearColor());
        openLabel_->setText(QStringLiteral("%1 ≫").arg(QStringLiteral("Otwórz")));
        addSubview(openLabel_);
    }
    return openLabel_;
}

ui::ProgressView* QXChatsLinkView::ensureProgressBar()
{
    if (!progressBar_) {
        progressBar_ = new ui::ProgressView(ui::ProgressViewStyle::Bar);
        addSubview(progressBar_);
    }
    return progressBar_;
}

ui::Button* QXChatsLinkView::ensureCancelButton()
{
    if (!cancelButton_) {
        cancelButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        const ui::Image image = ui::Image::imageNamed(QStringLiteral("close"));
        cancelButton_->setImageForState(image, ui::ControlStateFlag::Normal);
        cancelButton_->setTitleForState(QStringLiteral("x"), ui::ControlStateFlag::Normal);
        // The button takes its size from the image here, once. layoutEdisc reads that size back
        // from the frame and changes only the position, so this frame has to be set before the
        // first layout.
        cancelButton_->setFrame(QRectF(QPointF(), image.size()));
        cancelButton_->addTargetActionForControlEvents(
            ui::Target(this), [this](ui::Control*, ui::Event*) { cancelButtonPressed(); }, ui::ControlEvent::TouchUpInside);
        addSubview(cancelButton_);
    }
    return cancelButton_;
}

// Brings the view back to a neutral state before a kind is laid out. Link views are reused between
// messages, so whatever one kind changes and another relies on has to be undone here: the faded
// title of an unknown message, the centred description of a conference event or the notification's
// thumbnail background would otherwise carry over.
void QXChatsLinkView::hideAll()
{
    // The null check is for the open label, progress bar and cancel button, which may not have
    // been created yet. The title, description, link label and thumbnail are used below without a
    // check and must exist before the first layout.
    for (ui::View* view : std::initializer_list<ui::View*>{thumbnail_, downloadIcon_, linkLabel_, descriptionLabel_,
                                                           openLabel_, progressBar_, cancelButton_, titleLabel_})
        if (view)
            view->setHidden(true);
    titleLabel_->setAlpha(1);
    titleLabel_->setFont(titleLabelFont());
    titleLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewMainTextColor));
    titleLabel_->setNumberOfLines(1);
    titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    descriptionLabel_->setNumberOfLines(2);
    descriptionLabel_->setTextAlignment(ui::TextAlignment::Left);
    descriptionLabel_->setFont(ui::Font::systemFontOfSize(10));
    linkLabel_->setFont(linkLabelFont());
    thumbnail_->setBackgroundColor(ui::Color::clearColor());
    setBackgroundColor(highlightedForSearch_ ? qxchatscells::themeColor(kQXThemeChatsLinkViewBackgroundHighlightedColor)
                                             : ui::Color::clearColor());
}

// Chooses between the two web layouts. Without a dictionary there is no preview. A dictionary
// whose first object has "retry_after" does not count as one either, so the plain link is shown; a
// dictionary with no first object still gets the preview layout.
bool QXChatsLinkView::hasPreviewLayout() const
{
    if (!apiDictionary_)
        return false;
    const auto object = QXPreviewManager::firstObject(*apiDictionary_);
    return !object || !object->contains(QStringLiteral("retry_after"));
}

void QXChatsLinkView::layoutSubviews()
{
    hideAll();
    // A view with no kind yet stays blank, with only its background set. The check also lets the
    // methods called from the switch dereference type_.
    if (!type_)
        return;
    switch (*type_) {
    case QXChatsLinkKind::WebAddress: layoutWeb(); break;
    case QXChatsLinkKind::Edisc:
    case QXChatsLinkKind::ArchiveEdisc: layoutEdisc(); break;
    case QXChatsLinkKind::EmbeddedImage: layoutEmbeddedImage(); break;
    case QXChatsLinkKind::Notification: layoutNotification(); break;
    case QXChatsLinkKind::Conference: layoutConference(); break;
    case QXChatsLinkKind::Gift: layoutGift(); break;
    case QXChatsLinkKind::UnknownMessageType: layoutUnknown(); break;
    }
}

void QXChatsLinkView::layoutWeb()
{
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    if (hasPreviewLayout()) {
        // Title, link and description are stacked from the top, and the description takes what is
        // left. With a title line of 17, a link line of 14 and a height of 60, it starts at 31 and
        // is 29 high.
        const qreal titleLine = titleLabelFont().lineHeight();
        const qreal linkLine = linkLabelFont().lineHeight();
        thumbnail_->setHidden(false);
        thumbnail_->setContentMode(ui::ContentMode::ScaleAspectFill);
        // Centres the 54-point square vertically: at a height of 60 its top is at 3. The text
        // column starts at 64, 5 points past the square's right edge at 59.
        thumbnail_->setFrame(QRectF(5, qRound((h - 54) / 2), 54, 54));
        titleLabel_->setHidden(false);
        titleLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewPreviewTitleColor));
        titleLabel_->setFrame(QRectF(64, 0, w - 64, titleLine));
        linkLabel_->setHidden(false);
        linkLabel_->setNumberOfLines(1);
        linkLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewPreviewLinkColor));
        linkLabel_->setFrame(QRectF(64, titleLine, w - 64, linkLine));
        descriptionLabel_->setHidden(false);
        descriptionLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewPreviewDescriptionColor));
        descriptionLabel_->setFrame(QRectF(64, titleLine + linkLine, w - 64, qRound(h - titleLine - linkLine)));
        return;
    }
    // Without a preview only the icon and the address are shown. The address may wrap over several
    // lines, since there is no title or description to share the height with.
    downloadIcon_->setHidden(false);
    downloadIcon_->setFrame(QRectF(5, qRound((h - 55) / 2), 55, 56));
    linkLabel_->setHidden(false);
    linkLabel_->setFont(ui::Font::systemFontOfSize(14));
    linkLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewSoloLinkColor));
    linkLabel_->setNumberOfLines(0);
    linkLabel_->setFrame(QRectF(65, 5, w - 65, h - 10));
    // The label is first given the whole box, then shrunk to its text but never beyond the box. In
    // a 300 by 60 view the box is 235 by 50, so a text measuring 120 by 17 gets a 120 by 17 frame
    // at (65, 5). The font and line count must be set before measuring.
    const QSizeF fits = linkLabel_->sizeThatFits(QSizeF(w - 65, h - 10));
    linkLabel_->setFrame(QRectF(65, 5, std::min(fits.width(), w - 65), std::min(fits.height(), h - 10)));
}

// Reads the state anew from the manager: by ticket id for an Edisc link, by file URL for the
// archive kind. With the context gone or no manager it gives 0, which shows no word and no
// progress row. type_ must be set.
int QXChatsLinkView::currentEdiscState() const
{
    const auto context = context_.lock();
    const auto manager = context ? context->ediscManager() : nullptr;
    if (!manager)
        return 0;
    return *type_ == QXChatsLinkKind::Edisc ? manager->sentFileStateForTicketId(ediscTicketId_)
                                            : manager->sentFileStateForUrl(ediscFileUrl_);
}

void QXChatsLinkView::applyEdiscState(int state)
{
    const auto look = lookForState(state);
    const bool showProgress = look && look->progress;
    // Both ensure calls run before the early return, so the bar and button exist after this method
    // whatever the state. layoutEdisc relies on that when it places them without a null check.
    ensureProgressBar()->setHidden(!showProgress);
    ensureCancelButton()->setHidden(!showProgress);
    if (!look)
        return;
    const QString word = QString::fromUtf8(look->word);
    // The table's words are UTF-8 literals with Polish letters, so they are decoded explicitly.
    // The empty word is handled apart because the format would otherwise leave a bare arrow or
    // dots.
    ensureOpenLabel()->setText(word.isEmpty() ? QString() : QString::fromUtf8(look->format).arg(word));
    const ui::Color colour = qxchatscells::themeColor(look->active ? kQXThemeChatsLinkViewEdiscLinkActiveColor
                                                                   : kQXThemeChatsLinkViewEdiscLinkInactiveColor);
    linkLabel_->setTextColor(colour);
    titleLabel_->setTextColor(colour);
}

void QXChatsLinkView::layoutEdisc()
{
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    ediscSentFileCurrentState_ = currentEdiscState();
    ui::Label* open = ensureOpenLabel();
    open->setHidden(false);
    // Has to come before the placing below, since it creates the progress bar and cancel button
    // used there.
    applyEdiscState(ediscSentFileCurrentState_);
    thumbnail_->setHidden(false);
    thumbnail_->setContentMode(ui::ContentMode::Center);
    thumbnail_->setFrame(QRectF(5, qRound((h - 54) / 2), 54, 54));
    qreal y = 0;
    // Puts a label on a row of its own and moves y down by that row's height, so the order of the
    // calls below is the order of the rows. It also cuts the description to one line from the two
    // that hideAll sets.
    const auto place = [&](ui::Label* label, const ui::Font& font) {
        label->setHidden(false);
        label->setFont(font);
        label->setNumberOfLines(1);
        label->setFrame(QRectF(64, y, w - 64, font.lineHeight()));
        y += font.lineHeight();
    };
    place(titleLabel_, titleLabelFont());
    place(linkLabel_, ui::Font::systemFontOfSize(12));
    place(descriptionLabel_, descriptionLabel_->font());
    place(open, open->font());
    // The bar's bottom edge touches the top of the open label, so the bar lies over the foot of
    // the description row. It stops 55 points short of the right edge to leave room for the cancel
    // button.
    const qreal barHeight = progressBar_->sizeThatFits(QSizeF(w, h)).height();
    progressBar_->setFrame(QRectF(64, open->frame().top() - barHeight, w - 64 - 55, barHeight));
    const QSizeF button = cancelButton_->frame().size();
    const qreal spaceLeft = progressBar_->frame().right();
    // Centres the button in the strip right of the bar and on the bar's middle line. At width 300
    // the bar ends at 245, so a button 15 wide starts at 245 + (55 - 15) / 2 = 265.
    cancelButton_->setFrame(QRectF(spaceLeft + (w - spaceLeft - button.width()) / 2,
                                   progressBar_->frame().center().y() - button.height() / 2, button.width(), button.height()));
}

void QXChatsLinkView::layoutEmbeddedImage()
{
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    thumbnail_->setHidden(false);
    thumbnail_->setContentMode(ui::ContentMode::ScaleAspectFit);
    // An empty path sets an empty image, so a reused view does not go on showing the previous
    // message's picture.
    thumbnail_->setImage(iconURL_.isEmpty() ? ui::Image() : ui::Image::imageWithContentsOfFile(iconURL_));
    thumbnail_->setFrame(QRectF(5, qRound((h - 54) / 2), 54, 54));
    titleLabel_->setHidden(false);
    titleLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewEmbeddedImageTitleColor));
    titleLabel_->setFrame(QRectF(64, 5, w - 64, titleLabelFont().lineHeight()));
    descriptionLabel_->setHidden(false);
    descriptionLabel_->setNumberOfLines(1);
    descriptionLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewEmbeddedImageDescriptionColor));
    descriptionLabel_->setFrame(QRectF(64, titleLabel_->frame().bottom(), w - 64, descriptionLabel_->font().lineHeight()));
    ui::Label* open = ensureOpenLabel();
    open->setHidden(false);
    // The label may still hold the word of a transfer state, or nothing, from an earlier use of
    // the view, so both text and colour are set again.
    open->setText(QStringLiteral("%1 ≫").arg(QStringLiteral("Otwórz")));
    open->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewActiveTextColor));
    const qreal line = open->font().lineHeight();
    open->setFrame(QRectF(64, thumbnail_->frame().bottom() - line, w - 64, line));
}

// Searches the notification list of the application's current context, not of context_, by the id
// in the link's parameters. Gives null when any step on the way to the list is missing.
std::shared_ptr<QXServerNotification> QXChatsLinkView::listedNotification() const
{
    const auto delegate = QXAppDelegate::sharedAppDelegate();
    const auto context = delegate ? delegate->currentContext() : nullptr;
    const auto messages = context ? context->messagesController() : nullptr;
    const auto list = messages ? messages->serverNotifications() : nullptr;
    if (!list)
        return nullptr;
    return list->notification(list->indexOfNotificationWithId(params_.value(QStringLiteral("index_notificationId")).toString()));
}

void QXChatsLinkView::layoutNotification()
{
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    const auto listed = listedNotification();
    thumbnail_->setHidden(false);
    thumbnail_->setContentMode(ui::ContentMode::Center);
    thumbnail_->setBackgroundColor(qxchatscells::themeColor(kQXThemeChatsLinkViewNotificationThumbnailBackgroundColor));
    thumbnail_->setFrame(QRectF(5, qRound((h - 54) / 2), 54, 54));
    // The listed notification's own icon comes first, and the link's icon addresses are used only
    // without one. With neither, the thumbnail keeps the image it already has.
    if (listed && listed->icon())
        thumbnail_->setImage(listed->icon());
    else if (!iconURL_.isEmpty() || !retinaIconURL_.isEmpty())
        thumbnail_->setImage(QXImageController::sharedImageController()->imageForURLHiResURL(QUrl(iconURL_),
                                                                                            QUrl(retinaIconURL_), this));
    descriptionLabel_->setHidden(false);
    descriptionLabel_->setFont(ui::Font::boldSystemFontOfSize(12));
    descriptionLabel_->setTextColor(qxchatscells::themeColor(listed ? kQXThemeChatsLinkViewNotificationDescriptionActiveColor
                                                                    : kQXThemeChatsLinkViewNotificationDescriptionInactiveColor));
    descriptionLabel_->setFrame(QRectF(64, 5, w - 69, h - 10));
}

// Builds a centred sentence from the event's parameters. An action other than the two handled here
// shows the placeholder text.
void QXChatsLinkView::layoutConference()
{
    const QString action = params_.value(QStringLiteral("index_action")).toString();
    QString text = QStringLiteral("<?}");
    if (action == QStringLiteral("noInterlocutors")) {
        text = kNoInterlocutors;
    } else if (action == QStringLiteral("membershipChanged")) {
        // The name is refined in steps: a general word without a sender id, the number itself when
        // there is one, and the contact's shown name if a contact is found and that name is not
        // empty.
        QString name = QStringLiteral("użytkownik");
        if (params_.contains(QStringLiteral("index_senderId"))) {
            const QString number = params_.value(QStringLiteral("index_senderId")).toString();
            name = number;
            const auto context = context_.lock();
            const auto contacts = context ? context->contactsManager() : nullptr;
            const auto found = contacts ? contacts->contactWithUin(number.toLongLong()) : QXContactsManager::Contacts();
            if (!found.empty() && found.front() && !found.front()->showName().isEmpty())
                name = found.front()->showName();
        }
        QString change;
        if (params_.contains(QStringLiteral("index_newPrivilege")))
            change = params_.value(QStringLiteral("index_newPrivilege")).toString() == QStringLiteral("0")
                         ? QStringLiteral("opuszcza rozmowę")
                         : QStringLiteral("dołącza do rozmowy");
        // Both values are filled in by one call, so a "%2" inside a contact's name is not taken
        // for a placeholder.
        text = QStringLiteral("%1 %2").arg(name, change);
    }
    descriptionLabel_->setHidden(false);
    descriptionLabel_->setText(text);
    descriptionLabel_->setTextAlignment(ui::TextAlignment::Center);
    // No line limit, because the text about an empty conversation has line breaks of its own and a
    // long name may wrap.
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    descriptionLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewSubTextColor));
    descriptionLabel_->setFrame(bounds());
}

void QXChatsLinkView::layoutGift()
{
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    const ui::Image image = iconURL_.isEmpty() ? ui::Image()
                                               : QXImageController::sharedImageController()->imageForURL(QUrl(iconURL_), this);
    // Text starts at the left margin unless there is an image to make room for, so a gift without
    // a picture uses the full width.
    qreal textLeft = 5;
    if (image) {
        QSizeF size = image.size();
        // Only an image taller than the view is scaled, keeping its proportions: 120 by 90 at
        // height 60 becomes 80 by 60, and the text starts at 85. A 40 by 40 image keeps its size
        // and gets an inset of 10 at both the left and the top, so the text starts at 55.
        if (size.height() > h)
            size = QSizeF(size.width() * h / size.height(), h);
        const qreal inset = qRound((h - size.height()) / 2);
        thumbnail_->setImage(image);
        thumbnail_->setContentMode(ui::ContentMode::ScaleAspectFit);
        thumbnail_->setFrame(QRectF(inset, inset, size.width(), size.height()));
        thumbnail_->setHidden(false);
        textLeft = thumbnail_->frame().right() + 5;
    }
    const qreal titleLine = titleLabelFont().lineHeight();
    titleLabel_->setHidden(false);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    titleLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewGiftTitleColor));
    // The title may wrap in all the height except a strip one title line high at the bottom, which
    // holds the description.
    titleLabel_->setFrame(QRectF(textLeft, 0, w - textLeft, h - titleLine));
    descriptionLabel_->setHidden(false);
    descriptionLabel_->setNumberOfLines(1);
    descriptionLabel_->setTextColor(qxchatscells::themeColor(kQXThemeChatsLinkViewGiftDescriptionColor));
    descriptionLabel_->setFrame(QRectF(textLeft, h - titleLine, w - textLeft, titleLine));
}

void QXChatsLinkView::layoutUnknown()
{
    titleLabel_->setHidden(false);
    titleLabel_->setText(QStringLiteral("Wiadomość nieznanego typu"));
    titleLabel_->setFont(ui::Font::italicSystemFontOfSize(12));
    titleLabel_->setAlpha(0.5);
    // Text and font must be set before this, as the fitted size is what centres the label. In a
    // 300 by 60 view a label of 150 by 15 goes to (75, 23), 22.5 being rounded up.
    titleLabel_->sizeToFit();
    const QSizeF size = titleLabel_->frame().size();
    titleLabel_->setFrame(QRectF(qRound((bounds().width() - size.width()) / 2), qRound((bounds().height() - size.height()) / 2),
                                 size.width(), size.height()));
}
