#include "modules/recent/QXRecentViewControllerIndex.h"

#include "modules/archive/QXArchiveChatsChat.h"
#include "modules/archive/QXArchiveChatsChatState.h"
#include "modules/archive/QXArchiveChatsInterlocutor.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesController.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "platform/ui/TableView.h"

#include <QCollator>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

const QString kEntryTypeKey = QStringLiteral("interlocutorType");
const QString kEntryIdKey = QStringLiteral("interlocutorID");
const QString kEntryTimeKey = QStringLiteral("lastMessageTime");

// A server entry's fields, found in one walk of its keys and read where they stand: an entry
// is a small map, and a look-up of each key compares more texts than the walk. Read before the
// merge changes anything for the entry.
class EntryFields {
public:
    explicit EntryFields(const QVariant& value)
    {
        // The server's entries are maps already: read in place rather than copied out first.
        const QVariantMap& entry = value.metaType() == QMetaType::fromType<QVariantMap>()
            ? *static_cast<const QVariantMap*>(value.constData())
            : (converted_ = value.toMap());
        for (auto it = entry.cbegin(); it != entry.cend(); ++it) {
            const QString& key = it.key();
            if (key == kEntryTypeKey)
                type_ = &it.value();
            else if (key == kEntryIdKey)
                id_ = &it.value();
            else if (key == kEntryTimeKey)
                time_ = &it.value();
        }
    }
    EntryFields(const EntryFields&) = delete;
    EntryFields& operator=(const EntryFields&) = delete;

    const QVariant& type() const { return type_ ? *type_ : missing(); }
    const QVariant& id() const { return id_ ? *id_ : missing(); }
    const QVariant& time() const { return time_ ? *time_ : missing(); }

private:
    static const QVariant& missing()
    {
        static const QVariant none;
        return none;
    }

    QVariantMap converted_; // an entry that came as another kind of value
    const QVariant* type_ = nullptr;
    const QVariant* id_ = nullptr;
    const QVariant* time_ = nullptr;
};

QDateTime dateOfEntry(const EntryFields& entry)
{
    return QDateTime::fromSecsSinceEpoch(entry.time().toLongLong(), Qt::UTC);
}

// A person's number from the entry, or none for a text that is no number.
std::optional<qint64> personOfEntry(const EntryFields& entry)
{
    bool ok = false;
    const qint64 number = entry.id().toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::shared_ptr<QXArchiveChatsChat> placeholderFor(qint64 number, const QDateTime& time)
{
    auto person = std::make_shared<QXArchiveChatsInterlocutor>();
    person->setQxNumber(number);
    auto state = std::make_shared<QXArchiveChatsChatState>();
    state->setActive(false);
    state->setTimestamp(time);
    auto chat = std::make_shared<QXArchiveChatsChat>();
    chat->setInterlocutors({person});
    chat->setActiveOrLatest(std::move(state));
    return chat;
}

// Whether the value was not in the set before; it is now.
template <class Set, class Value>
bool insertedFirst(Set& set, const Value& value)
{
    const auto before = set.size();
    set.insert(value);
    return set.size() != before;
}

// The same for a key of a hash: the first value stays, with one look-up.
template <class Key, class Value>
bool insertedFirst(QHash<Key, Value>& hash, const Key& key, const Value& value)
{
    const auto before = hash.size();
    auto& slot = hash[key];
    if (hash.size() == before)
        return false;
    slot = value;
    return true;
}

QDateTime timeOf(const QXArchiveChatReading& chat)
{
    QDateTime time = chat.timestamp();
    if (time.isNull())
        if (const auto state = chat.activeOrLatestReading())
            time = state->timestamp();
    return time;
}

} // namespace

void QXRecentViewControllerIndex::reloadChats()
{
    // The chats shown so far stay loaded until the fetch below has found them again, so the
    // merge does not read them back from the file.
    const std::vector<Chat> previous = std::exchange(latestChats_, {});
    const auto previousLastMessages = std::exchange(shownLastMessages_, {});
    const auto& profileContext = context();
    if (!profileContext)
        return;
    QXContextMutable& store = *profileContext;
    const auto messages = store.messagesController();
    const auto preferences = QXPreferences::sharedPreferences();
    // With the archive off the server keeps no history, so the chat page could not reload
    // what the merge would clear: the chat keeps its messages then.
    const bool archiveOn = !preferences || preferences->archiveMessages();
    const double offset = profileContext ? profileContext->serverTimeInterval() : 0.0;

    refreshWorkingChats(store);
    const std::vector<WorkingChat>& working = working_;
    // What the merge learns of each chat of W, by its place in W; chats outside W (a
    // conference's chat that is not active) in the maps beside.
    std::vector<char> taken(working.size(), 0);
    std::vector<char> listedInW(working.size(), 0);
    // Whether a chat has people, read once per chat and merge (each reading walks a relation).
    std::vector<char> peopledInW(working.size(), 0);
    std::vector<std::optional<QDateTime>> timeInW(working.size());
    std::unordered_map<const QXArchiveChatReading*, bool> peopledOutside;
    std::unordered_map<const QXArchiveChatReading*, QDateTime> timeOutside;
    std::unordered_set<const QXArchiveChatReading*> listedOutside;
    const auto placeInW = [&](const QXArchiveChatReading* chat) -> std::optional<std::size_t> {
        const auto found = workingPlaces_.find(chat);
        return found == workingPlaces_.end() ? std::nullopt : std::optional<std::size_t>(found->second);
    };
    // A conference's people come and go: every merge asks whether it has anyone, once, and reads
    // them all only where the server's conference may add people, once, at the first entry
    // that needs them (before it adds anyone).
    std::vector<char> conferencePeopled(working.size(), 0);
    std::vector<std::optional<QList<qint64>>> conferencePeople(working.size());
    for (std::size_t i = 0; i < working.size(); ++i) {
        const WorkingChat& item = working[i];
        if (item.conferenceId.isEmpty()) {
            peopledInW[i] = !item.partners.isEmpty();
        } else {
            conferencePeopled[i] = item.chat->hasQXNumbers();
            peopledInW[i] = conferencePeopled[i];
        }
    }
    // Each conversation stands once, whatever mix of stored chats and server entries names it:
    // conferences by id, one-to-one chats by partner (chats of several partners without a
    // conference by their conversation key).
    // Each key is looked up once per row: the sets and the server's times are made large
    // enough at the start, and a row's key is not copied into a list to be looked up.
    QSet<QString> listedConferences;
    QSet<qint64> listedPartners;
    QSet<QString> listedOthers;
    const qsizetype rowsAtMost = latestSource_.size() + qsizetype(working_.size());
    // The place in W of each row of latestChats_ (none for a placeholder or a chat outside W).
    std::vector<std::optional<std::size_t>> rowPlaces;
    rowPlaces.reserve(std::size_t(rowsAtMost));
    latestChats_.reserve(std::size_t(rowsAtMost));
    shownLastMessages_.reserve(std::size_t(latestSource_.size()));
    listedConferences.reserve(rowsAtMost);
    listedPartners.reserve(rowsAtMost);
    const auto firstOfConversation = [&](const QString& conference, const QList<qint64>& partners) {
        if (!conference.isEmpty())
            return insertedFirst(listedConferences, conference);
        if (partners.size() == 1)
            return insertedFirst(listedPartners, partners.front());
        return insertedFirst(listedOthers, QXArchiveChatReading::conversationKeyOf(QString(), partners));
    };
    sourceConferenceTimes_.clear();
    sourcePartnerTimes_.clear();
    sourceConferenceTimes_.reserve(latestSource_.size());
    sourcePartnerTimes_.reserve(latestSource_.size());
    keptPartnerTimes_ = QXChatsQXInterlocutor::keptActivityTimestampsInContext(store);
    const auto setPeopled = [&](const QXArchiveChatReading* chat, bool value) {
        if (const auto at = placeInW(chat))
            peopledInW[*at] = value;
        else
            peopledOutside[chat] = value;
    };

    for (const QVariant& value : std::as_const(latestSource_)) {
        const EntryFields entry(value);
        const QDateTime time = dateOfEntry(entry);
        QString conference;
        std::optional<qint64> partner;
        Chat chat;
        std::shared_ptr<QXChatsChat> stored;
        std::optional<std::size_t> at;
        const QVariant& type = entry.type();
        if (type.isValid() && type.toInt() == 2) {
            bool ok = false;
            const quint64 id = entry.id().toString().toULongLong(&ok, 16);
            if (!ok)
                continue;
            conference = QString::number(id);
            const QString& key = conference;
            insertedFirst(sourceConferenceTimes_, key, time);
            // The conference finder answers the active chat of a conference first: W has them all.
            const auto active = workingConferences_.constFind(key);
            if (active != workingConferences_.cend()) {
                at = *active;
                stored = working[*at].chat;
            } else {
                stored = QXChatsChat::anyChatWithConferenceInContext(key, store);
                at = stored ? placeInW(stored.get()) : std::nullopt;
            }
            if (!stored)
                continue;
            const auto conference = messages ? messages->conferenceForIdString(key) : nullptr;
            if (conference) {
                QList<qint64> present;
                if (at) {
                    std::optional<QList<qint64>>& read = conferencePeople[*at];
                    if (!read)
                        read = stored->qxNumbers();
                    present = *read;
                } else {
                    present = stored->qxNumbers();
                }
                for (const qint64 user : conference->users())
                    if (!present.contains(user))
                        if (const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(user, store)) {
                            stored->addInterlocutor(person);
                            present << user;
                        }
                setPeopled(stored.get(), !present.isEmpty());
            } else {
                setPeopled(stored.get(), at ? bool(conferencePeopled[*at]) : stored->hasQXNumbers());
            }
            if (stored->conferenceActive() != (conference != nullptr))
                stored->setConferenceActive(conference != nullptr);
            chat = stored;
        } else if (type.isValid() && type.toInt() == 1) {
            const auto number = personOfEntry(entry);
            if (!number)
                continue;
            partner = number;
            insertedFirst(sourcePartnerTimes_, *number, time);
            // The last one-to-one chat of W with the partner not yet taken.
            const auto range = std::equal_range(workingPartners_.begin(), workingPartners_.end(), std::pair<qint64, std::size_t>(*number, 0),
                                                [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto candidate = range.second; candidate != range.first;) {
                --candidate;
                if (!taken[candidate->second]) {
                    taken[candidate->second] = 1;
                    at = candidate->second;
                    stored = working[*at].chat;
                    break;
                }
            }
            // A placeholder always has its partner, and is new to this merge.
            chat = stored ? Chat(stored) : Chat(placeholderFor(*number, time));
        } else {
            continue;
        }

        if (stored && !(at ? peopledInW[*at] : peopledOutside[stored.get()])) {
            if (at)
                peopledInW[*at] = 0;
            else
                peopledOutside.erase(stored.get());
            stored->deleteProfileManagedObject();
            continue;
        }
        if (stored) {
            const auto last = stored->lastActivityMessage();
            if (last)
                shownLastMessages_.push_back(last);
            // Compared on the server's clock: only a time the device stamped (a text the server
            // has not taken in, a local line) moves by the measured offset; what the server
            // stamped, also an own text, stays as it is. The allowance covers the offset's own
            // error, a few seconds, so a newer message on the server still counts as newer.
            QDateTime own = last ? last->timestampOnServerClock(offset) : stored->timestamp();
            if (!last || own.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(kClockOffsetAllowance).count()) < time) {
                if (const auto state = stored->activeOrLatest())
                    state->setTimestamp(time);
                // Only what the archive gives back goes; the chat page fetches it again.
                if (archiveOn && last)
                    stored->clearArchivedChatContent();
                own = (archiveOn || !last) ? time : own;
            }
            if (at)
                timeInW[*at] = own;
            else
                timeOutside[stored.get()] = own;
            const bool first = at ? !std::exchange(listedInW[*at], 1) : listedOutside.insert(stored.get()).second;
            if (!first)
                continue;
        }
        if (!(partner ? insertedFirst(listedPartners, *partner) : insertedFirst(listedConferences, conference)))
            continue;
        latestChats_.push_back(std::move(chat));
        rowPlaces.push_back(at);
    }
    for (std::size_t i = 0; i < working.size(); ++i) {
        if (taken[i] || std::exchange(listedInW[i], 1))
            continue;
        // A second chat of a conversation listed already (two chats of one conference, say)
        // adds no second row.
        if (!firstOfConversation(working[i].conferenceId, working[i].partners))
            continue;
        latestChats_.push_back(working[i].chat);
        rowPlaces.push_back(i);
    }

    // Each row's place in W came with it, so a row is not looked up again to be kept or timed;
    // dropping rows before the stable sort leaves the same order as dropping them after.
    std::vector<std::optional<QDateTime>> knownTimes;
    knownTimes.reserve(latestChats_.size());
    std::size_t kept = 0;
    for (std::size_t row = 0; row < latestChats_.size(); ++row) {
        Chat& chat = latestChats_[row];
        const std::optional<std::size_t> at = rowPlaces[row];
        std::optional<QDateTime> time;
        if (!chat->isPlaceholder()) {
            bool peopled = false;
            if (at) {
                peopled = peopledInW[*at];
                time = timeInW[*at];
            } else {
                const auto known = peopledOutside.find(chat.get());
                peopled = known == peopledOutside.end() ? !chat->qxNumbers().isEmpty() : known->second;
                if (const auto found = timeOutside.find(chat.get()); found != timeOutside.end())
                    time = found->second;
            }
            if (!peopled)
                continue;
        }
        if (kept != row)
            latestChats_[kept] = std::move(chat);
        ++kept;
        knownTimes.push_back(std::move(time));
    }
    latestChats_.resize(kept);
    sortChatsWithTimes(&knownTimes);
    if (isViewLoaded())
        showOrHideNoChatsView();
}

void QXRecentViewControllerIndex::refreshWorkingChats(QXContextMutable& store)
{
    const auto ids = QXChatsChat::chatIDsWithActiveOrLatestInContext(true, store);
    const bool kept = ids && *ids == workingIds_ && std::all_of(working_.begin(), working_.end(), [](const WorkingChat& item) {
        return item.chat->managedObjectContext() != nullptr && !item.chat->isDeleted();
    });
    if (kept)
        return;
    working_.clear();
    workingIds_.clear();
    workingPartners_.clear();
    workingConferences_.clear();
    workingPlaces_.clear();
    const QXChatsChats chats = QXChatsChat::chatsWithActiveOrLatestInContext(true, store);
    working_.reserve(chats.size());
    workingIds_.reserve(chats.size());
    for (const auto& chat : chats) {
        WorkingChat item{chat, chat->conferenceId(), {}};
        if (item.conferenceId.isEmpty())
            item.partners = chat->qxNumbers();
        const std::size_t at = working_.size();
        for (const qint64 number : item.partners)
            workingPartners_.emplace_back(number, at);
        if (!item.conferenceId.isEmpty() && !workingConferences_.contains(item.conferenceId))
            workingConferences_.insert(item.conferenceId, at);
        workingPlaces_.emplace(static_cast<const QXArchiveChatReading*>(chat.get()), at);
        workingIds_.push_back(chat->objectID());
        working_.push_back(std::move(item));
    }
    std::sort(workingPartners_.begin(), workingPartners_.end());
}

QString QXRecentViewControllerIndex::showNameForNumber(qint64 number) const
{
    const auto& profileContext = context();
    const auto manager = profileContext ? profileContext->interlocutorsManager() : nullptr;
    const auto contact = manager ? manager->contactWithUin(number) : nullptr;
    return contact ? contact->showName() : QString();
}

QDateTime QXRecentViewControllerIndex::timeWithoutMessages(const QXArchiveChatReading& chat) const
{
    // Opening a chat is no activity in it: a chat the server lists shows the server's time (the
    // one the next merge, a restart's too, stamps on it), not the moment it was opened.
    if (!chat.isPlaceholder())
        if (const auto known = sourceTimeOf(chat))
            return *known;
    return timeOf(chat);
}

std::optional<QDateTime> QXRecentViewControllerIndex::sourceTimeOf(const QXArchiveChatReading& chat) const
{
    const QString conference = chat.conferenceId();
    if (!conference.isEmpty()) {
        const auto found = sourceConferenceTimes_.constFind(conference);
        return found == sourceConferenceTimes_.cend() ? std::nullopt : std::optional<QDateTime>(*found);
    }
    const auto partner = chat.anyQXNumber();
    const auto found = partner ? sourcePartnerTimes_.constFind(*partner) : sourcePartnerTimes_.cend();
    return found == sourcePartnerTimes_.cend() ? std::nullopt : std::optional<QDateTime>(*found);
}

QDateTime QXRecentViewControllerIndex::shownTimeOf(const QXArchiveChatReading& chat) const
{
    // The row shows the times as stamped (a text the device stamped on the device's clock).
    return timeOnServerClockOf(chat, 0.0, nullptr);
}

QDateTime QXRecentViewControllerIndex::timeOnServerClockOf(const QXArchiveChatReading& chat, double offset,
                                                           std::shared_ptr<QXChatsMessage>* last) const
{
    // What the server stamped stays as it is; what the device stamped (a text the server has
    // not taken in, a kept time) moves by the measured offset, so a conversation shows the
    // time the archive and the server's list show, whichever clock the device has.
    QDateTime time;
    if (!chat.isPlaceholder()) {
        // A chat that is no placeholder is a stored one: asking its kind costs less than a cast
        // through the hierarchy, once per row and sort.
        const auto& stored = static_cast<const QXChatsChat&>(chat);
        if (auto message = stored.lastActivityMessage()) {
            time = message->timestampOnServerClock(offset);
            if (last)
                *last = std::move(message);
        } else {
            time = timeWithoutMessages(chat);
        }
    } else {
        time = timeOf(chat);
    }
    return withKeptTimeOf(chat, time, offset);
}

QDateTime QXRecentViewControllerIndex::withKeptTimeOf(const QXArchiveChatReading& chat, const QDateTime& time, double offset) const
{
    if (keptPartnerTimes_.isEmpty() || !chat.conferenceId().isEmpty())
        return time;
    const auto at = workingPlaces_.find(&chat);
    std::optional<qint64> partner;
    if (at != workingPlaces_.end()) {
        const QList<qint64>& partners = working_[at->second].partners;
        if (partners.size() == 1)
            partner = partners.front();
    } else {
        partner = chat.anyQXNumber();
    }
    const auto kept = partner ? keptPartnerTimes_.constFind(*partner) : keptPartnerTimes_.cend();
    if (kept == keptPartnerTimes_.cend())
        return time;
    // A kept time is the device's, as a local line's: on the server's clock it moves by the offset.
    const QDateTime moved = kept->addMSecs(qRound64(offset * 1000.0));
    return !time.isValid() || time < moved ? moved : time;
}

void QXRecentViewControllerIndex::readKeptTimeOf(const QXChatsChat& chat)
{
    if (chat.isConference())
        return;
    const auto people = chat.interlocutors();
    const auto partner = people.size() == 1 ? std::dynamic_pointer_cast<QXChatsQXInterlocutor>(*people.begin()) : nullptr;
    const auto number = partner ? partner->qxNumber() : std::nullopt;
    if (!number)
        return;
    const QDateTime kept = partner->keptActivityTimestamp();
    if (kept.isValid())
        keptPartnerTimes_.insert(*number, kept);
    else
        keptPartnerTimes_.remove(*number);
}

bool QXRecentViewControllerIndex::forgetKeptTimeOf(const QXArchiveChatReading& chat)
{
    const auto partner = chat.conferenceId().isEmpty() ? chat.anyQXNumber() : std::nullopt;
    if (!partner || !keptPartnerTimes_.remove(*partner))
        return false;
    const auto& profileContext = context();
    const auto person = profileContext ? QXChatsQXInterlocutor::interlocutorForQXNumberInContext(*partner, *profileContext) : nullptr;
    if (!person)
        return false;
    person->setKeptActivityTimestamp(QDateTime());
    return true;
}

void QXRecentViewControllerIndex::sortChats()
{
    sortChatsWithTimes(nullptr);
}

void QXRecentViewControllerIndex::sortChatsWithTimes(const std::vector<std::optional<QDateTime>>* known)
{
    // Sorted as small keys naming their rows, which move once at the end: the rows (a chat
    // each) and their labels moved with every step of the sort cost more than the comparisons.
    // Times as milliseconds: comparing QDateTimes costs more than the rest of the sort.
    struct Keyed {
        qint64 time = 0;
        std::uint32_t row = 0;
        bool timed = false;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(latestChats_.size());
    // The last messages read here stay loaded with the list, so the next sort finds them in
    // memory rather than in the file.
    std::vector<std::shared_ptr<QXChatsMessage>> held;
    held.reserve(latestChats_.size());
    const auto profileContext = context();
    const double offset = profileContext ? profileContext->serverTimeInterval() : 0.0;
    for (std::size_t row = 0; row < latestChats_.size(); ++row) {
        const Chat& chat = latestChats_[row];
        QDateTime time;
        if (const auto& found = known ? (*known)[row] : std::nullopt) {
            time = withKeptTimeOf(*chat, *found, offset);
        } else {
            std::shared_ptr<QXChatsMessage> last;
            time = timeOnServerClockOf(*chat, offset, &last);
            if (last)
                held.push_back(std::move(last));
        }
        const bool timed = time.isValid();
        keyed.push_back({timed ? time.toMSecsSinceEpoch() : 0, std::uint32_t(row), timed});
    }
    if (known)
        shownLastMessages_.insert(shownLastMessages_.end(), held.begin(), held.end());
    else
        shownLastMessages_ = std::move(held);

    const qint64 own = ownNumber();
    QHash<qint64, QString> names;
    // Made with the first label: most lists have no row without a time.
    std::vector<std::optional<QString>> labels;
    const auto labelOf = [&](std::uint32_t row) -> const QString& {
        if (labels.empty())
            labels.resize(latestChats_.size());
        std::optional<QString>& label = labels[row];
        if (!label) {
            QStringList parts;
            for (const qint64 number : latestChats_[row]->qxNumbers()) {
                if (number == own)
                    continue;
                auto name = names.find(number);
                if (name == names.end()) {
                    QString shown = showNameForNumber(number);
                    name = names.insert(number, shown.isEmpty() ? QString::number(number) : shown);
                }
                parts << *name;
            }
            parts.sort();
            label = parts.join(QStringLiteral(", "));
        }
        return *label;
    };
    // Made on the first comparison of labels only: making one costs more than sorting chats
    // that all have times.
    std::optional<QCollator> collator;
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.timed && b.timed)
            return a.time > b.time;
        if (a.timed != b.timed)
            return !a.timed;
        if (!collator) {
            collator.emplace();
            collator->setCaseSensitivity(Qt::CaseInsensitive);
        }
        return collator->compare(labelOf(a.row), labelOf(b.row)) < 0;
    });
    std::vector<Chat> sorted;
    sorted.reserve(keyed.size());
    for (const Keyed& item : keyed)
        sorted.push_back(std::move(latestChats_[item.row]));
    latestChats_ = std::move(sorted);
}

// ---- Following the chat model ----

void QXRecentViewControllerIndex::activeChatWasCreated(const std::shared_ptr<QXChatsChat>& chat)
{
    if (!chat)
        return;
    QXChatsChats active;
    for (const Chat& listed : latestChats_)
        if (const auto stored = std::dynamic_pointer_cast<QXChatsChat>(listed); stored && stored != chat && stored->isActive())
            active.push_back(stored);
    // The row that stood for the same conversation (the chat itself, its placeholder, another
    // chat of the conference) gives way to the chat: a conversation has one row.
    const QString conversation = chat->conversationKey();
    std::erase_if(latestChats_, [&](const Chat& listed) { return listed->conversationKey() == conversation; });
    if (!chat->conferenceId().isEmpty()) {
        const auto messages = context() ? context()->messagesController() : nullptr;
        const bool known = messages && messages->conferenceForIdString(chat->conferenceId());
        if (chat->conferenceActive() != known)
            chat->setConferenceActive(known);
    }
    const auto index = std::min<qsizetype>(chat->findIndexForSelfInActiveChats(active), qsizetype(latestChats_.size()));
    latestChats_.insert(latestChats_.begin() + index, chat);
    if (!isViewLoaded() || !tableView())
        return;
    tableView()->reloadSectionsWithRowAnimation(fnd::IndexSet::fromIndex(1), ui::TableViewRowAnimation::Fade);
    tableView()->setEditingAnimated(false, true);
    hideNoChatsView();
}

void QXRecentViewControllerIndex::chatRemovedFromActiveOrLatests(const std::shared_ptr<QXChatsChat>& chat)
{
    if (!chat || chat.get() == dynamic_cast<QXChatsChat*>(chatBeingDeleted_.get()))
        return;
    const auto path = findChat(static_cast<const QXArchiveChatReading*>(chat.get()));
    if (!path)
        return;
    if (chat->conferenceId().isEmpty()) {
        const auto partner = chat->anyQXNumber();
        if (!partner)
            return;
        // Closing the page kept what only this device had of the chat's activity with its partner.
        readKeptTimeOf(*chat);
        const auto last = chat->lastActivityMessage();
        const auto known = sourceTimeOf(*chat);
        // Without a message the server has it is the server's listed conversation, or none: a
        // row the next merge (a restart's too) would not show does not stay.
        if (!known && (!last || last->isStampedHere())) {
            latestChats_.erase(latestChats_.begin() + path->row());
            reloadTable();
            return;
        }
        latestChats_[std::size_t(path->row())] = placeholderFor(*partner, last ? last->timestamp() : *known);
        return;
    }
    if (conferenceRemovalTask_ != 0)
        fnd::Clock::shared()->cancel(conferenceRemovalTask_);
    const std::weak_ptr<int> alive = anchor_;
    conferenceRemovalTask_ = fnd::Clock::shared()->schedule(kConferenceRemovalDelay, [this, alive] {
        if (alive.expired())
            return;
        conferenceRemovalTask_ = 0;
        handleApplicationSignificantTimeChangeNotification();
    });
}

void QXRecentViewControllerIndex::conferenceChanged(const fnd::Notification& notification)
{
    if (!isViewLoaded() || !tableView())
        return;
    const QString id = notification.userInfo.value(QStringLiteral("conferenceId")).toString();
    const bool present = notification.object != nullptr;
    QList<ui::IndexPath> rows;
    for (std::size_t i = 0; i < latestChats_.size(); ++i)
        if (latestChats_[i]->conferenceId() == id && latestChats_[i]->conferenceActive() != present)
            rows << ui::IndexPath::indexPathForRowInSection(qsizetype(i), 1);
    if (!rows.isEmpty())
        tableView()->reloadRowsAtIndexPathsWithRowAnimation(rows, ui::TableViewRowAnimation::Fade);
}
