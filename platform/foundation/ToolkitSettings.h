#pragma once

namespace fnd {

// The toolkit keeps what its own dialogs remember (the file dialog's last folder, its sidebar,
// its columns) in one settings file that every program of the user built on it reads and writes
// (~/.config/QtProject.conf). The client keeps its own under the data root instead
// (<root>/Library/Preferences), leaving the process's home and environment the user's: the
// libraries read fonts, input methods and cursor themes there, and the user picks files there.
// Once, at start, with the data root this process's own.
void keepToolkitSettingsInDataRoot();

} // namespace fnd
