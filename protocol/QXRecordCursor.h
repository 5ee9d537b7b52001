#pragma once

#include <QByteArrayView>
#include <QtEndian>

#include <cstdint>
#include <optional>

// A read position inside one fixed-layout record (little-endian integers, back to back).
// Reads never go past the end of the body: a read that would fails, leaves the position at
// the end and marks the cursor as overrun, so a parser can read every field and check once.
class QXRecordCursor {
public:
    explicit QXRecordCursor(QByteArrayView body) : body_(body) {}
    // The cursor only views its body: a temporary array would be gone before the first read.
    explicit QXRecordCursor(QByteArray&&) = delete;

    std::uint32_t readU32() { return readLittleEndian<std::uint32_t>(); }
    std::uint64_t readU64() { return readLittleEndian<std::uint64_t>(); }

    // The next `length` bytes; an empty view (and the overrun mark) when fewer remain.
    QByteArrayView readBytes(std::uint64_t length)
    {
        if (length > static_cast<std::uint64_t>(remaining())) {
            fail();
            return {};
        }
        const QByteArrayView bytes = body_.sliced(position_, static_cast<qsizetype>(length));
        position_ += static_cast<qsizetype>(length);
        return bytes;
    }

    qsizetype position() const { return position_; }
    qsizetype remaining() const { return body_.size() - position_; }
    // Some read asked for more than the body held.
    bool overrun() const { return overrun_; }

private:
    template <class T>
    T readLittleEndian()
    {
        if (remaining() < qsizetype(sizeof(T))) {
            fail();
            return 0;
        }
        const T value = qFromLittleEndian<T>(body_.data() + position_);
        position_ += qsizetype(sizeof(T));
        return value;
    }

    void fail()
    {
        position_ = body_.size();
        overrun_ = true;
    }

    QByteArrayView body_;
    qsizetype position_ = 0;
    bool overrun_ = false;
};
