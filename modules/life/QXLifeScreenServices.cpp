/*
 * Resolves, at the moment of each call, what the life screens draw: theme colours and images,
 * preview fields, links and avatars. The one state kept here is the shared image fetcher, which
 * avatarForUinSize takes pictures from and observePictureNotices listens to. A fetched picture
 * that has not arrived comes back as a null image, so a screen draws without it and asks again
 * when a notice names its URL.
 */
#include "modules/life/QXLifeScreenServices.h"

#include "modules/contacts/QXContactsManager.h"
#include "modules/status/QXAvatarManager.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXAvatarView/QXImageFetcherInterface.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "shell/QXAppDelegate.h"

namespace qxlife {
namespace {

// Built on first use and then kept for the whole run; imageFetcher and setImageFetcher both work
// on this one slot through the reference.
std::shared_ptr<QXImageFetcherInterface>& sharedFetcher()
{
    static std::shared_ptr<QXImageFetcherInterface> fetcher;
    return fetcher;
}

// Presence decides, not content: a title that is present but empty still makes a preview.
bool hasPreviewFields(const QXLifeEvent& event)
{
    return event.thumbnailURL() || event.retinaThumbnailURL() || event.previewBody() || event.previewTitle();
}

} // namespace

std::shared_ptr<QXThemeManager> themeManager()
{
    return QXAppDelegateServices::sharedThemeManager();
}

ui::Color themeColor(const QString& key)
{
    // Without a theme manager the caller gets a default colour, so drawing code needs no null
    // check.
    const auto manager = themeManager();
    return manager ? manager->colorNamed(key) : ui::Color();
}

ui::Image themeImage(const QString& key)
{
    const auto manager = themeManager();
    return manager ? manager->imageNamed(key) : ui::Image();
}

std::shared_ptr<QXImageFetcherInterface> imageFetcher()
{
    // After a null has been put through setImageFetcher, the next call here makes a fresh fetcher.
    if (!sharedFetcher())
        sharedFetcher() = QXImageFetcherInterface::make();
    return sharedFetcher();
}

// Observers stay with the fetcher they were registered on, so a replacement has to be in place
// before a screen calls observePictureNotices.
void setImageFetcher(std::shared_ptr<QXImageFetcherInterface> fetcher)
{
    sharedFetcher() = std::move(fetcher);
}

bool isEventWithPreview(const QXLifeEvent& event)
{
    return hasPreviewFields(event);
}

bool isEventRepost(const QXLifeEvent& event)
{
    return bool(event.origEvent());
}

// The result refers into the argument and is valid only as long as the event and its origin are.
const QXLifeEvent& previewSource(const QXLifeEvent& event)
{
    if (event.origEvent() && hasPreviewFields(*event.origEvent()))
        return *event.origEvent();
    return event;
}

std::optional<QUrl> thumbnailURL(const QXLifeEvent& event)
{
    // Neither URL stands in for the other: at scale 2 an event with only the plain thumbnail gives
    // nothing.
    return ui::Screen::mainScreen().scale() > 1 ? event.retinaThumbnailURL() : event.thumbnailURL();
}

std::optional<QUrl> previewLink(const QXLifeEvent& event)
{
    // The event comes first here, the reverse of previewSource, and only one level of origin is
    // looked at.
    if (event.linkURL())
        return event.linkURL();
    if (event.origEvent() && event.origEvent()->linkURL())
        return event.origEvent()->linkURL();
    return std::nullopt;
}

bool openPreviewLink(const QUrl& url)
{
    // A relative address has an empty scheme and is turned away by the same test.
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return false;
    if (const auto application = QXAppDelegate::sharedAppDelegate())
        return application->openURLInApp(url);
    return ui::Application::sharedApplication().openURL(url);
}

QString uinText(qint32 number)
{
    return QString::number(number);
}

QUrl avatarURLForUinSize(const QString& uin, const QSizeF& size)
{
    // The picture URL is asked of the concrete manager, so when the shared one is of another class
    // the answer is an empty URL.
    const auto avatars = std::dynamic_pointer_cast<QXAvatarManager>(QXAvatarManagerInterface::shared());
    if (!avatars)
        return {};
    const QString url = avatars->avatarURLForUinSize(uin, size);
    return url.isEmpty() ? QUrl() : QUrl(url);
}

ui::Image avatarForUinSize(const std::shared_ptr<QXContextMutable>& context, const QString& uin, const QSizeF& size)
{
    bool known = false;
    if (const auto contacts = context ? context->contactsManager() : nullptr) {
        bool ok = false;
        // A text that is not a whole number, such as "12ab", leaves ok false; the contacts are
        // then not asked and the sender counts as unknown.
        const qint64 number = uin.toLongLong(&ok);
        known = ok && !contacts->contactWithUin(number).empty();
    }
    if (known) {
        // A contact without a picture of their own (or whose picture is on its way) shows the
        // one the contact list shows: an empty square looks like a fault.
        const auto avatars = QXAvatarManagerInterface::shared();
        const ui::Image avatar = avatars ? avatars->avatarForUinSize(uin, size) : ui::Image();
        return avatar.isNull() ? ui::Image::imageNamed(QStringLiteral("default_avatar.png")) : avatar;
    }
    // Senders outside the contacts are found by URL alone, and they get no default picture while
    // the download runs.
    const QUrl url = avatarURLForUinSize(uin, size);
    const auto fetcher = imageFetcher();
    return url.isEmpty() || !fetcher ? ui::Image() : fetcher->imageForURL(url);
}

void observePictureNotices(std::vector<fnd::ObserverRegistration>& registrations,
                           std::function<void(const fnd::Notification&, bool removed)> avatarNotice,
                           std::function<void(const fnd::Notification&)> imageDownloaded)
{
    if (const auto avatars = QXAvatarManagerInterface::shared()) {
        auto& center = avatars->notificationCenter();
        // One handler serves three notices, so each lambda keeps its own copy of avatarNotice
        // together with the flag that tells a removal from the other two. The caller must drop the
        // registrations before anything its callbacks capture goes away.
        for (const auto& [name, removed] : {std::pair{QXAvatarManagerInterface::avatarDownloadedNotification, false},
                                            std::pair{QXAvatarManagerInterface::avatarVersionDidUpdateNotification, false},
                                            std::pair{QXAvatarManagerInterface::avatarRemovedNotification, true}})
            registrations.emplace_back(center, center.addObserver(name, nullptr, [avatarNotice, removed = removed](const fnd::Notification& n) {
                                           avatarNotice(n, removed);
                                       }));
    }
    if (const auto fetcher = imageFetcher()) {
        auto& center = fetcher->notificationCenter();
        registrations.emplace_back(center, center.addObserver(kQXImageFetcherImageDownloadedNotification, nullptr,
                                                              std::move(imageDownloaded)));
    }
}

ui::View* newFieldMargin()
{
    return new ui::View(QRectF(0, 0, 4, 1));
}

} // namespace qxlife
