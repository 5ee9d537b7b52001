#pragma once

#include "platform/ui/AlertView.h"

#include <any>

// An alert that carries one object for the handler of its buttons (the contact a question is
// about, say); the object lives as long as the alert.
class QXContentAlertView : public ui::AlertView {
public:
    using ui::AlertView::AlertView;

    const std::any& content() const { return content_; }
    void setContent(std::any content) { content_ = std::move(content); }

private:
    std::any content_;
};
