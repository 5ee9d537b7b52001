#pragma once

#include <cstdint>
#include <functional>

namespace game {

// Unsigned 32-bit random numbers for the games' animations; tests put in their own source.
class Random {
public:
    static std::uint32_t next();
    // An empty source puts the system's generator back.
    static void setSource(std::function<std::uint32_t()> source);
};

} // namespace game
