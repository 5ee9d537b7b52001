#pragma once

#include "platform/ui/Range.h"

#include <QString>

namespace ui {

class TextField;

// Asked before a text field starts and stops editing, before each change of its text (the
// range replaced and the replacement), before clearing and on the return key; told of the
// escape key, the desktop's way to give up what is being typed.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField*) { return true; }
    virtual void textFieldDidBeginEditing(TextField*) {}
    virtual bool textFieldShouldEndEditing(TextField*) { return true; }
    virtual void textFieldDidEndEditing(TextField*) {}
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField*, const Range&, const QString&)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField*) { return true; }
    virtual bool textFieldShouldReturn(TextField*) { return true; }
    virtual void textFieldEscapeKeyPressed(TextField*) {}
};

} // namespace ui
