/*
 * Fills the e-disc service with the demo's files and then acts on events and timers. The
 * constructor stores the trees and the friends' statuses, then sets an event sink, which forwards
 * the account's e-disc events to its open sessions, and a login observer, which starts the share
 * offer and the photo after a delay. A share passes from setting up its invitation and folder,
 * through an event to the sessions, to a listed notification that is withdrawn when the invitation
 * changes. Delayed work runs from clock tasks that check the object's lifetime token first.
 */
#include "tests/peer/DemoEdisc.h"

#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/DemoAnswers.h"
#include "tests/peer/DemoOffers.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/ExtendedStatuses.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/ServerNotificationItems.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace peer {

namespace {

const QString kOwn = QStringLiteral("/me/file/user");
const QString kFriendsFolder = QStringLiteral("Dla znajomych");
// The question the listed share offer asks, in the record of answers.
const QString kShareQuestion = QStringLiteral("edisc-share");

// Encodes one path segment as UTF-8 percent escapes: "Zdjęcia" becomes "Zdj%C4%99cia". A slash
// would be escaped too, so names are encoded one by one and joined afterwards.
QString segment(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// A small picture of one colour with a lighter circle, as PNG bytes.
QByteArray picture(const QColor& colour)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setBrush(colour.lighter(160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(160, 120), 70, 70);
    painter.end();
    // The buffer writes straight into this array, so the array must be declared before it and
    // outlive it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The same picture as JPEG bytes, as a phone's camera gives it.
QByteArray photo(const QColor& colour)
{
    QImage image = QImage::fromData(picture(colour), "PNG");
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return jpeg;
}

} // namespace

// The services are kept by reference and must outlive this object. The friends are moved into
// friends_, so the body reads the member and not the emptied parameter.
DemoEdisc::DemoEdisc(EdiscService& edisc, IMServer& im, ExtendedStatuses& statuses, std::int32_t own,
                     std::vector<Friend> friends)
    : edisc_(edisc), im_(im), own_(own), friends_(std::move(friends)), ticketOffers_(edisc, im, own)
{
    // A file sent to Echo comes back as Echo's copy: a stored upload copied where it lies.
    edisc_.sendsCopiesBack(QString::number(DemoServer::kEchoNumber));
    edisc_.addFolder(kOwn + QStringLiteral("/Dokumenty"));
    edisc_.addFolder(kOwn + QLatin1Char('/') + segment(QStringLiteral("Zdjęcia")));
    edisc_.addFolder(kOwn + QStringLiteral("/Publiczne"));
    edisc_.setEntryField(kOwn + QStringLiteral("/Publiczne"), QStringLiteral("flags"), QJsonArray{QStringLiteral("public")});
    edisc_.addFile(kOwn + QStringLiteral("/Dokumenty/") + segment(QStringLiteral("lista zakupów.txt")),
                   QByteArrayLiteral("mleko\nchleb\njajka\n"));
    edisc_.addFile(kOwn + QStringLiteral("/Dokumenty/plan.txt"), QByteArrayLiteral("poniedziałek: basen\nśroda: kino\n"));
    edisc_.addFile(kOwn + QStringLiteral("/Publiczne/witaj.txt"), QByteArrayLiteral("Witaj na e-dysku!\n"));
    const struct {
        const char* name;
        QColor colour;
    } pictures[] = {{"morze.png", QColor(40, 110, 190)}, {"las.png", QColor(40, 130, 60)},
                    {"zachód słońca.png", QColor(210, 100, 40)}, {"góry.png", QColor(120, 120, 140)}};
    // The names are UTF-8 literals, so they are decoded with fromUtf8 before being escaped;
    // reading them as Latin-1 would give different paths.
    for (const auto& item : pictures)
        edisc_.addFile(kOwn + QLatin1Char('/') + segment(QStringLiteral("Zdjęcia")) + QLatin1Char('/')
                           + segment(QString::fromUtf8(item.name)),
                       picture(item.colour));
    edisc_.setQuota(300ull * 1024 * 1024, 0, 2ull * 1024 * 1024 * 1024);

    for (const Friend& person : friends_) {
        // The folder lies in the friend's own tree, not the account's. Its path carries the
        // escaped name, while the status entry below gives the same folder unescaped.
        const QString folder = QStringLiteral("/user,%1/file/user/").arg(person.number) + segment(kFriendsFolder);
        edisc_.addFolder(folder);
        edisc_.addFile(folder + QStringLiteral("/") + segment(QStringLiteral("od %1.txt").arg(person.name)),
                       QStringLiteral("Cześć, tu %1!\n").arg(person.name).toUtf8());
        // The number picks the hue, so each friend's picture keeps its colour between runs: number
        // 10 gives 470 % 360 = 110.
        edisc_.addFile(folder + QStringLiteral("/wakacje.png"), picture(QColor::fromHsv((person.number * 47) % 360, 160, 200)));
        const QJsonObject info{{QStringLiteral("edisc_info"),
                                QJsonObject{{QStringLiteral("for_friends_path"), QLatin1Char('/') + kFriendsFolder},
                                            {QStringLiteral("for_friends_empty"), false}}}};
        statuses.setEntry(std::uint32_t(person.number),
                          {QByteArrayLiteral("edisc"), QJsonDocument(info).toJson(QJsonDocument::Compact), 1});
    }

    // The login observer is not taken back in the destructor, so this token is what keeps it from
    // using a destroyed object.
    std::weak_ptr<int> alive = lifetime_;
    edisc_.setEventSink([this, alive](const QString& user, const QString& type, const QJsonObject& event) {
        // The sink is told of other users' events too; only the account's go further.
        if (!alive.lock() || user.toInt() != own_)
            return;
        // Echo's copy is due only when the upload is complete, and only for tickets addressed to
        // Echo; earlier states of the same ticket are just forwarded.
        if (type == QStringLiteral("edisc/send_ticket_changed")
            && event.value(QStringLiteral("recipient")).toString().toInt() == DemoServer::kEchoNumber
            && event.value(QStringLiteral("send_status")).toString() == QStringLiteral("upload_completed"))
            echoFile(event.value(QStringLiteral("id")).toString());
        for (IMSession* session : im_.openSessionsOf(own_))
            ticketOffers_.sendEvent(*session, type, event);
        // Done after the event itself has been forwarded, so sessions get the change first and the
        // notification's removal second.
        if (type == QStringLiteral("edisc/share_changed"))
            withdrawShareNote(event.value(QStringLiteral("invitation_id")).toString());
    });
    im_.addLoginObserver([this, alive](IMSession& session) {
        // The observer hears of every sign-in, and a session may have no account, so that is
        // checked before the number is read.
        if (!alive.lock() || !session.account() || session.account()->number != own_)
            return;
        // Every sign-in schedules both tasks again; the tasks themselves decide whether there is
        // still something to do. Their ids stay in tasks_ until the destructor cancels them.
        tasks_.push_back(fnd::Clock::shared()->schedule(fnd::seconds(kShareDelaySeconds), [this, alive] {
            if (alive.lock())
                offerShareWhenFree();
        }));
        tasks_.push_back(fnd::Clock::shared()->schedule(fnd::seconds(kPhotoDelaySeconds), [this, alive] {
            if (alive.lock())
                sendPhoto();
        }));
    });
}

DemoEdisc::~DemoEdisc()
{
    // The sink goes first, so no new event can schedule a task while the old ones are being
    // cancelled.
    edisc_.setEventSink(nullptr);
    for (const fnd::Clock::TaskId task : tasks_)
        fnd::Clock::shared()->cancel(task);
}

std::uint32_t DemoEdisc::capabilitiesOf(std::int32_t number) const
{
    // The echo is a mutual acquaintance too: files can be sent to it, and it sends them back.
    const bool isFriend = number == DemoServer::kEchoNumber
                          || std::any_of(friends_.cbegin(), friends_.cend(),
                                         [number](const Friend& person) { return person.number == number; });
    return isFriend ? kMutualAcquaintance : 0;
}

void DemoEdisc::echoFile(const QString& ticketId)
{
    // A ticket can get here both from its event and from the owed copies; the set lets it be
    // scheduled once per run.
    if (echoed_.contains(ticketId))
        return;
    echoed_.insert(ticketId);
    // Answered from the loop, not from inside the service's own request; the copy is owed from
    // the upload on, so a demo stopped meanwhile sends it after its restart.
    std::weak_ptr<int> alive = lifetime_;
    tasks_.push_back(fnd::Clock::shared()->schedule(fnd::seconds(1), [this, alive, ticketId] {
        if (alive.lock())
            edisc_.sendCopyBack(ticketId);
    }));
}

void DemoEdisc::sendOwedCopies()
{
    // Goes through echoFile, so a ticket already taken up in this run is not sent twice.
    for (const EdiscService::Ticket& ticket : edisc_.tickets())
        if (ticket.copyOwed)
            echoFile(ticket.id);
}

void DemoEdisc::sendPhoto()
{
    // The count is kept in memory only: one photo a run, however many times the account signs in.
    if (friends_.empty() || photosSent_ > 0)
        return;
    ++photosSent_;
    const Friend& sender = friends_.front();
    edisc_.sendFileBetween(QString::number(sender.number), QString::number(own_), QStringLiteral("wakacje.jpg"),
                           photo(QColor(30, 150, 200)));
}

void DemoEdisc::offerShareWhenFree()
{
    static const QString kShareOffer = QStringLiteral("edisc-share");
    // Without a record of offers there is nothing to remember or wait for, so each sign-in makes a
    // new share.
    if (!demoOffers_) {
        offerShare();
        return;
    }
    // Raised before, so no event is sent again, only the listing. If this run has already set up a
    // share its arguments are reused; after a restart offers_ is 0 and the invitation and folder
    // are made anew, or the listed note would point at nothing.
    if (demoOffers_->wasRaised(kShareOffer)) {
        // Put aside in this run or an earlier one, it waits in the notifications.
        if (answers_ && !answers_->wasAnswered(kShareQuestion))
            listShare(offers_ > 0 ? shareArgs_ : setUpShare());
        return;
    }
    // Looks again after kOfferRetrySeconds by calling this same method, so the record is checked
    // afresh each time and two waiting chains can't both raise the offer.
    if (demoOffers_->screenBusy()) {
        std::weak_ptr<int> alive = lifetime_;
        tasks_.push_back(fnd::Clock::shared()->schedule(fnd::seconds(kOfferRetrySeconds), [this, alive] {
            if (alive.lock())
                offerShareWhenFree();
        }));
        return;
    }
    // Noted before the offer goes out, so any later check takes the listing branch above.
    demoOffers_->noteRaised(kShareOffer);
    offerShare();
}

QJsonObject DemoEdisc::setUpShare()
{
    // With no friends there is nobody to share; the empty object tells both callers to stop.
    if (friends_.empty())
        return {};
    // Friends take turns: with three of them, offers 1 to 4 come from the first, second, third and
    // first again. The count starts at 0 in each run, so the first share is "demo-share-1" every
    // time.
    const Friend& sharer = friends_[std::size_t(offers_) % friends_.size()];
    ++offers_;
    const QString id = QStringLiteral("demo-share-%1").arg(offers_);
    const QString folder = offers_ == 1 ? QStringLiteral("Wspólne zdjęcia") : QStringLiteral("Wspólne %1").arg(offers_);
    edisc_.addShareInvitation(id, {{QStringLiteral("share_name"), folder}, {QStringLiteral("owner"), QString::number(sharer.number)}});
    // The shared folder as the link to it reaches it: its own name slot.
    const QString root = QStringLiteral("/share,%1/file").arg(id);
    edisc_.addFolder(root);
    edisc_.addFile(root + QStringLiteral("/") + segment(QStringLiteral("przepis na sernik.txt")),
                   QByteArrayLiteral("twaróg, jajka, cukier, masło\n"));
    edisc_.addFile(root + QStringLiteral("/razem.png"), picture(QColor(180, 60, 140)));
    // Kept apart because listShare needs the number and the event's arguments carry only the name.
    sharer_ = sharer.number;
    shareArgs_ = QJsonObject{{QStringLiteral("invitation_id"), id}, {QStringLiteral("folder"), folder}, {QStringLiteral("senderNick"), sharer.name}};
    return shareArgs_;
}

void DemoEdisc::offerShare()
{
    const QJsonObject args = setUpShare();
    if (args.isEmpty())
        return;
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("args"), args}}).toJson(QJsonDocument::Compact);
    // With no session open the event reaches nobody, but the note is still recorded below.
    for (IMSession* session : im_.openSessionsOf(own_))
        im_.serverNotices().sendEvent(*session, 0, data, QStringLiteral("edisc/new_shared_folder"));
    listShare(args);
}

void DemoEdisc::listShare(const QJsonObject& args)
{
    if (args.isEmpty())
        return;
    const QString id = args.value(QStringLiteral("invitation_id")).toString();
    const QString folder = args.value(QStringLiteral("folder")).toString();
    const QString sender = args.value(QStringLiteral("senderNick")).toString();
    // The note's id is a parameter because it has two sources: the record of answers when there is
    // one, otherwise the invitation's id with "-note" added.
    const auto item = [&](const QString& note) {
        return ServerNotificationItem{note, QStringLiteral("edisc/new_shared_folder"),
                                      QStringLiteral("%1 udostępnia Ci folder „%2”").arg(sender, folder),
                                      sharer_, sender, args}
            .toJson();
    };
    // With the record the note is one question, the same in every run, answered when the
    // client reads or dismisses it or the invitation is decided.
    const QJsonObject listed = answers_ ? answers_->itemAsking(kShareQuestion, item) : item(QStringLiteral("%1-note").arg(id));
    // The id is read back from the finished item, since the record may have chosen it;
    // withdrawShareNote later finds it by the invitation.
    shareNotes_.insert(id, listed.value(QStringLiteral("id")).toString());
    for (IMSession* session : im_.openSessionsOf(own_))
        sendServerNotifications(im_.serverNotices(), *session, QJsonArray{listed});
}

void DemoEdisc::withdrawShareNote(const QString& invitationId)
{
    // take also removes the entry, so a second change of the same invitation, or one of an
    // invitation that was not listed, finds nothing and stops here.
    const QString note = shareNotes_.take(invitationId);
    if (note.isEmpty())
        return;
    if (answers_)
        answers_->noteState(note, QStringLiteral("NS_DELETED"));
    const QJsonArray items{QJsonObject{{QStringLiteral("id"), note}, {QStringLiteral("state"), QStringLiteral("NS_DELETED")}}};
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Compact);
    for (IMSession* session : im_.openSessionsOf(own_))
        im_.serverNotices().sendEvent(*session, 0, data, QStringLiteral("notifications/state"));
}

} // namespace peer
