#include "tests/peer/DemoApps.h"

#include "tests/peer/AppsService.h"
#include "tests/peer/DemoIconTile.h"
#include "tests/peer/DemoOffers.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/MessagesRelay.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <functional>

namespace peer {

namespace {

const QString kLinkOffer = QStringLiteral("app-link");

// An application's icon as a store would show it, in the application's colour.
QImage appIcon(QColor tile, const std::function<void(QPainter&)>& mark)
{
    return DemoIconTile::picture(tile, 114, 5, mark);
}

} // namespace

DemoApps::DemoApps(AppsService& apps, IMServer& im, MessagesRelay& relay, DemoOffers& offers, std::int32_t own,
                   std::int32_t sender)
    : relay_(relay), offers_(offers), own_(own), sender_(sender)
{
    // "Gra" a game pad, "Plansza" a board, "Mostek" (when a test lists it) a bridge.
    apps.setIconPicture(QStringLiteral("gra"), appIcon(QColor(220, 80, 40), [](QPainter& p) {
        DemoIconTile::drawGamePad(p, QColor(220, 80, 40));
    }));
    apps.setIconPicture(QStringLiteral("plansza"), appIcon(QColor(90, 60, 150), [](QPainter& p) {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if ((row + column) % 2 == 0)
                    p.drawRect(QRectF(22 + 14 * column, 22 + 14 * row, 14, 14));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 3));
        p.drawRect(QRectF(22, 22, 56, 56));
    }));
    apps.setIconPicture(QStringLiteral("mostek"), appIcon(QColor(30, 130, 90), [](QPainter& p) {
        QPainterPath arch;
        arch.moveTo(14, 66);
        arch.quadTo(50, 18, 86, 66);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(arch);
        p.drawLine(QPointF(12, 66), QPointF(88, 66));
        for (const qreal x : {32.0, 50.0, 68.0})
            p.drawLine(QPointF(x, 66), QPointF(x, x == 50 ? 42 : 49));
    }));
    // The toolbox shows what a user can play: the broken app and the bridge's page of calls are
    // fixtures, which a test lists itself (the bridge's openChat then opens the chat with the
    // demo contact who sends the link).
    apps.setListsBrokenApp(false);
    apps.setBridgeChatNumber(QString::number(sender));
    std::weak_ptr<int> alive = lifetime_;
    im.addLoginObserver([this, alive](IMSession& session) {
        if (!alive.lock() || !session.account() || session.account()->number != own_ || offers_.wasRaised(kLinkOffer))
            return;
        if (linkTask_)
            fnd::Clock::shared()->cancel(linkTask_);
        linkTask_ = fnd::Clock::shared()->schedule(fnd::seconds(kLinkDelaySeconds), [this, alive] {
            if (!alive.lock())
                return;
            linkTask_ = 0;
            if (offers_.wasRaised(kLinkOffer))
                return;
            offers_.noteRaised(kLinkOffer);
            relay_.sendTextWithLinkFromTo(sender_, own_, linkMessage().toStdString(), link().toStdString());
        });
    });
}

DemoApps::~DemoApps()
{
    if (linkTask_)
        fnd::Clock::shared()->cancel(linkTask_);
}

QString DemoApps::link()
{
    return QStringLiteral("https://www.qx.pl/#app/") + kLinkedApp;
}

QString DemoApps::linkMessage()
{
    return QStringLiteral("Zagraj ze mną: ") + link();
}

} // namespace peer
