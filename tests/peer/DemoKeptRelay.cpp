/*
 * Carries the waiting texts and the message id counters of the relay and the conferences over from
 * one run to the next, as one section of the demo's state. takeKeptRelay reads the section into
 * both services, raises their counters and then installs the handlers. From there on each change
 * rebuilds the whole section through keep(), while reserveThrough also has it written at once
 * before an id may go out. The counters kept are the ends of the reserved blocks, not the last ids
 * given, so a new run may skip ids but does not repeat them.
 */
#include "tests/peer/DemoKeptRelay.h"

#include "tests/peer/ConferenceService.h"
#include "tests/peer/DemoKeptNumbers.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/MessagesRelay.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace peer {

namespace {

const QString kRelay = QStringLiteral("relay");
const QString kNextMessageId = QStringLiteral("nextMessageId");
const QString kNextConferenceMessageId = QStringLiteral("nextConferenceMessageId");
const QString kWaitingTexts = QStringLiteral("waitingTexts");
const QString kWaitingConferenceTexts = QStringLiteral("waitingConferenceTexts");

// Optional parts are left out when absent, so that textOf can tell a text that is missing from one
// that is empty.
QJsonObject textRecord(const MessagesRelay::RelayedText& text)
{
    // The unsigned fields are widened to qint64, which holds every 32-bit value: flags of
    // 4294967295 stay positive and pass the unsigned range check when read back.
    QJsonObject record{{QStringLiteral("sender"), text.sender},
                       {QStringLiteral("receiver"), text.receiver},
                       {QStringLiteral("classFlags"), qint64(text.classFlags)},
                       {QStringLiteral("mid"), keptIdText(text.mid)},
                       {QStringLiteral("time"), qint64(text.time)}};
    if (text.text)
        record.insert(QStringLiteral("text"), QString::fromStdString(*text.text));
    // Rich text goes as Base64 because its bytes need not be valid UTF-8, and a conversion to
    // QString would change those that are not.
    if (text.richText)
        record.insert(QStringLiteral("richText"),
                      QString::fromLatin1(QByteArray::fromStdString(*text.richText).toBase64()));
    QJsonArray links;
    for (const std::string& link : text.links)
        links.append(QString::fromStdString(link));
    if (!links.isEmpty())
        record.insert(QStringLiteral("links"), links);
    return record;
}

// The reverse of textRecord. The ids, both parties, the flags and the time are required, while
// text, rich text and links may be missing.
std::optional<MessagesRelay::RelayedText> textOf(const QJsonObject& record)
{
    const auto mid = keptId(record.value(QStringLiteral("mid")));
    const auto sender = keptNumber<std::int32_t>(record.value(QStringLiteral("sender")));
    const auto receiver = keptNumber<std::int32_t>(record.value(QStringLiteral("receiver")));
    const auto classFlags = keptNumber<std::uint32_t>(record.value(QStringLiteral("classFlags")));
    // The wire carries the time in 32 bits; one ahead is brought to the clock.
    const auto time = keptTime(record.value(QStringLiteral("time")));
    // The order matters: the time is dereferenced only after it is known to be there. Its range
    // check then keeps the cast below from wrapping, as 4294967296 would turn into 0.
    if (!mid || !sender || !receiver || !classFlags || !time || !std::in_range<std::uint32_t>(*time))
        return std::nullopt;
    MessagesRelay::RelayedText text;
    text.sender = *sender;
    text.receiver = *receiver;
    text.classFlags = *classFlags;
    text.mid = *mid;
    text.time = std::uint32_t(*time);
    if (const QJsonValue value = record.value(QStringLiteral("text")); value.isString())
        text.text = value.toString().toStdString();
    if (const QJsonValue value = record.value(QStringLiteral("richText")); value.isString())
        text.richText = QByteArray::fromBase64(value.toString().toLatin1()).toStdString();
    for (const QJsonValue& link : record.value(QStringLiteral("links")).toArray())
        text.links.push_back(link.toString().toStdString());
    return text;
}

QJsonObject conferenceTextRecord(const ConferenceService::WaitingText& text)
{
    return QJsonObject{{QStringLiteral("conference"), keptIdText(text.conference)},
                       {QStringLiteral("sender"), qint64(text.sender)},
                       {QStringLiteral("receiver"), qint64(text.receiver)},
                       {QStringLiteral("classFlags"), qint64(text.classFlags)},
                       {QStringLiteral("mid"), keptIdText(text.mid)},
                       {QStringLiteral("time"), qint64(text.time)},
                       {QStringLiteral("text"), QString::fromStdString(text.text)}};
}

// Unlike textOf, this needs the text itself as well: a conference record without a string there is
// refused.
std::optional<ConferenceService::WaitingText> conferenceTextOf(const QJsonObject& record)
{
    const auto conference = keptId(record.value(QStringLiteral("conference")));
    const auto mid = keptId(record.value(QStringLiteral("mid")));
    const auto sender = keptNumber<std::uint32_t>(record.value(QStringLiteral("sender")));
    const auto receiver = keptNumber<std::uint32_t>(record.value(QStringLiteral("receiver")));
    const auto classFlags = keptNumber<std::uint32_t>(record.value(QStringLiteral("classFlags")));
    // The wire carries the time in 32 bits; one ahead is brought to the clock.
    const auto time = keptTime(record.value(QStringLiteral("time")));
    const QJsonValue text = record.value(QStringLiteral("text"));
    if (!conference || !mid || !sender || !receiver || !classFlags || !time || !std::in_range<std::uint32_t>(*time)
        || !text.isString())
        return std::nullopt;
    // The record holds no seqs, so a restored text starts with none.
    return ConferenceService::WaitingText{.conference = *conference, .receiver = *receiver, .sender = *sender,
                                          .classFlags = *classFlags, .text = text.toString().toStdString(),
                                          .mid = *mid, .time = std::uint32_t(*time), .seqs = {}};
}

// The waiting texts of a kept list that can be read, each on its own: `left` counts the others,
// and `next` rises past every message id the list shows.
template <class Text>
std::vector<Text> keptWaitingTexts(const QJsonArray& records, std::optional<Text> (*read)(const QJsonObject&),
                                   std::uint64_t& next, int& left)
{
    std::vector<Text> texts;
    for (const QJsonValue& value : records) {
        // A value that is no object reads as an empty record, fails for want of its ids and is
        // counted in `left`. With `next` at 70, texts with the ids 68 and 75 leave it at 76; the
        // order of the list is kept.
        if (const auto text = read(value.toObject())) {
            texts.push_back(*text);
            next = std::max(next, text->mid + 1);
        } else {
            ++left;
        }
    }
    return texts;
}

} // namespace

DemoKeptRelay::DemoKeptRelay(DemoState& state, MessagesRelay& relay, ConferenceService& conferences)
    : state_(state), relay_(relay), conferences_(conferences)
{
}

void DemoKeptRelay::takeKeptRelay()
{
    const QJsonValue kept = state_.section(kRelay);
    if (!kept.isUndefined()) {
        // Each part on its own: the ids go on from where they stopped whatever else cannot be
        // read (a client holds the ids it was given), and each waiting text that can be read
        // still waits.
        const QJsonObject record = kept.toObject();
        // Zero stands for a counter that is missing or unreadable. It raises nothing in
        // raiseNextIds, so the service's own counter then stays, unless a waiting text shows a
        // higher id.
        std::uint64_t next = keptId(record.value(kNextMessageId)).value_or(0);
        const std::uint64_t nextInConferences = keptId(record.value(kNextConferenceMessageId)).value_or(0);
        int left = 0;
        // The waiting texts go into both services before raiseNextIds, since that may call keep(),
        // which rebuilds the section from what the services hold: called earlier, it would drop
        // the kept texts from the record.
        relay_.setWaitingTexts(keptWaitingTexts(record.value(kWaitingTexts).toArray(), &textOf, next, left));
        std::uint64_t nextInConferencesSeen = nextInConferences;
        conferences_.setWaitingTexts(keptWaitingTexts(record.value(kWaitingConferenceTexts).toArray(), &conferenceTextOf,
                                                      nextInConferencesSeen, left));
        raiseNextIds(next, nextInConferencesSeen);
        if (left > 0 || next == 0 || nextInConferences == 0)
            std::fprintf(stderr, "qx-demo-server: part of the relay's record cannot be read (%d waiting texts%s) and is left out\n",
                         left, next == 0 || nextInConferences == 0 ? ", message ids" : "");
    }
    // Installed even when nothing was kept, so that a first run starts its record here. The
    // handlers hold this object, which must exist as long as the services can call them.
    relay_.onChange = [this] { keep(); };
    relay_.reserveMessageId = [this](std::uint64_t id) { return reserveThrough(reserved_, id); };
    conferences_.onMessageIdGiven = [this] { keep(); };
    conferences_.reserveMessageIds = [this](std::uint64_t last) { return reserveThrough(reservedInConferences_, last); };
    conferences_.onWaitingChanged = [this] { keep(); };
}

// `reserved` must be one of the two members, passed by reference, because keep() reads the members
// and not this argument. From 0, a request for id 1 sets it to 1 + 1 + 64 = 66: ids up to 65 then
// pass without a write, and 66 starts the next block, up to 131.
bool DemoKeptRelay::reserveThrough(std::uint64_t& reserved, std::uint64_t last)
{
    if (last < reserved)
        return true;
    // Put back when the write fails, so that the next request does not take the block for reserved
    // but tries to write again.
    const std::uint64_t before = reserved;
    reserved = last + 1 + kReservedIds;
    keep();
    if (state_.keepNow(kRelay))
        return true;
    // A larger reservation written later does no harm; until one is, no id goes out (the record
    // said so on the standard error when it started failing).
    reserved = before;
    return false;
}

void DemoKeptRelay::raiseNextIds(std::uint64_t next, std::uint64_t nextInConferences)
{
    // Worked out before the setters below, which change the very values it compares. The relay
    // tells its last id and the conferences their next one, hence the + 1 on one side only. A
    // lower number is ignored, so the counters never go back and this may be called again with
    // what another source shows.
    const bool raised = next > relay_.lastMessageId() + 1 || nextInConferences > conferences_.nextMessageId();
    if (next > relay_.lastMessageId() + 1)
        relay_.setNextMessageId(next);
    if (nextInConferences > conferences_.nextMessageId())
        conferences_.setNextMessageId(nextInConferences);
    // What the record reserved stays reserved; the ids from here on are not given yet.
    reserved_ = std::max(reserved_, relay_.lastMessageId() + 1);
    // Each mark is at least the next id to give, so that keep() cannot record a counter below it.
    // If the relay's last id is now 65, its mark is 66 at least; at exactly 66, the next id asked
    // for has a new block written first.
    reservedInConferences_ = std::max(reservedInConferences_, conferences_.nextMessageId());
    if (raised)
        keep();
}

// Replaces the whole section, so both services must already hold their restored texts. This only
// hands the record to the state; whether it has been written is known from keepNow, which
// reserveThrough asks.
void DemoKeptRelay::keep()
{
    QJsonArray waiting;
    for (const MessagesRelay::RelayedText& text : relay_.waitingTexts())
        waiting.append(textRecord(text));
    QJsonArray waitingInConferences;
    for (const ConferenceService::WaitingText& text : conferences_.waitingTexts())
        waitingInConferences.append(conferenceTextRecord(text));
    // A run that reserved up to 65 and gave only ids up to 10 leaves 66 here: the next run goes on
    // from 66, and 11 to 65 stay unused.
    state_.setSection(kRelay, QJsonObject{{kNextMessageId, keptIdText(reserved_)},
                                          {kNextConferenceMessageId, keptIdText(reservedInConferences_)},
                                          {kWaitingTexts, waiting},
                                          {kWaitingConferenceTexts, waitingInConferences}});
}

} // namespace peer
