#pragma once

#include "platform/ui/Image.h"

#include <QSizeF>
#include <QString>

#include <mutex>
#include <optional>
#include <vector>

// One emoticon code of the table with its picture strip (key frames side by side, key frame 0
// leftmost) and its animation. All codes of one table entry share the strip, the frames and the
// preview index. The strip and the frame images are made on first use under the emoticon's
// lock, because the keyboard reads them on a background queue.
class QXEmoticon {
public:
    struct Frame {
        quint32 keyFrame = 0;
        qint64 duration = 0; // milliseconds
        bool operator==(const Frame&) const = default;
    };

    // initWithStringRepresentation:animationFrames:sourceImageName:previewFrameIndex:
    QXEmoticon(const QString& code, const std::vector<Frame>& frames, const QString& sourceImageName,
               qint64 previewFrameIndex);
    QXEmoticon(const QXEmoticon&) = delete;
    QXEmoticon& operator=(const QXEmoticon&) = delete;

    // The code as the table writes it (not lower-cased).
    QString stringRepresentation() const { return stringRepresentation_; }
    QString sourceImageName() const { return sourceImageName_; }
    ui::Image sourceImage() const;

    // Every frame lasts the greatest common divisor of the durations; a longer frame is
    // repeated. Frames lasting no time at all are left out: they cannot be shown.
    const std::vector<Frame>& animationFrames() const { return animationFrames_; }
    void setAnimationFrames(const std::vector<Frame>& frames);

    qint64 previewFrameIndex() const { return previewFrameIndex_; }
    quint32 keyFramesCount() const { return keyFramesCount_; }
    quint32 framesCount() const;
    QSizeF frameSize() const;
    std::vector<ui::Image> framesImages() const;
    double animationDuration() const;
    // The still picture: framesImages at previewFrameIndex (the first when out of range).
    ui::Image previewImage() const;
    QString description() const;

private:
    QString stringRepresentation_;
    QString sourceImageName_;
    std::vector<Frame> animationFrames_;
    qint64 previewFrameIndex_ = 0;
    quint32 keyFramesCount_ = 1;

    mutable std::mutex mutex_;
    mutable std::optional<ui::Image> sourceImage_;
    mutable std::optional<std::vector<ui::Image>> framesImages_;
};
