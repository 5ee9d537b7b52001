/*
 * Puts a liked post into the feed at construction, then waits for the account to sign in. Each
 * sign-in starts a single delayed task, which collects the questions DemoAnswers does not yet hold
 * as answered and sends them as one batch to the account's open sessions. The clock task and the
 * login observer both outlive the call that set them up, so both check a lifetime token before
 * touching the object.
 */
#include "tests/peer/DemoNotifications.h"

#include "tests/peer/DemoAnswers.h"
#include "tests/peer/DemoLife.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/LifeService.h"
#include "tests/peer/ServerNotificationItems.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <functional>

namespace peer {

DemoNotifications::DemoNotifications(IMServer& im, LifeService& life, EdiscService& edisc, DemoAnswers& answers, People people)
    : im_(im), life_(life), edisc_(edisc), answers_(answers), people_(std::move(people))
{
    // The account's post and the friend's like of it are in the feed from the start, the same in
    // every run: the notification only tells of the like.
    life_.appendEvent(QJsonObject{
        {QStringLiteral("id"), kOwnPostId},
        {QStringLiteral("sender"), QJsonObject{{QStringLiteral("id"), QString::number(people_.own)},
                                               {QStringLiteral("label"), people_.ownName},
                                               {QStringLiteral("type"), QStringLiteral("user")}}},
        {QStringLiteral("createdTime"), QDateTime::fromSecsSinceEpoch(kOwnPostTime, Qt::UTC).toString(Qt::ISODate)},
        {QStringLiteral("actions"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("like")}},
                                               QJsonObject{{QStringLiteral("id"), QStringLiteral("add_comment")}}}},
        {QStringLiteral("commentsCount"), 0},
        {QStringLiteral("family"), QStringLiteral("status")},
        {QStringLiteral("header"), DemoLife::changedDescriptionHeader(people_.ownGender)},
        {QStringLiteral("message"), QStringLiteral("Pierwszy dzień wiosny!")}});
    life_.addLike(kOwnPostId, 6);
    // The observer stays registered with the IM server when this object is destroyed, so it holds
    // a weak pointer that expires with lifetime_. A shared pointer here would keep the token alive
    // and defeat the check.
    std::weak_ptr<int> alive = lifetime_;
    im_.addLoginObserver([this, alive](IMSession& session) {
        // The token is tested first because people_ is read through this; a session without an
        // account is passed over before its number is read.
        if (!alive.lock() || !session.account() || session.account()->number != people_.own)
            return;
        // A new sign-in restarts the wait rather than adding a second push: sign-ins at 0 and 40
        // seconds give one push, at 100 seconds.
        if (task_)
            fnd::Clock::shared()->cancel(task_);
        task_ = fnd::Clock::shared()->schedule(fnd::seconds(kDelaySeconds), [this, alive] {
            if (!alive.lock())
                return;
            // Cleared before the push, so that neither a later sign-in nor the destructor cancels
            // a task that has already run; 0 means none is waiting.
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
    QJsonArray items;
    // Each question the user has not answered yet, as it was first asked.
    const auto ask = [this, &items](const QString& question, const std::function<ServerNotificationItem(const QString& id)>& make) {
        // The question's name is the key for both calls, so changing one makes it a new question.
        // The item is passed as a maker because its id comes from DemoAnswers; make is held by
        // reference and has to run before itemAsking returns.
        if (!answers_.wasAnswered(question))
            items.append(answers_.itemAsking(question, [&make](const QString& id) { return make(id).toJson(); }));
    };
    ask(QStringLiteral("own-post-like"), [this](const QString& id) {
        return ServerNotificationItem{id, QStringLiteral("life/like"),
                                      QStringLiteral("%1 lubi Twój wpis „Pierwszy dzień wiosny!”").arg(people_.friendName),
                                      people_.friendNumber, people_.friendName, QJsonObject{{QStringLiteral("eventId"), kOwnPostId}}};
    });
    ask(QStringLiteral("web-app-record"), [](const QString& id) {
        return ServerNotificationItem{id, QStringLiteral("extapps/message"), QStringLiteral("Gra: pobiłeś swój rekord!"), std::nullopt,
                                      QString(),
                                      QJsonObject{{QStringLiteral("short_name"), kWebApp}, {QStringLiteral("uri"), QStringLiteral("/wyniki")}}};
    });
    ask(QStringLiteral("shared-folder"), [this](const QString& id) {
        // The offered folder as the link to it reaches it.
        const QString share = QStringLiteral("demo-note-share-1");
        const QString folder = QStringLiteral("Przepisy");
        // One share name ties the parts together: the invitation, the folder path
        // "/share,demo-note-share-1/file" and the notification's invitation_id have to agree for
        // the offer to lead to this folder.
        edisc_.addShareInvitation(share, {{QStringLiteral("share_name"), folder},
                                          {QStringLiteral("owner"), QString::number(people_.friendNumber)}});
        const QString root = QStringLiteral("/share,%1/file").arg(share);
        edisc_.addFolder(root);
        edisc_.addFile(root + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("pierogi.txt"))),
                       QByteArrayLiteral("mąka, woda, ser, ziemniaki\n"));
        // Both names go into one arg() call, which fills the places in a single pass, so a "%2"
        // inside the friend's name is not replaced by the folder.
        return ServerNotificationItem{id, QStringLiteral("edisc/new_shared_folder"),
                                      QStringLiteral("%1 udostępnia Ci folder „%2”").arg(people_.friendName, folder),
                                      people_.friendNumber, people_.friendName,
                                      QJsonObject{{QStringLiteral("invitation_id"), share}, {QStringLiteral("folder"), folder},
                                                  {QStringLiteral("senderNick"), people_.friendName}}};
    });
    ask(QStringLiteral("gift"), [this](const QString& id) {
        return ServerNotificationItem{id, QStringLiteral("gifts/gift/new"),
                                      QStringLiteral("%1 przesyła Ci prezent: bukiet kwiatów").arg(people_.friendName),
                                      people_.friendNumber, people_.friendName, QJsonObject{}};
    });
    if (items.isEmpty())
        return;
    // Sessions are looked up now, not at sign-in, so one opened during the wait is served too;
    // with none open, nothing is sent.
    for (IMSession* session : im_.openSessionsOf(people_.own))
        sendServerNotifications(im_.serverNotices(), *session, items);
}

} // namespace peer
