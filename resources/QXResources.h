#pragma once

// Registers the application's bundled resources (":/themes/…", ":/images/…"). Safe to call
// any number of times, from any thread; components call it before reading a resource.
void qxInitResources();
