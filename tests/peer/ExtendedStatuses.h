#pragma once

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <map>
#include <vector>

namespace peer {

class IMServer;
class IMSession;

// The extended statuses the loopback IM server holds for users ("avatar", "Gift", …). After
// each login the session gets one dump of every user's entries (packet 68) and then the dump's
// end (an empty 68 with flag 2); `announce` sends one user's entries to every session on demand.
class ExtendedStatuses {
public:
    static constexpr std::uint32_t kPacket = 68;
    static constexpr std::uint32_t kDumpEndFlag = 0x2;

    struct Entry {
        QByteArray name;
        QByteArray data;
        std::uint32_t version = 1;
    };

    explicit ExtendedStatuses(IMServer& server);
    ExtendedStatuses(const ExtendedStatuses&) = delete;
    ExtendedStatuses& operator=(const ExtendedStatuses&) = delete;

    // Replaces the user's entry of the same name.
    void setEntry(std::uint32_t number, Entry entry);
    // "avatar": the version and the timestamp as decimal seconds since 1970.
    void setAvatar(std::uint32_t number, std::uint32_t version, const QDateTime& timestamp);
    void setGift(std::uint32_t number, const QByteArray& xml);
    // "pubdir": the user's public-directory data changed at `timestamp` (decimal text).
    void setPublicDirectory(std::uint32_t number, const QByteArray& timestamp);
    void clear() { entries_.clear(); }

    // The user's entries to every logged-in session now, without a dump end.
    void announce(std::uint32_t number);
    // The whole dump to one session, then its end.
    void sendDump(IMSession& session);

    // A packet 68 body: flags, then per user its number and entries.
    static QByteArray body(std::uint32_t flags, const std::map<std::uint32_t, std::vector<Entry>>& users);

private:
    IMServer& server_;
    std::map<std::uint32_t, std::vector<Entry>> entries_;
};

} // namespace peer
