#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Pictures come from peers and web services. A decoder allocates and clears the canvas a
// picture's header declares, whatever the size of the data behind it: a GIF of a few dozen
// bytes can declare a logical screen of a gigabyte and have it cleared for each of its frames.
// Such data is refused from its header, before any decoder sees it.
namespace ui {

// The largest canvas a GIF may declare (16 MiB of 32-bit pixels).
inline constexpr std::int64_t kMaxGifScreenPixels = 2048LL * 2048;
// The most canvas pixels all of a GIF's frames may fill together.
inline constexpr std::int64_t kMaxGifFramePixels = 64LL * 1024 * 1024;

// Empty when `bytes` may be handed to a decoder; otherwise why they may not (for the log).
// Only what can be judged from headers cheaply is checked; data a decoder merely fails on
// passes.
QString imageDataRefusal(const QByteArray& bytes);

} // namespace ui
