/*
 * Turns an emoticon's frame table and its one strip image into a list of equally long animation
 * frames. setAnimationFrames() fixes the key frame count and the expanded table, and
 * framesImages() cuts the strip by them. The strip and the cut images are loaded on first use and
 * cached under mutex_.
 */
#include "modules/emoticons/QXEmoticon.h"

#include <numeric>

QXEmoticon::QXEmoticon(const QString& code, const std::vector<Frame>& frames, const QString& sourceImageName,
                       qint64 previewFrameIndex)
    : stringRepresentation_(code), sourceImageName_(sourceImageName), previewFrameIndex_(previewFrameIndex)
{
    setAnimationFrames(frames);
}

void QXEmoticon::setAnimationFrames(const std::vector<Frame>& frames)
{
    // The strip holds every key frame the table names, shown or not, so its frame width
    // follows all of them.
    quint32 largest = 0;
    for (const Frame& frame : frames)
        largest = std::max(largest, frame.keyFrame);
    // Key frames are numbered from 0; an empty table still counts one, which keeps the divisions
    // by this count valid.
    keyFramesCount_ = largest + 1;

    std::vector<Frame> shown;
    for (const Frame& frame : frames) {
        if (frame.duration > 0)
            shown.push_back(frame);
    }
    // A lone frame needs no common step, and the code below needs at least one frame for front().
    if (shown.size() < 2) {
        animationFrames_ = shown;
        return;
    }
    qint64 divisor = shown.front().duration;
    for (const Frame& frame : shown)
        divisor = std::gcd(divisor, frame.duration);
    animationFrames_.clear();
    for (const Frame& frame : shown) {
        // Each frame is repeated to fill its time, so the total stays the same: key frames 0 for
        // 100 and 2 for 50 have the divisor 50 and become 0, 0, 2.
        for (qint64 i = 0; i < frame.duration / divisor; ++i)
            animationFrames_.push_back(Frame{frame.keyFrame, divisor});
    }
}

quint32 QXEmoticon::framesCount() const
{
    return animationFrames_.empty() ? 1 : quint32(animationFrames_.size());
}

ui::Image QXEmoticon::sourceImage() const
{
    std::lock_guard lock(mutex_);
    if (!sourceImage_)
        sourceImage_ = ui::Image::imageNamed(sourceImageName_);
    return *sourceImage_;
}

QSizeF QXEmoticon::frameSize() const
{
    const QSizeF strip = sourceImage().size();
    return QSizeF(strip.width() / keyFramesCount_, strip.height());
}

std::vector<ui::Image> QXEmoticon::framesImages() const
{
    // Fetched before the lock is taken, because sourceImage() locks the same mutex_ and a
    // non-recursive one would deadlock.
    const ui::Image strip = sourceImage();
    std::lock_guard lock(mutex_);
    if (framesImages_)
        return *framesImages_;
    std::vector<ui::Image> images;
    const qreal scale = strip ? strip.scale() : 1;
    const qreal frameWidth = strip.size().width() / keyFramesCount_;
    // Cut in the strip's own pixels: a strip drawn at another scale than the screen's still
    // gives whole frames.
    const int pixelWidth = int(frameWidth * scale);
    // The whole strip stands in when there is nothing to cut, so the list is never empty and
    // previewImage() can rely on front().
    if (framesCount() == 1 || !strip || pixelWidth < 1) {
        images.push_back(strip);
    } else {
        std::vector<ui::Image> keys;
        for (quint32 i = 0; i < keyFramesCount_; ++i) {
            // Each start is computed from the unrounded width, so rounding does not add up: 100
            // pixels in 3 frames gives a width of 33 and starts at 0, 33 and 66.
            const QRect pixels(int(i * frameWidth * scale), 0, pixelWidth, strip.qImage().height());
            keys.emplace_back(strip.qImage().copy(pixels), scale, ui::Image::Orientation::Up);
        }
        // Repeated frames reuse the cut image; keyFrame stays below keyFramesCount_, which was set
        // from the largest one.
        for (const Frame& frame : animationFrames_)
            images.push_back(keys[frame.keyFrame]);
    }
    framesImages_ = images;
    return images;
}

double QXEmoticon::animationDuration() const
{
    qint64 total = 0;
    for (const Frame& frame : animationFrames_)
        total += frame.duration;
    // Durations are in milliseconds and the result is in seconds: 150 gives 0.15.
    return double(total) / 1000.0;
}

ui::Image QXEmoticon::previewImage() const
{
    const std::vector<ui::Image> images = framesImages();
    // The index counts expanded frames, not key frames: in 0, 0, 2 the index 1 still shows key
    // frame 0. One out of range falls back to the first image.
    if (previewFrameIndex_ >= 0 && previewFrameIndex_ < qint64(images.size()))
        return images[size_t(previewFrameIndex_)];
    return images.front();
}

QString QXEmoticon::description() const
{
    return QStringLiteral("<QXEmoticon: 0x%1> stringRepresentation:%2")
        .arg(quintptr(this), 0, 16)
        .arg(stringRepresentation_);
}
