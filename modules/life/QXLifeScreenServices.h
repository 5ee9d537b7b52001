#pragma once

#include "modules/life/QXLifeEvent.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QXContextMutable;
class QXImageFetcherInterface;
class QXThemeManager;

namespace fnd {
struct Notification;
class ObserverRegistration;
}
namespace ui {
class View;
}

// What both life screens reach outside the module: the theme, the pictures of the shared image
// fetcher, the senders' avatars (the avatar manager's for contacts, fetched by URL for anyone
// else) and the links of previews.
namespace qxlife {

std::shared_ptr<QXThemeManager> themeManager();
ui::Color themeColor(const QString& key);
ui::Image themeImage(const QString& key);

// The image fetcher the life screens share (made on first use); tests may put their own.
std::shared_ptr<QXImageFetcherInterface> imageFetcher();
void setImageFetcher(std::shared_ptr<QXImageFetcherInterface> fetcher);

// An event has a preview when any of its preview fields is present.
bool isEventWithPreview(const QXLifeEvent& event);
bool isEventRepost(const QXLifeEvent& event);
// The event whose preview a row shows: the origin event when it has one, else the event.
const QXLifeEvent& previewSource(const QXLifeEvent& event);
// The thumbnail a preview shows: the retina one on a screen scaled above 1.
std::optional<QUrl> thumbnailURL(const QXLifeEvent& event);
// The link a preview opens: the event's own, else its origin's.
std::optional<QUrl> previewLink(const QXLifeEvent& event);
// Opens a preview's link inside the application. The link comes from another user's post, so
// only http and https are followed; anything else does nothing (and answers false).
bool openPreviewLink(const QUrl& url);

// A sender's number as the avatar services name it.
QString uinText(qint32 number);

// The avatar manager's picture URL of the number at that size; empty when unknown.
QUrl avatarURLForUinSize(const QString& uin, const QSizeF& size);
// The sender's avatar: the avatar manager's when the profile's contacts know the number (the
// application's default picture while it has none), else the shared fetcher's picture of the
// avatar URL, nothing until it has arrived.
ui::Image avatarForUinSize(const std::shared_ptr<QXContextMutable>& context, const QString& uin, const QSizeF& size);

// Follows the pictures a life screen shows: the avatar manager's downloaded, updated and
// removed avatars (`removed` tells the last), and the shared fetcher's downloaded images.
void observePictureNotices(std::vector<fnd::ObserverRegistration>& registrations,
                           std::function<void(const fnd::Notification&, bool removed)> avatarNotice,
                           std::function<void(const fnd::Notification&)> imageDownloaded);

// The blank margin at either end of a life screen's text field.
ui::View* newFieldMargin();

} // namespace qxlife
