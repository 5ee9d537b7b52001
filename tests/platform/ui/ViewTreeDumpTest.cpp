// The structural dump of a view tree and the outline check screen tests build on it.
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "resources/QXResources.h"
#include "tests/support/ViewOutline.h"

#include <gtest/gtest-spi.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using ui::TestDriver;
using ui::View;

// Leaves className() alone, so the dump prints the class's own name, without a namespace.
class Probe : public View {
public:
    using View::View;
};

// Overrides className(), and the dump prints that name in place of the class's.
class NamedProbe : public View {
public:
    using View::View;
    QString className() const override { return QStringLiteral("QXProbeView"); }
};

class ViewTreeDumpTest : public uitest::UiTest {
protected:
    // A small screen with every kind of content the dump prints.
    View* buildSample()
    {
        qxInitResources();
        auto* root = new View(QRectF(0, 0, 320, 416));
        window()->addSubview(root);

        // The values exercise the formatting: 10.004 is rounded to two decimals and printed as 10,
        // and the quotes and the line break in the text are escaped so that the view still takes
        // one line.
        auto* title = new ui::Label(QRectF(10.004, 0, 300, 44));
        title->setText(QString::fromUtf8("Łódź \"centrum\"\nlinia 2"));
        root->addSubview(title);

        auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        // The tiny negative x must be printed as 0, not -0, while 100.5 keeps its one decimal.
        button->setFrame(QRectF(-0.001, 50, 100.5, 30));
        button->setTitleForState(QStringLiteral("Zapisz"), ui::ControlStateFlag::Normal);
        root->addSubview(button);

        auto* star = new ui::ImageView(QRectF(0, 90, 20, 20));
        star->setImage(ui::Image::imageNamed(QStringLiteral("FavoriteStar")));
        root->addSubview(star);
        auto* plain = new ui::ImageView(QRectF(20, 90, 20, 20));
        // Made from a bitmap, not by name, so the dump has no image name to give and prints an
        // empty one.
        plain->setImage(ui::Image(QImage(4, 4, QImage::Format_ARGB32)));
        root->addSubview(plain);

        auto* password = new ui::TextField(QRectF(0, 120, 200, 31));
        // The dump must show (secure) in place of this field's text but still print its
        // placeholder.
        password->setSecureTextEntry(true);
        password->setText(QStringLiteral("tajne-haslo"));
        password->setPlaceholder(QString::fromUtf8("Hasło"));
        root->addSubview(password);

        // Hidden views are dumped too, along with their subviews, each with its own hidden flag.
        // It is added last so that a test can check how the dump ends.
        auto* hidden = new Probe(QRectF(0, 160, 50, 50));
        hidden->setHidden(true);
        hidden->setAlpha(0.333);
        root->addSubview(hidden);
        hidden->addSubview(new NamedProbe(QRectF(1, 2, 3, 4)));
        return root;
    }
};

TEST_F(ViewTreeDumpTest, OneLinePerViewWithContentIndentedByDepth)
{
    const QString dump = TestDriver::dumpViewTree(buildSample());
    // The dump ends with a line break; skipping empty parts drops the empty piece after it.
    const QStringList lines = dump.split(u'\n', Qt::SkipEmptyParts);
    const QString expectedStart[] = {
        QStringLiteral("View frame=(0, 0, 320, 416) hidden=false alpha=1"),
        QString::fromUtf8("  Label frame=(10, 0, 300, 44) hidden=false alpha=1 text=\"Łódź \\\"centrum\\\"\\nlinia 2\""),
        QStringLiteral("  Button frame=(0, 50, 100.5, 30) hidden=false alpha=1 title=\"Zapisz\""),
    };
    ASSERT_GE(lines.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines.at(i), expectedStart[i]);
    // The button's own parts follow it one level deeper.
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("    "))) << dump.toStdString();
    // The line breaks at both ends of the pattern pin the whole line, including an indent of
    // exactly two spaces for a direct subview of the root.
    EXPECT_TRUE(dump.contains(QStringLiteral("\n  ImageView frame=(0, 90, 20, 20) hidden=false alpha=1 image=\"FavoriteStar\"\n")))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\n  ImageView frame=(20, 90, 20, 20) hidden=false alpha=1 image=\"\"\n")))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QString::fromUtf8(
        "\n  TextField frame=(0, 120, 200, 31) hidden=false alpha=1 text=(secure) placeholder=\"Hasło\"\n")))
        << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("tajne"))) << "a secure entry's text leaked into the dump";
    EXPECT_TRUE(dump.endsWith(QStringLiteral("\n  Probe frame=(0, 160, 50, 50) hidden=true alpha=0.33\n"
                                             "    QXProbeView frame=(1, 2, 3, 4) hidden=false alpha=1\n")))
        << dump.toStdString();
    EXPECT_EQ(TestDriver::dumpViewTree(nullptr), QString());
}

TEST_F(ViewTreeDumpTest, CheckedInOutlineMatches)
{
    // Compares the sample's dump with the stored outline of that name. The picture and the text
    // are written to the build directory even when the outline matches.
    qxtest::expectViewOutline(buildSample(), QStringLiteral("view_tree_sample"));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(QX_TEST_BINARY_DIR "/outlines/view_tree_sample.png")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(QX_TEST_BINARY_DIR "/outlines/view_tree_sample.txt")));
}

TEST_F(ViewTreeDumpTest, MismatchOrMissingOutlineFailsAndLeavesTheActualOne)
{
    // Temporary directories keep this test's deliberate mismatches away from the checked-in
    // outlines.
    QTemporaryDir outlines;
    QTemporaryDir review;
    View* root = buildSample();
    const QString actual = TestDriver::dumpViewTree(root);
    const QString path = outlines.filePath(QStringLiteral("screen.txt"));
    // Reads the file anew on each call, as the checks rewrite it; a file that cannot be opened
    // gives an empty string.
    const auto readOutline = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const auto check = [&] { qxtest::expectViewOutlineIn(root, QStringLiteral("screen"), outlines.path(), review.path()); };

    // The macro passes if the call raises exactly one non-fatal failure containing this text, so
    // the helper must report a problem as a single failure.
    EXPECT_NONFATAL_FAILURE(check(), "no outline");
    // The failed check has still written the actual outline, which is why the next check passes.
    EXPECT_EQ(readOutline(), actual);
    EXPECT_TRUE(QFileInfo::exists(review.filePath(QStringLiteral("screen.png"))));

    check(); // the written outline now matches

    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The title is replaced in a copy, as replace() edits in place and actual is needed again
    // below. One line then differs, and the failure has to quote the stored version of it.
    stale.write(QString(actual).replace(QStringLiteral("Zapisz"), QStringLiteral("Zachowaj")).toUtf8());
    // Closing flushes the text to disk before the check reads the file.
    stale.close();
    EXPECT_NONFATAL_FAILURE(check(), "expected:   Button frame=(0, 50, 100.5, 30) hidden=false alpha=1 title=\"Zachowaj\"");
    // A mismatch also overwrites the stored outline with the actual one.
    EXPECT_EQ(readOutline(), actual);

    // With the outline missing, the same check failed at the start; this variable turns that into
    // a pass. It holds for the whole process, so it is unset right after the check to keep later
    // outline checks strict.
    qputenv("QX_UPDATE_OUTLINES", "1");
    QFile::remove(path);
    check(); // updating passes and writes
    qunsetenv("QX_UPDATE_OUTLINES");
    EXPECT_EQ(readOutline(), actual);
}

} // namespace
