#include "shell/web/QXWebAppController.h"

#include "shell/web/QXWebViewController.h"

namespace {

// A web application's page runs code of its own: only from a verified server.
QUrl secureOnly(const QUrl& url)
{
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty() ? url : QUrl();
}

} // namespace

QXWebAppController::QXWebAppController(std::shared_ptr<QXContextMutable> context, const QUrl& url, QString scheme,
                                       QString title, QUrl icon, std::weak_ptr<ui::ViewController> chatScreen)
    : QXBaseModuleController(context), url_(secureOnly(url)), scheme_(std::move(scheme)), title_(std::move(title)),
      icon_(std::move(icon)), chatScreen_(std::move(chatScreen))
{
    web_ = std::make_shared<QXWebViewController>(context, url_, title_, scheme_);
    web_->setForceBackButton(true);
    web_->setNavigationBarVisible(true);
    setViewControllers({web_});
}

QString QXWebAppController::moduleURL() const
{
    return QStringList{scheme_, url_.toString(), title_}.join(QStringLiteral(" @ "));
}
