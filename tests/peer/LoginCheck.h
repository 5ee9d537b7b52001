#pragma once

#include "protocol/qxprotocol.pb.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace peer {

// An account the loopback IM server knows.
struct IMAccount {
    std::int32_t number = 0;
    QString alias;
    QString password;
};

// The welcome a session sends: protocol-buffer (156), legacy (1), or none.
enum class IMWelcomeKind { Modern, Legacy, None };

// What the server sent in its welcome, which the login must answer.
struct IMWelcomeSent {
    std::uint32_t seed = 0;
    std::optional<std::uint32_t> magicKey;
    bool overTLS = true;
};

// The answer to a magic key as the protocol documents it:
// rotl32(seed ^ magicKey, 7) * 0x9E3779B1 + 0x7F4A7C15 (modulo 2^32).
std::uint32_t expectedMagicResponse(std::uint32_t seed, std::uint32_t magicKey);

// The user a unified identifier names: kind 0 a decimal number, kind 1 an alias. Nothing for
// a malformed identifier (unknown kind, a length that is not the rest of the bytes, a number
// with a sign, leading zero or other characters).
struct UnifiedId {
    int kind = 0;
    QString text;
};
std::optional<UnifiedId> parseUnifiedId(const std::string& bytes);

// Checks every field of a login the way the server would: the form of each field, the
// fields a client never sets, the identifier against the accounts and the hash against that
// account's password. Returns the account (nothing when the login fails) and lists every
// problem found in `problems`.
std::optional<IMAccount> checkLogin(const CliLogin& login, const IMWelcomeSent& welcome,
                                    const std::vector<IMAccount>& accounts, QStringList& problems);

} // namespace peer
