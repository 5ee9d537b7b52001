#pragma once

// Told of every new position of the raise slider's thumb, as a fraction of the track.
class CCSliderControlDelegate {
public:
    virtual ~CCSliderControlDelegate() = default;
    virtual void valueChanged(float value) = 0;
};
