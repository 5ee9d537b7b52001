// Input: a body of the game sessions service. A session is only taken with a host, a room, a
// token and a port from 1 to 65535.
#include "games/core/GameManager.h"
#include "games/core/GameSessionAnswer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const GameSessionAnswer answer = GameSessionAnswer::fromData(bytes);
    if (answer.kind == GameSessionAnswer::Kind::Session) {
        const int port = GameManager::leadingIntValue(answer.port);
        if (answer.host.isEmpty() || answer.roomName.isEmpty() || answer.token.isEmpty() || port < 1 || port > 65535)
            __builtin_trap();
    } else if (!answer.host.isEmpty() || !answer.token.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
