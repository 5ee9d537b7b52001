#pragma once

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Image.h"
#include "shell/QXBaseModuleController.h"
#include "shell/QXWebViewControllerDelegate.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QXWebViewController;

// A web application as a module: its page on a web screen under the games-style bar, over the
// root screen or inside a chat. Its module URL is its scheme, page URL and title joined by
// " @ ", which the module bar keeps as its last selection so that the application is shown
// again after the toolbox. Pages load over https only. The actions menu of its screen rates,
// reports or deletes the application.
class QXWebAppController : public QXBaseModuleController,
                           public QXWebViewControllerDelegate,
                           public ui::ActionSheetDelegate {
public:
    static constexpr qreal kIconSide = 36;
    static constexpr int kDeleteSheetTag = 2;

    // initWithContext:URL:scheme:title:icon:delegate:rootVC: (the chat screen that shows it,
    // if any, is the screen it returns to). The icon is fetched meanwhile; until it comes, and
    // when it is no picture, the module's icon is a transparent square.
    static std::shared_ptr<QXWebAppController> initWithContext(std::shared_ptr<QXContextMutable> context, const QUrl& url,
                                                               QString scheme, QString title, QUrl icon,
                                                               std::weak_ptr<ui::ViewController> chatScreen = {});
    QXWebAppController(std::shared_ptr<QXContextMutable> context, const QUrl& url, QString scheme, QString title,
                       QUrl icon, std::weak_ptr<ui::ViewController> chatScreen = {});

    const QUrl& url() const { return url_; }
    const QString& scheme() const { return scheme_; }
    const QString& title() const { return title_; }
    // The icon's address as the service gave it.
    const QUrl& icon() const { return icon_; }
    const std::shared_ptr<QXWebViewController>& webViewController() const { return web_; }
    std::weak_ptr<ui::ViewController> chatScreen() const { return chatScreen_; }

    QString moduleURL() const override;
    QString moduleActionBarTitle() const override { return title_; }
    ui::Image moduleActionBarIcon() const override { return iconImage_; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // The picture an icon's data makes: 36 x 36 points at `scale`, from the top square of a
    // picture twice as high as wide, else from the whole picture; transparent when the data is
    // no picture.
    static ui::Image iconWithData(const QByteArray& data, qreal scale);
    // trimToName: the text up to its first "/" (all of it without one); none for none.
    static std::optional<QString> trimToName(const std::optional<QString>& text);
    static QString trimToName(const QString& text) { return *trimToName(std::optional<QString>(text)); }

    // The web screen's menu.
    void deleteApp() override;
    void showAbuseView() override;
    void showRateView() override;
    // closeParentModalViewController: the rate or abuse screen ends.
    void closeParentModalViewController(ui::ViewController* screen);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;

private:
    void start();
    void presentFlipped(const std::shared_ptr<ui::ViewController>& screen);

    QUrl url_;
    QString scheme_;
    QString title_;
    QUrl icon_;
    ui::Image iconImage_;
    std::weak_ptr<ui::ViewController> chatScreen_;
    std::shared_ptr<QXWebViewController> web_;
};
