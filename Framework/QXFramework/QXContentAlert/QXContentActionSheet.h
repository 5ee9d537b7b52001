#pragma once

#include "platform/ui/ActionSheet.h"

#include <any>

// An action sheet that carries one object for the handler of its buttons; the object lives as
// long as the sheet.
class QXContentActionSheet : public ui::ActionSheet {
public:
    using ui::ActionSheet::ActionSheet;

    const std::any& content() const { return content_; }
    void setContent(std::any content) { content_ = std::move(content); }

private:
    std::any content_;
};
