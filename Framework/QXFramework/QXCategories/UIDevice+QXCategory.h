#pragma once

// What the kit asks of the device beyond the platform's Device.

// YES when the main screen draws at scale 2. Read from the screen on each call: tests (and a
// desktop window moved between monitors) change the scale while the process runs.
bool isRetina();
