#include "tests/peer/DemoNotifications.h"

#include "tests/peer/DemoAnswers.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/LifeService.h"
#include "tests/peer/ServerNotificationItems.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace peer {

DemoNotifications::DemoNotifications(IMServer& im, LifeService& life, EdiscService& edisc, DemoAnswers& answers, People people)
    : im_(im), life_(life), edisc_(edisc), answers_(answers), people_(std::move(people))
{
    std::weak_ptr<int> alive = lifetime_;
    im_.addLoginObserver([this, alive](IMSession& session) {
        if (!alive.lock() || !session.account() || session.account()->number != people_.own)
            return;
        if (task_)
            fnd::Clock::shared()->cancel(task_);
        task_ = fnd::Clock::shared()->schedule(fnd::seconds(kDelaySeconds), [this, alive] {
            if (!alive.lock())
                return;
            task_ = 0;
            notifyTheAccount();
        });
    });
}

DemoNotifications::~DemoNotifications()
{
    if (task_)
        fnd::Clock::shared()->cancel(task_);
}

void DemoNotifications::notifyTheAccount()
{
    const auto feedHoldsOwnPost = [this] {
        for (const auto& event : life_.feed())
            if (event.toObject().value(QStringLiteral("id")).toString() == kOwnPostId)
                return true;
        return false;
    };
    if (!feedHoldsOwnPost())
        life_.appendEvent(QJsonObject{
            {QStringLiteral("id"), kOwnPostId},
            {QStringLiteral("sender"), QJsonObject{{QStringLiteral("id"), QString::number(people_.own)},
                                                   {QStringLiteral("label"), people_.ownName},
                                                   {QStringLiteral("type"), QStringLiteral("user")}}},
            {QStringLiteral("createdTime"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {QStringLiteral("actions"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("like")}},
                                                   QJsonObject{{QStringLiteral("id"), QStringLiteral("add_comment")}}}},
            {QStringLiteral("commentsCount"), 0},
            {QStringLiteral("family"), QStringLiteral("status")},
            {QStringLiteral("header"), QStringLiteral("zmienił(a) opis")},
            {QStringLiteral("message"), QStringLiteral("Pierwszy dzień wiosny!")}});
    QJsonArray items;
    // Each question the user has not answered yet, under an id that names it.
    const auto ask = [this, &items](const QString& question, ServerNotificationItem item) {
        item.id = answers_.newId(question);
        items.append(item.toJson());
    };
    if (!answers_.wasAnswered(QStringLiteral("own-post-like"))) {
        life_.addLike(kOwnPostId, 6);
        ask(QStringLiteral("own-post-like"),
            {QString(), QStringLiteral("life/like"), QStringLiteral("%1 lubi Twój wpis „Pierwszy dzień wiosny!”").arg(people_.friendName),
             people_.friendNumber, people_.friendName, QJsonObject{{QStringLiteral("eventId"), kOwnPostId}}});
    }
    if (!answers_.wasAnswered(QStringLiteral("web-app-record")))
        ask(QStringLiteral("web-app-record"),
            {QString(), QStringLiteral("extapps/message"), QStringLiteral("Gra: pobiłeś swój rekord!"), std::nullopt, QString(),
             QJsonObject{{QStringLiteral("short_name"), kWebApp}, {QStringLiteral("uri"), QStringLiteral("/wyniki")}}});
    if (!answers_.wasAnswered(QStringLiteral("shared-folder"))) {
        // The offered folder as the link to it reaches it: its own name slot.
        const QString share = QStringLiteral("demo-note-share-%1").arg(++shares_);
        const QString folder = shares_ == 1 ? QStringLiteral("Przepisy") : QStringLiteral("Przepisy %1").arg(shares_);
        edisc_.addShareInvitation(share, {{QStringLiteral("share_name"), folder},
                                          {QStringLiteral("owner"), QString::number(people_.friendNumber)}});
        const QString root = QStringLiteral("/share,%1/file").arg(share);
        edisc_.addFolder(root);
        edisc_.addFile(root + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("pierogi.txt"))),
                       QByteArrayLiteral("mąka, woda, ser, ziemniaki\n"));
        ask(QStringLiteral("shared-folder"),
            {QString(), QStringLiteral("edisc/new_shared_folder"), QStringLiteral("%1 udostępnia Ci folder „%2”").arg(people_.friendName, folder),
             people_.friendNumber, people_.friendName,
             QJsonObject{{QStringLiteral("invitation_id"), share}, {QStringLiteral("folder"), folder},
                         {QStringLiteral("senderNick"), people_.friendName}}});
    }
    if (!answers_.wasAnswered(QStringLiteral("gift")))
        ask(QStringLiteral("gift"), {QString(), QStringLiteral("gifts/gift/new"),
                                     QStringLiteral("%1 przesyła Ci prezent: bukiet kwiatów").arg(people_.friendName),
                                     people_.friendNumber, people_.friendName, QJsonObject{}});
    if (items.isEmpty())
        return;
    for (IMSession* session : im_.openSessionsOf(people_.own))
        sendServerNotifications(im_.serverNotices(), *session, items);
}

} // namespace peer
