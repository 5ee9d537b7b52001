#pragma once

// The gradient look of a badged button: for each of its two states four gradients, each a list
// of colour stops. Styles are plain records in static storage, never freed.

struct QXBadgedButtonGradient {
    const float* components; // red, green, blue, alpha for each stop, in 0..1
    const float* locations;  // one per stop, in 0..1
    unsigned count;          // number of stops
};

struct QXBadgedButtonStateStyle {
    QXBadgedButtonGradient background;
    QXBadgedButtonGradient frame;
    QXBadgedButtonGradient bottomShine;
    QXBadgedButtonGradient topShadow;
};

struct QXBadgedButtonStyle {
    QXBadgedButtonStateStyle normal;
    QXBadgedButtonStateStyle pressed;
};

// The blue bar-button look of the action bars.
extern const QXBadgedButtonStyle QXBadgedButtonDefaultStyle;
