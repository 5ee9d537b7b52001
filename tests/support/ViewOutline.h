#pragma once

#include <QString>

namespace ui {
class View;
}

namespace qxtest {

// Compares the structure of the tree under `root` (ui::TestDriver::dumpViewTree) with the
// outline `<outlineDir>/<name>.txt` checked into the repository, and fails the current test
// with the first differing line when they differ or the outline is missing. The actual dump
// then replaces the outline, so `git diff` shows the change to review and commit (or revert).
// With QX_UPDATE_OUTLINES=1 every outline is rewritten and nothing fails. The dump and a PNG
// of the tree are always written to `<reviewDir>/<name>.txt` and `.png`.
void expectViewOutlineIn(ui::View* root, const QString& name, const QString& outlineDir, const QString& reviewDir);

#if defined(QX_TEST_SOURCE_DIR) && defined(QX_TEST_BINARY_DIR)
// The same with the folder of the test executable's sources: tests/<folder>/outlines/, and
// outlines/ in its build folder for review.
inline void expectViewOutline(ui::View* root, const QString& name)
{
    expectViewOutlineIn(root, name, QStringLiteral(QX_TEST_SOURCE_DIR "/outlines"),
                        QStringLiteral(QX_TEST_BINARY_DIR "/outlines"));
}
#endif

} // namespace qxtest
