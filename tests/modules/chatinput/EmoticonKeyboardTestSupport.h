/*
 * Base fixture for tests of the emoticon keyboard. SetUp writes the picture strips, puts the
 * shared preference into animated mode and builds the default table; keyboard() then turns a size
 * and a table into a laid-out view in the key window. Pictures arrive later through the event
 * loop, so a test that looks at them has to wait on picturesLoaded() first.
 */
#pragma once

#include "tests/Framework/ViewsTestSupport.h"
#include "tests/modules/emoticons/EmoticonsTestSupport.h"
#include "tests/support/EventLoop.h"

#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsView.h"

#include "accounts/QXPreferences.h"
#include "platform/ui/ImageView.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace chatinputtest {

// The emoticon tests' small table (30 x 20 points at most; offered codes ":)", ":d", ":/",
// "a.b", "c+", ":-((", "(zero)") with its strips, over a themed key window; animated emoticons.
class EmoticonKeyboardTest : public viewstest::ViewsTest {
protected:
    void SetUp() override
    {
        viewstest::ViewsTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Image search paths belong to the whole process, so the strips are written and registered
        // once. The static folder outlives the single test; a per-test folder would leave the path
        // pointing at deleted files.
        static bool stripsWritten = false;
        static QTemporaryDir imageFolder;
        if (!stripsWritten) {
            emoticonstest::writeStrip(imageFolder.filePath(QStringLiteral("test_emot_two.png")), 2);
            emoticonstest::writeStrip(imageFolder.filePath(QStringLiteral("test_emot_three.png")), 3);
            ui::Image::addSearchPath(imageFolder.path());
            stripsWritten = true;
        }
        setEmoticonsType(2);
        table = tableWith(emoticonstest::kTable);
    }
    void TearDown() override
    {
        // The preference is a process-wide singleton: a test that chose another mode would
        // otherwise hand it on to the next one.
        setEmoticonsType(2);
        viewstest::ViewsTest::TearDown();
    }

    static void setEmoticonsType(int type) { QXPreferences::sharedPreferences()->setEmoticonsType(type); }

    std::shared_ptr<QXEmoticonsLabelDataSource> tableWith(const char* json)
    {
        // The counter gives each table its own file: emots1.json is the default from SetUp,
        // emots2.json the next, so a second table does not overwrite the first.
        const QString path = folder.filePath(QStringLiteral("emots%1.json").arg(++tables_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        file.close();
        return std::make_shared<QXEmoticonsLabelDataSource>(path);
    }

    // A keyboard of that size in the window, laid out.
    QXChatsEmoticonsView* keyboard(const QSizeF& size, std::shared_ptr<QXEmoticonsLabelDataSource> over = nullptr)
    {
        auto* view = new QXChatsEmoticonsView(QRectF(QPointF(), size), over ? over : table);
        window()->addSubview(view);
        view->reloadEmoticons();
        return view;
    }

    // Every emoticon's pictures cut and handed over.
    static bool picturesLoaded(const QXChatsEmoticonsView* view)
    {
        return qxtest::runUntil([view] {
            for (const ui::ImageView* emoticon : view->emoticonViews()) {
                if (emoticon->image().isNull())
                    return false;
            }
            return true;
        });
    }

    QTemporaryDir folder;
    std::shared_ptr<QXEmoticonsLabelDataSource> table;

private:
    int tables_ = 0;
};

} // namespace chatinputtest
