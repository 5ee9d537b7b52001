#pragma once

// The toolbox's network icons come from the shared image controller: a cached picture at
// once, else the picture handed over when its download has finished (a failed one keeps the
// toolbox's default icon).
class QXToolboxIconSource {
public:
    static void install();
};
