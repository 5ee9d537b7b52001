#pragma once

namespace ui {

class GestureRecognizer;
class Touch;

// Lets an owner veto a recogniser's start, let two recognisers work at once, or keep a touch
// from a recogniser.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer*) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer*, GestureRecognizer*)
    {
        return false;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer*, Touch*) { return true; }
};

} // namespace ui
