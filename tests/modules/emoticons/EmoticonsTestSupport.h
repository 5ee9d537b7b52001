#pragma once

#include "accounts/QXPreferences.h"
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"
#include "modules/emoticons/QXRefactoredText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace emoticonstest {

// A small table: strips drawn here (solid colours, 20-point key frames), codes with pattern
// characters, an alias entry and an entry whose code is a number.
inline const char* kTable = R"json({"Emots": {"Emot": [
  {"Code": ":)", "Animation": "test_emot_two.png", "Frames": [[0, 100], [1, 300]], "Preview": 1},
  {"Code": ":D", "Animation": "test_emot_three.png", "Frames": [[0, 50], [1, 50], [2, 50]], "Preview": 0},
  {"Code": ":/", "Animation": "test_emot_two.png", "Frames": [], "Preview": 0},
  {"Code": "a.b", "Animation": "test_emot_two.png", "Frames": [], "Preview": 0},
  {"Code": "c+", "Animation": "test_emot_two.png", "Frames": [], "Preview": 0},
  {"Code": ":-((", "Animation": "test_emot_two.png", "Frames": [], "Preview": 0},
  {"Code": "(zero)", "Animation": "test_emot_two.png", "Frames": [[0, 0], [1, 100]], "Preview": 0},
  {"Code": [":-)", "(:"], "Animation": "test_emot_two.png", "Frames": [[0, 100], [1, 300]]},
  {"Code": 5, "Animation": "test_emot_two.png", "Frames": [], "Preview": 0}
], "emotMaxWidth": 30, "emotMaxHeight": 20}})json";

// Key frame colours of the strips, left to right.
inline const QColor kKeyColors[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 160, 0)};

inline void writeStrip(const QString& path, int keyFrames)
{
    QImage strip(20 * keyFrames, 20, QImage::Format_ARGB32);
    QPainter painter(&strip);
    for (int i = 0; i < keyFrames; ++i)
        painter.fillRect(QRect(20 * i, 0, 20, 20), kKeyColors[i]);
    painter.end();
    strip.save(path, "PNG");
}

// Preferences start at animated emoticons; the table and strips live in a folder of the test.
class EmoticonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        static bool stripsWritten = false;
        static QTemporaryDir imageFolder;
        if (!stripsWritten) {
            writeStrip(imageFolder.filePath(QStringLiteral("test_emot_two.png")), 2);
            writeStrip(imageFolder.filePath(QStringLiteral("test_emot_three.png")), 3);
            ui::Image::addSearchPath(imageFolder.path());
            stripsWritten = true;
        }
        setEmoticonsType(2);
        QFile file(tablePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTable);
        file.close();
        dataSource = std::make_shared<QXEmoticonsLabelDataSource>(tablePath());
    }
    void TearDown() override { setEmoticonsType(2); }

    static void setEmoticonsType(int type) { QXPreferences::sharedPreferences()->setEmoticonsType(type); }
    QString tablePath() const { return folder.filePath(QStringLiteral("emots.json")); }

    QTemporaryDir folder;
    std::shared_ptr<QXEmoticonsLabelDataSource> dataSource;
};

// A refactored text written out: pieces as they are, emoticons as "[code]", line breaks "\n".
inline QStringList outline(const QXRefactoredText& text)
{
    QStringList out;
    for (const QXRefactoredTextElement& element : text) {
        if (element.isEmoticon())
            out << QLatin1Char('[') + element.emoticon->stringRepresentation() + QLatin1Char(']');
        else
            out << element.text;
    }
    return out;
}

} // namespace emoticonstest
