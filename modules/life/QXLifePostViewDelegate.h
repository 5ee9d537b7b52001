#pragma once

class QXLifePostView;

// Taps on a post view's preview and comments button; both optional.
class QXLifePostViewDelegate {
public:
    virtual ~QXLifePostViewDelegate() = default;
    virtual void previewPressedInPostView(QXLifePostView*) {}
    virtual void commentsButtonPressedInPostView(QXLifePostView*) {}
};
