#pragma once

#include "shell/QXBaseModuleController.h"

#include <QString>
#include <QUrl>

#include <memory>

class QXWebViewController;

// A web application as a module: its page on a web screen, over the root screen or inside a
// chat. Its module URL is its scheme, page URL and title joined by " @ ", which the module
// bar keeps as its last selection so that the application is shown again after the toolbox.
// Pages load over https only.
class QXWebAppController : public QXBaseModuleController {
public:
    // initWithContext:URL:scheme:title:icon:delegate:rootVC: (the chat screen that shows it, if
    // any, is the screen it returns to).
    QXWebAppController(std::shared_ptr<QXContextMutable> context, const QUrl& url, QString scheme, QString title,
                       QUrl icon, std::weak_ptr<ui::ViewController> chatScreen = {});

    const QUrl& url() const { return url_; }
    const QString& scheme() const { return scheme_; }
    const QString& title() const { return title_; }
    const QUrl& icon() const { return icon_; }
    const std::shared_ptr<QXWebViewController>& webViewController() const { return web_; }
    std::weak_ptr<ui::ViewController> chatScreen() const { return chatScreen_; }

    QString moduleURL() const override;
    QString moduleActionBarTitle() const override { return title_; }

private:
    QUrl url_;
    QString scheme_;
    QString title_;
    QUrl icon_;
    std::weak_ptr<ui::ViewController> chatScreen_;
    std::shared_ptr<QXWebViewController> web_;
};
