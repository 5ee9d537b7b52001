#include "platform/ui/ImageDataCheck.h"

#include <QString>

namespace ui {

namespace {

// A walk over a GIF's blocks without decoding any of them: where each frame sits and how
// many there are. A truncated file ends the walk where its data ends, as the decoder stops
// there too.
class GifWalk {
public:
    explicit GifWalk(const QByteArray& bytes) : data_(bytes) {}

    bool atEnd() const { return at_ >= data_.size(); }
    int byte() { return atEnd() ? -1 : quint8(data_.at(at_++)); }
    int word()
    {
        const int low = byte();
        const int high = byte();
        return low < 0 || high < 0 ? -1 : low | high << 8;
    }
    void skip(qsizetype count) { at_ += count; }
    // The data sub-blocks after an extension's label or a frame's code size.
    void skipSubBlocks()
    {
        for (int size = byte(); size > 0; size = byte())
            skip(size);
    }
    // A colour table follows a descriptor whose flags have the high bit set.
    void skipColourTable(int flags)
    {
        if (flags & 0x80)
            skip(3 * (qsizetype(2) << (flags & 0x07)));
    }

private:
    const QByteArray& data_;
    qsizetype at_ = 0;
};

QString gifRefusal(const QByteArray& bytes)
{
    GifWalk walk(bytes);
    walk.skip(6);
    const std::int64_t screenWidth = walk.word();
    const std::int64_t screenHeight = walk.word();
    const int flags = walk.byte();
    if (flags < 0)
        return {};
    walk.skip(2);
    walk.skipColourTable(flags);

    // A screen of no size takes its size from the first frame's extent.
    std::int64_t width = screenWidth;
    std::int64_t height = screenHeight;
    std::int64_t frames = 0;
    while (!walk.atEnd()) {
        const int introducer = walk.byte();
        if (introducer == 0x21) {
            walk.byte();
            walk.skipSubBlocks();
        } else if (introducer == 0x2C) {
            const std::int64_t left = walk.word();
            const std::int64_t top = walk.word();
            const std::int64_t frameWidth = walk.word();
            const std::int64_t frameHeight = walk.word();
            const int frameFlags = walk.byte();
            if (frameFlags < 0)
                break;
            if (frames == 0) {
                if (width <= 0)
                    width = left + frameWidth;
                if (height <= 0)
                    height = top + frameHeight;
                if (width * height > kMaxGifScreenPixels)
                    return QStringLiteral("GIF canvas %1x%2 is larger than %3 pixels")
                        .arg(width).arg(height).arg(kMaxGifScreenPixels);
            }
            ++frames;
            if (frames * width * height > kMaxGifFramePixels)
                return QStringLiteral("GIF of %1x%2 has over %3 frames").arg(width).arg(height).arg(frames - 1);
            walk.skipColourTable(frameFlags);
            walk.byte(); // the code size
            walk.skipSubBlocks();
        } else {
            break; // the trailer, or data no decoder reads on from
        }
    }
    if (frames == 0 && width * height > kMaxGifScreenPixels)
        return QStringLiteral("GIF canvas %1x%2 is larger than %3 pixels").arg(width).arg(height).arg(kMaxGifScreenPixels);
    return {};
}

} // namespace

QString imageDataRefusal(const QByteArray& bytes)
{
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return gifRefusal(bytes);
    return {};
}

} // namespace ui
