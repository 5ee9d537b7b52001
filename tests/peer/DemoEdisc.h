#pragma once

#include "platform/foundation/Clock.h"
#include "tests/peer/DemoTicketOffers.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace peer {

class DemoAnswers;
class DemoOffers;
class EdiscService;
class ExtendedStatuses;
class IMServer;

// The demo account's e-disc: a small own tree (Dokumenty, Zdjęcia with a few pictures,
// Publiczne), a quota of 2 GB with 300 MB used, the folders for friends of three demo contacts
// (their "edisc" extended status and mutual acquaintance) and, a minute after each sign-in of
// the account, a folder one of them shares, offered by the IM event "edisc/new_shared_folder"
// and listed among the notifications until answered (with the demo's offers set, raised once per
// data root and only while the screen is free, then listed again a minute after every sign-in,
// in every run, until it is answered).
// The echo contact is a mutual acquaintance (the chat can send it files): a file the account
// sends to it comes back from it through a new ticket, and a
// minute after the account's first sign-in the first friend sends it a photo. A file offered to
// the account while it was away is offered again at its next sign-in (DemoTicketOffers).
// Timers run on fnd::Clock.
class DemoEdisc {
public:
    struct Friend {
        std::int32_t number;
        QString name;
    };
    static constexpr double kShareDelaySeconds = 60.0;
    // How often a share offer held back by a busy screen looks again.
    static constexpr double kOfferRetrySeconds = 5.0;
    static constexpr double kPhotoDelaySeconds = 60.0;
    // The presence capability that makes a contact a mutual acquaintance.
    static constexpr std::uint32_t kMutualAcquaintance = 0x8;

    DemoEdisc(EdiscService& edisc, IMServer& im, ExtendedStatuses& statuses, std::int32_t own, std::vector<Friend> friends);
    ~DemoEdisc();
    DemoEdisc(const DemoEdisc&) = delete;
    DemoEdisc& operator=(const DemoEdisc&) = delete;

    // The capabilities a contact's presence carries: mutual acquaintance for the friends and the echo.
    std::uint32_t capabilitiesOf(std::int32_t number) const;
    // Once the kept tickets are back: Echo's copies owed when the last run stopped are sent.
    void sendOwedCopies();
    // How many share offers have been sent.
    int offersSent() const { return offers_; }
    // The record of the demo's offers the share offer keeps to, and of the questions answered,
    // which keeps the offer listed at every sign-in until it is answered (not owned; may be null).
    void setOffers(DemoOffers* offers, DemoAnswers* answers)
    {
        demoOffers_ = offers;
        answers_ = answers;
    }

private:
    void offerShare();
    void offerShareWhenFree();
    // The offer's invitation and its folder, made once a run; gives the event's "args".
    QJsonObject setUpShare();
    // The offer as a notification: with the record, the same one in every run.
    void listShare(const QJsonObject& args);
    // The listed offer goes from the notifications once the invitation is answered.
    void withdrawShareNote(const QString& invitationId);
    void echoFile(const QString& ticketId);
    void sendPhoto();

    EdiscService& edisc_;
    IMServer& im_;
    std::int32_t own_;
    std::vector<Friend> friends_;
    int offers_ = 0;
    QJsonObject shareArgs_; // the latest offer's
    std::int32_t sharer_ = 0;
    QHash<QString, QString> shareNotes_; // invitation id -> its notification's id
    DemoOffers* demoOffers_ = nullptr;
    DemoAnswers* answers_ = nullptr;
    DemoTicketOffers ticketOffers_;
    int photosSent_ = 0;
    QSet<QString> echoed_;
    std::vector<fnd::Clock::TaskId> tasks_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace peer
