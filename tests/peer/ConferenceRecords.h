#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// Fixed-layout conference records as the server writes and reads them, written apart from the
// client's code so that the two check each other: little-endian integers back to back, texts
// as a u32 byte count and UTF-8, and the two vectors (members with privileges; properties with
// value and privileges).
namespace peer::records {

struct Property {
    QString key;
    QString value;
    std::uint32_t privileges = 0;
    bool operator==(const Property&) const = default;
};

using Members = std::map<std::uint32_t, std::uint32_t>; // user -> privileges

class Writer {
public:
    Writer& u32(std::uint32_t v) { return put(v); }
    Writer& u64(std::uint64_t v) { return put(v); }
    Writer& text(const QString& t)
    {
        const QByteArray utf8 = t.toUtf8();
        u32(static_cast<std::uint32_t>(utf8.size()));
        bytes_ += utf8;
        return *this;
    }
    Writer& members(const Members& m)
    {
        u32(static_cast<std::uint32_t>(m.size()));
        for (const auto& [user, privileges] : m)
            u32(user).u32(privileges);
        return *this;
    }
    Writer& properties(const std::vector<Property>& p)
    {
        u32(static_cast<std::uint32_t>(p.size()));
        for (const Property& property : p)
            text(property.key).text(property.value).u32(property.privileges);
        return *this;
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    template <class T>
    Writer& put(T v)
    {
        char le[sizeof(T)];
        qToLittleEndian(v, le);
        bytes_.append(le, qsizetype(sizeof(T)));
        return *this;
    }
    QByteArray bytes_;
};

// Reads a record front to back; any read past the end leaves it failed.
class Reader {
public:
    explicit Reader(const QByteArray& body) : body_(body) {}

    std::uint32_t u32() { return get<std::uint32_t>(); }
    std::uint64_t u64() { return get<std::uint64_t>(); }
    QString text()
    {
        const std::uint32_t length = u32();
        if (!ok_ || length > std::uint64_t(body_.size() - at_))
            return fail(), QString();
        const QString t = QString::fromUtf8(body_.mid(at_, length));
        at_ += length;
        return t;
    }
    Members members()
    {
        Members m;
        const std::uint32_t count = u32();
        for (std::uint32_t i = 0; ok_ && i < count; ++i) {
            const std::uint32_t user = u32();
            m[user] = u32();
        }
        return m;
    }
    std::vector<Property> properties()
    {
        std::vector<Property> p;
        const std::uint32_t count = u32();
        for (std::uint32_t i = 0; ok_ && i < count; ++i) {
            Property property;
            property.key = text();
            property.value = text();
            property.privileges = u32();
            p.push_back(property);
        }
        return p;
    }
    // Every read stayed inside the body.
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == body_.size(); }

private:
    template <class T>
    T get()
    {
        if (!ok_ || body_.size() - at_ < qsizetype(sizeof(T)))
            return fail(), T(0);
        const T v = qFromLittleEndian<T>(body_.constData() + at_);
        at_ += qsizetype(sizeof(T));
        return v;
    }
    void fail() { ok_ = false; }

    const QByteArray& body_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

// A user's unified identifier: kind 0, the length, the number in decimal.
inline std::string unifiedIdOfNumber(std::int32_t number)
{
    const std::string digits = std::to_string(number);
    return std::string{'\0', static_cast<char>(digits.size())} + digits;
}

} // namespace peer::records
