#pragma once

#include <QColor>

#include <cstdint>

namespace game {

// An RGB colour of the engine, 0 to 255 a channel; white leaves a sprite's pixels as they are.
struct Color3B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;

    bool operator==(const Color3B& other) const = default;
    bool isWhite() const { return r == 255 && g == 255 && b == 255; }
    QColor qColor(std::uint8_t alpha = 255) const { return QColor(r, g, b, alpha); }
};

// A colour with its opacity (colour layers).
struct Color4B {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    bool operator==(const Color4B& other) const = default;
};

inline constexpr Color3B kWhite{255, 255, 255};
inline constexpr Color3B kBlack{0, 0, 0};

} // namespace game
