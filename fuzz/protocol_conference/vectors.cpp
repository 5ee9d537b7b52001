// Input: a conference vector. The first byte picks the members' or the properties' vector; the
// rest is read at a cursor that must never leave the bytes, and what was read must survive
// being written and read again.
#include "fuzz/protocol/FuzzNetwork.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void checkCursor(const QXRecordCursor& cursor, qsizetype size)
{
    if (cursor.position() < 0 || cursor.position() > size || cursor.remaining() < 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_protocol::setUpOnce();
    if (size == 0)
        return 0;
    const std::vector<char> bytes(data + 1, data + size);
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    QXRecordCursor cursor(view);
    if (data[0] & 1) {
        const auto users = QXNetwork::parseUserAndPrivilegesVector(cursor);
        checkCursor(cursor, view.size());
        if (!users)
            return 0;
        QByteArray written;
        QXNetwork::writeUserAndPrivilegesVectorToData(*users, written);
        QXRecordCursor again(written);
        const auto reread = QXNetwork::parseUserAndPrivilegesVector(again);
        if (!reread || *reread != *users || again.remaining() != 0)
            __builtin_trap();
    } else {
        const auto properties = QXNetwork::parseKeyValuePrivilegeVector(cursor);
        checkCursor(cursor, view.size());
        if (!properties)
            return 0;
        QByteArray written;
        QXNetwork::writeKeyValuePrivilegeVectorToData(*properties, written);
        QXRecordCursor again(written);
        const auto reread = QXNetwork::parseKeyValuePrivilegeVector(again);
        if (!reread || again.remaining() != 0 || reread->size() > properties->size())
            __builtin_trap();
    }
    return 0;
}
