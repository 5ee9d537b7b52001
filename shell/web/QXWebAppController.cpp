/*
 * Wraps one web application's page as a module and carries out its menu actions. The factory
 * constructs the module and then calls start, which connects the web screen's delegate and fetches
 * the icon. Rating and reporting open a flipped screen that hands itself back to
 * closeParentModalViewController when it ends. Deleting goes through a confirmation sheet, whose
 * answer arrives in actionSheetClickedButtonAtIndex. All three actions identify the application by
 * scheme_, cut at its first "/" before it reaches the service.
 */
#include "shell/web/QXWebAppController.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"
#include "shell/web/QXWebAppAbuseViewController.h"
#include "shell/web/QXWebAppRateViewController.h"
#include "shell/web/QXWebViewController.h"
#include "shell/webapps/QXAppsAPI.h"
#include "shell/webapps/QXAppsSideRequest.h"

#include <QImage>
#include <QPainter>

namespace {

// A web application's page runs code of its own: only from a verified server.
QUrl secureOnly(const QUrl& url)
{
    // QUrl keeps schemes in lower case, so "HTTPS" passes as well. Any other scheme, or an https
    // address without a host, becomes an empty QUrl, and url_ and the web screen both get that.
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty() ? url : QUrl();
}

} // namespace

std::shared_ptr<QXWebAppController> QXWebAppController::initWithContext(std::shared_ptr<QXContextMutable> context,
                                                                        const QUrl& url, QString scheme, QString title,
                                                                        QUrl icon, std::weak_ptr<ui::ViewController> chatScreen)
{
    auto module = std::make_shared<QXWebAppController>(std::move(context), url, std::move(scheme), std::move(title),
                                                       std::move(icon), std::move(chatScreen));
    // start needs shared_from_this, which does not work until make_shared has returned, so this
    // cannot move into the constructor.
    module->start();
    return module;
}

// `context` is copied to the base class, not moved, because the body uses it again. The other
// parameters may be moved from by then, so the body reads the members instead.
QXWebAppController::QXWebAppController(std::shared_ptr<QXContextMutable> context, const QUrl& url, QString scheme,
                                       QString title, QUrl icon, std::weak_ptr<ui::ViewController> chatScreen)
    : QXBaseModuleController(context), url_(secureOnly(url)), scheme_(std::move(scheme)), title_(std::move(title)),
      icon_(std::move(icon)), iconImage_(iconWithData(QByteArray(), ui::Screen::mainScreen().scale())),
      chatScreen_(std::move(chatScreen))
{
    web_ = std::make_shared<QXWebViewController>(context, url_, title_, scheme_);
    web_->setThemeEnabled(false);
    web_->setGamesNavigationBarVisible(true);
    setViewControllers({web_});
}

void QXWebAppController::start()
{
    // The module owns web_, so it hands itself over as a weak pointer and not as a second owner.
    const std::weak_ptr<QXWebAppController> weak = std::static_pointer_cast<QXWebAppController>(shared_from_this());
    web_->setDelegate(weak);
    // An icon address with another scheme, or none, is not fetched, and the transparent square
    // from the constructor stays.
    if (icon_.scheme() != QLatin1String("https") && icon_.scheme() != QLatin1String("http"))
        return;
    // A plain request: the icon's server gets nothing of the user's.
    QXAppsSideRequest::send(qxRequestWithURLMethodBody(icon_, QStringLiteral("GET"), std::nullopt),
                            [weak](int status, const QByteArray& body) {
                                // Integer division accepts 200 to 299: 204 / 100 is 2, while 404 /
                                // 100 is 4. The module may be gone when the answer comes, hence
                                // the lock.
                                if (const auto module = weak.lock(); module && status / 100 == 2)
                                    module->iconImage_ = iconWithData(body, ui::Screen::mainScreen().scale());
                            });
}

QString QXWebAppController::moduleURL() const
{
    return QStringList{scheme_, url_.toString(), title_}.join(QStringLiteral(" @ "));
}

bool QXWebAppController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::Portrait || orientation == ui::InterfaceOrientation::PortraitUpsideDown;
}

// At scale 2 the icon is 72 pixels a side. A 57 x 114 picture is first cut to its top 57 x 57; one
// of 57 x 115 misses the exact 2:1 test and is squeezed whole into the square, since the
// proportions are not kept.
ui::Image QXWebAppController::iconWithData(const QByteArray& data, qreal scale)
{
    const int side = qRound(kIconSide * scale);
    QImage picture = QImage::fromData(data);
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    if (!picture.isNull()) {
        if (picture.height() == 2 * picture.width())
            picture = picture.copy(0, 0, picture.width(), picture.width());
        // The painter lives only inside this block, so it has finished with `icon` before the
        // image is made from it.
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, side, side), picture);
    }
    return ui::Image(icon, scale);
}

// "chess/room" gives "chess", "chess" stays as it is, and "/room" gives an empty string, which is
// not the same as nullopt.
std::optional<QString> QXWebAppController::trimToName(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const qsizetype slash = text->indexOf(u'/');
    return slash < 0 ? *text : text->left(slash);
}

// Only asks. The deletion itself happens in actionSheetClickedButtonAtIndex, which recognises this
// sheet by its tag.
void QXWebAppController::deleteApp()
{
    auto* sheet = new ui::ActionSheet(fnd::localizedString(QStringLiteral("Na pewno usunąć aplikację?")),
                                      std::static_pointer_cast<QXWebAppController>(shared_from_this()),
                                      fnd::localizedString(QStringLiteral("Anuluj")),
                                      fnd::localizedString(QStringLiteral("Usuń")), {});
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    sheet->setTag(kDeleteSheetTag);
    sheet->showInView(view());
}

void QXWebAppController::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    // Cancelling, or a sheet with another tag, ends here; only the destructive button deletes.
    if (!sheet || sheet->tag() != kDeleteSheetTag || index != sheet->destructiveButtonIndex())
        return;
    QXAppsAPI::initWithContext(context())->deleteApp(trimToName(scheme_));
    // The stored list keeps the application until its next reload.
    const auto keep = shared_from_this();
    // Dismissing may drop the last other reference to this module, so `keep` holds it until the
    // method returns. The module's own presenter is preferred, and the chat screen is asked only
    // when there is none.
    if (ui::ViewController* presenting = presentingViewController())
        presenting->dismissModalViewControllerAnimated(true);
    else if (const auto chat = chatScreen_.lock())
        chat->dismissModalViewControllerAnimated(true);
}

void QXWebAppController::presentFlipped(const std::shared_ptr<ui::ViewController>& screen)
{
    // The transition has to be set before presenting, which is when it is used.
    screen->setModalTransitionStyle(ui::ModalTransitionStyle::FlipHorizontal);
    presentModalViewControllerAnimated(screen, true);
}

// Passes the whole scheme_; the feedback screen trims it when sending.
void QXWebAppController::showRateView()
{
    presentFlipped(QXWebAppRateViewController::initWithContextAndDelegateAndShortName(
        context(), std::static_pointer_cast<QXWebAppController>(shared_from_this()), scheme_));
}

void QXWebAppController::showAbuseView()
{
    presentFlipped(QXWebAppAbuseViewController::initWithContextAndDelegateAndShortName(
        context(), std::static_pointer_cast<QXWebAppController>(shared_from_this()), scheme_));
}

// Dismisses through the screen's own presenter, so a null screen or one that is no longer
// presented is ignored.
void QXWebAppController::closeParentModalViewController(ui::ViewController* screen)
{
    if (screen && screen->presentingViewController())
        screen->presentingViewController()->dismissModalViewControllerAnimated(true);
}
