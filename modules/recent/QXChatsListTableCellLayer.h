#pragma once

#include <QString>

#include <functional>
#include <memory>

// The animatable content width of a chat list row. Our view layers are scene items without
// custom animatable keys, so the row's main view keeps this beside its layer: an animation of
// "contentViewWidth" runs on ui::Animator::runCustom and asks for a redraw at each step, and its
// presentation copy holds the width the drawing shows while it runs.
class QXChatsListTableCellLayer {
public:
    static inline const QString kContentViewWidthKey = QStringLiteral("contentViewWidth");

    explicit QXChatsListTableCellLayer(std::function<void()> setNeedsDisplay = {});
    // A presentation copy: it takes the other's width only.
    QXChatsListTableCellLayer(const QXChatsListTableCellLayer& other);
    ~QXChatsListTableCellLayer();
    QXChatsListTableCellLayer& operator=(const QXChatsListTableCellLayer&) = delete;

    // YES for "contentViewWidth", so the row redraws at each step of its animation.
    static bool needsDisplayForKey(const QString& key);

    double contentViewWidth() const { return contentViewWidth_; }
    void setContentViewWidth(double width) { contentViewWidth_ = width; }

    // The presentation copy while an animation runs; null otherwise.
    QXChatsListTableCellLayer* qxPresentationLayer() const { return presentation_.get(); }
    // What the drawing reads: the presentation's width while animating, else the model's.
    double displayedContentViewWidth() const { return presentation_ ? presentation_->contentViewWidth_ : contentViewWidth_; }

    // A basic animation of "contentViewWidth" from `from` to `to` with ease-out timing under
    // `key`; one already under that key is removed first.
    void addContentViewWidthAnimation(const QString& key, double from, double to, double duration);
    // Ends the animation under the key at once (the model width shows).
    void removeAnimationForKey(const QString& key);
    bool hasAnimationForKey(const QString& key) const { return animationId_ != 0 && animationKey_ == key; }

private:
    void redraw() const
    {
        if (setNeedsDisplay_)
            setNeedsDisplay_();
    }

    double contentViewWidth_ = 0;
    std::function<void()> setNeedsDisplay_;
    std::unique_ptr<QXChatsListTableCellLayer> presentation_;
    quint64 animationId_ = 0;
    QString animationKey_;
    // Lets a finishing step know whether the layer is still there.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
