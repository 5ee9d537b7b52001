/*
 * Hands out 32-bit random numbers from a replaceable source and falls back to Qt's global
 * generator whenever that source is empty.
 */
#include "platform/game/Random.h"

#include <QRandomGenerator>

namespace game {

namespace {

std::function<std::uint32_t()>& source()
{
    static std::function<std::uint32_t()> current;
    return current;
}

} // namespace

std::uint32_t Random::next()
{
    if (const auto& s = source())
        return s();
    return QRandomGenerator::global()->generate();
}

void Random::setSource(std::function<std::uint32_t()> source_)
{
    source() = std::move(source_);
}

} // namespace game
