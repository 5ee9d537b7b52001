#pragma once

#include "platform/ui/Range.h"

#include <QString>

namespace ui {

class TextView;

// Asked before a text view starts and stops editing and before each change of its text; told
// of changes of the text and the selection.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView*) { return true; }
    virtual bool textViewShouldEndEditing(TextView*) { return true; }
    virtual void textViewDidBeginEditing(TextView*) {}
    virtual void textViewDidEndEditing(TextView*) {}
    virtual bool textViewShouldChangeTextInRangeReplacementText(TextView*, const Range&, const QString&) { return true; }
    virtual void textViewDidChange(TextView*) {}
    virtual void textViewDidChangeSelection(TextView*) {}
};

} // namespace ui
