/*
 * Presents a chat partner through one interface, whether it is the user's own profile, a known
 * contact or just a number. Getters ask the profile first where it has an answer, then the
 * contact, then fall back to the public directory record, the dummy status or an empty value.
 * Changes of the wrapped object are announced again as changes of this one, so observers can stay
 * attached while the contact behind it is swapped. That relaying starts with the first observer.
 */
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"

#include "modules/contacts/QXContactDataModel.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "platform/ui/Screen.h"

namespace {

const QString kShowName = QStringLiteral("showName");
const QString kStatusCode = QStringLiteral("statusCode");

const QStringList& profileKeys()
{
    // The profile model calls it "name"; followWrapped() has it announced as "showName", the key
    // observers of this class use.
    static const QStringList keys{QStringLiteral("name")};
    return keys;
}

} // namespace

const QStringList& QXChatsInterlocutorContact::followedContactKeys()
{
    // Keys relayed from the contact. "contact" is missing because it stands for the wrapped object
    // itself and changes only in setWithContact().
    static const QStringList keys{kShowName,
                                  kStatusCode,
                                  QStringLiteral("statusDescription"),
                                  QStringLiteral("avatar"),
                                  QStringLiteral("userbar"),
                                  QStringLiteral("userbarPresent"),
                                  QStringLiteral("gameState"),
                                  QStringLiteral("gameId"),
                                  QStringLiteral("bilateralAcquaintance")};
    return keys;
}

const QStringList& QXChatsInterlocutorContact::contactChangeKeys()
{
    // Everything that may differ once another contact is wrapped: the relayed keys plus "contact".
    // A new relayed key normally belongs in both lists.
    static const QStringList keys{kShowName,
                                  QStringLiteral("statusDescription"),
                                  kStatusCode,
                                  QStringLiteral("avatar"),
                                  QStringLiteral("userbar"),
                                  QStringLiteral("userbarPresent"),
                                  QStringLiteral("gameState"),
                                  QStringLiteral("gameId"),
                                  QStringLiteral("contact"),
                                  QStringLiteral("bilateralAcquaintance")};
    return keys;
}

QXChatsInterlocutorContact::QXChatsInterlocutorContact(QXContextMutable& context, std::optional<qint64> uin) : uin_(uin)
{
    const auto& profile = context.profile();
    // The own profile is recognised by comparing the number as text with the profile's id. Without
    // a number there is no match.
    if (uin_ && profile && QString::number(*uin_) == profile->qxId())
        profile_ = profile;
}

QXChatsInterlocutorContact::QXChatsInterlocutorContact(QXContextMutable& context,
                                                       const std::shared_ptr<QXContactDataModel>& contact)
    : QXChatsInterlocutorContact(context, contact ? contact->uin() : std::nullopt)
{
    // A chat with oneself keeps the profile even if a contact with that number was passed. A null
    // contact leaves no number, no profile and nothing wrapped.
    if (!profile_)
        wrapContact(contact);
}

QXChatsInterlocutorContact::~QXChatsInterlocutorContact() = default;

void QXChatsInterlocutorContact::didAddObserverForKey(const QString& key, fnd::ObservingOptions options)
{
    fnd::Observable::didAddObserverForKey(key, options);
    if (following_)
        return;
    // Must be set before the call, because followWrapped() returns early while it is false. Later
    // observers find it set and add no second set of observations.
    following_ = true;
    followWrapped();
}

void QXChatsInterlocutorContact::followWrapped()
{
    // Emptied first, so observations of the previous object don't pile up next to the new ones.
    followed_.clear();
    if (!following_)
        return;
    if (profile_) {
        if (profile_->model())
            follow(*profile_->model(), profileKeys(), kShowName);
    } else if (contact_) {
        follow(*contact_, followedContactKeys());
    }
}

void QXChatsInterlocutorContact::follow(fnd::Observable& object, const QStringList& keys, const QString& renamedKey)
{
    for (const QString& key : keys) {
        const QString announced = renamedKey.isEmpty() ? key : renamedKey;
        // With the Prior option the callback runs twice per change, before and after it. Passing
        // these on as will and did lets observers here still read the old value at the first call.
        // A new profile name thus arrives as will and did for "showName".
        followed_.push_back(object.observe(key, fnd::ObservingOption::Prior, [this, announced](const fnd::KeyValueChange& change) {
            if (change.isPrior)
                willChangeValueForKey(announced);
            else
                didChangeValueForKey(announced);
        }));
    }
}

void QXChatsInterlocutorContact::wrapContact(const std::shared_ptr<QXContactDataModel>& contact)
{
    // Both callers check profile_ first, so contact_ stays null for the own profile. Observation
    // moves to the new contact right away if anyone is observing.
    contact_ = contact;
    followWrapped();
}

void QXChatsInterlocutorContact::setWithContact(const std::shared_ptr<QXContactDataModel>& contact)
{
    if (profile_)
        return;
    dummyStatusCode_ = 0;
    // All keys are announced before the swap and again after it, so the two loops must enclose
    // wrapContact() and use the same list. uin_ is untouched: the number stays the one given at
    // construction.
    for (const QString& key : contactChangeKeys())
        willChangeValueForKey(key);
    wrapContact(contact);
    for (const QString& key : contactChangeKeys())
        didChangeValueForKey(key);
}

void QXChatsInterlocutorContact::reset()
{
    if (profile_)
        return;
    // Dropped before the announcements, so observers reading showName() after the swap get the
    // bare number and not the old directory name.
    pubDirContact_.reset();
    setWithContact(nullptr);
}

void QXChatsInterlocutorContact::setPubDirContact(const QXPubDirAPIContact& record)
{
    // Announced as "showName" because the record feeds showName(); it has no effect on the name
    // while a profile or contact is present.
    changeValueForKey(kShowName, pubDirContact_, record);
}

void QXChatsInterlocutorContact::setDummyStatusCode(qint32 status)
{
    // Shows in statusCode() only while neither profile nor contact is there; setWithContact() puts
    // it back to 0.
    changeValueForKey(kStatusCode, dummyStatusCode_, status);
}

QString QXChatsInterlocutorContact::uinString() const
{
    return uin_ ? QString::number(*uin_) : QString();
}

QVariant QXChatsInterlocutorContact::valueForKey(const QString& key) const
{
    // These three are computed from the wrapped object, so they are answered here; other keys go
    // to the base class.
    if (key == QLatin1String("showName"))
        return showName();
    if (key == QLatin1String("statusCode"))
        return statusCode();
    if (key == QLatin1String("statusDescription"))
        return statusDescription();
    return fnd::Observable::valueForKey(key);
}

QString QXChatsInterlocutorContact::showName() const
{
    if (profile_)
        return profile_->name();
    if (contact_)
        return contact_->showName();
    const QString number = uinString();
    if (pubDirContact_) {
        const QString name = pubDirContact_->showName();
        // A directory name equal to the number adds nothing: for number 123, "Ala" gives "Ala
        // (123)" but "123" gives plain "123". The two-argument arg() replaces both places in one
        // pass, so a "%2" inside a name stays as it is.
        if (!name.isEmpty() && name != number)
            return QStringLiteral("%1 (%2)").arg(name, number);
    }
    return number;
}

qint32 QXChatsInterlocutorContact::statusCode() const
{
    if (profile_)
        return profile_->statusCode();
    return contact_ ? contact_->statusCode() : dummyStatusCode_;
}

QString QXChatsInterlocutorContact::statusDescription() const
{
    if (profile_)
        return profile_->statusDescription();
    return contact_ ? contact_->statusDescription() : QString();
}

QImage QXChatsInterlocutorContact::avatarWithSize(QSizeF pixels) const
{
    // The profile has no picture of its own here: only a contact's avatar is drawn.
    return contact_ ? contact_->avatarWithSize(pixels) : QImage();
}

QImage QXChatsInterlocutorContact::avatar() const
{
    const qreal scale = ui::Screen::mainScreen().scale();
    // 40 points turned into pixels: on a screen of scale 2 this asks for 80 by 80.
    return avatarWithSize(QSizeF(40 * scale, 40 * scale));
}

quint32 QXChatsInterlocutorContact::avatarVersion() const
{
    // 0 stands for no contact, matching the null image from avatarWithSize().
    return contact_ ? contact_->avatarVersion() : 0;
}

QImage QXChatsInterlocutorContact::userbar() const
{
    return contact_ ? contact_->userbar() : QImage();
}

bool QXChatsInterlocutorContact::userbarPresent() const
{
    // As in the getters below, a missing contact, which includes the own profile, gives the
    // neutral value.
    return contact_ && contact_->userbarPresent();
}

qint32 QXChatsInterlocutorContact::gameState() const
{
    return contact_ ? contact_->gameState() : 0;
}

qint32 QXChatsInterlocutorContact::gameId() const
{
    return contact_ ? contact_->gameId() : 0;
}

bool QXChatsInterlocutorContact::bilateralAcquaintance() const
{
    return contact_ && contact_->bilateralAcquaintance();
}

bool QXChatsInterlocutorContact::isBot() const
{
    return contact_ && contact_->isBot();
}

bool QXChatsInterlocutorContact::sipAudio() const
{
    return contact_ && contact_->sipAudio();
}

QString QXChatsInterlocutorContact::ediscForFriendsPath() const
{
    return contact_ ? contact_->ediscForFriendsPath() : QString();
}

QDateTime QXChatsInterlocutorContact::ediscForFriendsModificationDate() const
{
    return contact_ ? contact_->ediscForFriendsModificationDate() : QDateTime();
}

bool QXChatsInterlocutorContact::ediscForFriendsEmpty() const
{
    // The neutral value here is true: without a contact there is no content to offer.
    return contact_ ? contact_->ediscForFriendsEmpty() : true;
}

int QXChatsInterlocutorContact::compare(const QXContactProtocol& other) const
{
    // Both sides are reduced to sort keys through the common contact interface, so this object can
    // be ordered against any other implementation of it.
    return QXContactSortKey(*this).compare(QXContactSortKey(other));
}
