// Chat texts with emoticons against plain Qt text handling, on 10,000 distinct texts of about
// 100 characters where one word in twenty is an emoticon code, at width 310, with the emoticon
// caches emptied before every pass:
//   1. refactoring against splitting each text at whitespace and measuring every word;
//   2. line heights of the refactored texts against breaking the texts with QTextLayout;
//   3. drawing 1,000 labels into a bitmap against QPainter::drawText of the same texts wrapped
//      in the same rectangles;
//   4. one word of 64 KiB against 64 KiB of ordinary words: refactoring and line heights, as a
//      chat row and its label ask for them (goal: at most 3.0);
//   5. a text of 200 lines of address-like runs and punctuation ("www.onet.pl!!!…", a host's
//      name and "/" before "?!?!…", brackets left open) against the same text with letters in
//      place of the marks: refactoring and line heights (goal: at most 2.0).
// Each ratio (ours / plain) is the median of rounds that time both sides in turn, so a busy
// machine slows both alike, and is printed as "ratio X.XX" in this order (the last as "links in
// hostile lines ratio X.XX").
#include "accounts/QXPreferences.h"
#include "bench/PairedRatio.h"
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"
#include "modules/emoticons/QXNewEmoticonLabel.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextLayout>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int kTexts = 10000;
constexpr int kLabels = 1000;
constexpr qreal kWidth = 310;

const char* const kWords[] = {"dzisiaj", "jutro", "spotkanie", "kawa", "wieczorem", "pociąg", "spóźniony",
                              "dzięki", "świetnie", "napisz", "kiedy", "będziesz", "w", "domu", "na",
                              "pewno", "zdjęcia", "wakacje", "koncert", "bilety", "zadzwonię", "później",
                              "oczywiście", "dobranoc", "praca", "projekt", "gotowy", "zobacz", "to", "ok"};

std::vector<QString> makeTexts(const QStringList& codes)
{
    std::mt19937 random(7);
    std::vector<QString> texts;
    texts.reserve(kTexts);
    int wordIndex = 0;
    for (int i = 0; i < kTexts; ++i) {
        QString text = QString::number(i);
        while (text.size() < 100) {
            text += QLatin1Char(' ');
            if (++wordIndex % 20 == 0)
                text += codes[int(random() % codes.size())];
            else
                text += QString::fromUtf8(kWords[random() % std::size(kWords)]);
        }
        texts.push_back(text);
    }
    return texts;
}

// Ours over plain, the median of the rounds' ratios; `prepare` runs before each timed run of
// either side, untimed.
double alternatingRatio(int rounds, const std::function<void()>& prepare, const std::function<void()>& ours,
                        const std::function<void()>& plain)
{
    return bench::medianRatio(
        rounds,
        [&] {
            prepare();
            return bench::secondsOf(ours);
        },
        [&] {
            prepare();
            return bench::secondsOf(plain);
        });
}

std::shared_ptr<QXEmoticonsLabelDataSource> source()
{
    return QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource();
}

void BM_RefactorTexts(benchmark::State& state)
{
    const auto texts = makeTexts(source()->sortedEmoticons());
    for (auto _ : state) {
        source()->clearCaches();
        for (const QString& text : texts)
            benchmark::DoNotOptimize(source()->refactoredTextForWidth(text, kWidth));
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_RefactorTexts)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dataRoot;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QX_DATA_ROOT", dataRoot.path().toUtf8());
    QApplication app(argc, argv);
    fnd::ScopedManualClock clock; // emoticon animations wait on it, not on timers
    QXPreferences::sharedPreferences()->setEmoticonsType(2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const auto dataSource = source();
    const auto texts = makeTexts(dataSource->sortedEmoticons());
    const ui::Font font = QXEmoticonsLabelDataSource::refactoringFont();
    const QFont qfont = font.qFont();
    const QFontMetricsF metrics(qfont);
    const auto clear = [&] { dataSource->clearCaches(); };

    // 1. Refactoring.
    qreal plainSum = 0;
    const double refactorRatio = alternatingRatio(
        5, clear,
        [&] {
            for (const QString& text : texts)
                benchmark::DoNotOptimize(dataSource->refactoredTextForWidth(text, kWidth));
        },
        [&] {
            for (const QString& text : texts) {
                for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    plainSum += metrics.horizontalAdvance(word);
            }
        });

    // 2. Line heights.
    std::vector<std::shared_ptr<const QXRefactoredText>> refactored;
    for (const QString& text : texts)
        refactored.push_back(dataSource->refactoredTextForWidth(text, kWidth));
    qreal oursHeight = 0;
    qreal plainHeight = 0;
    const double heightsRatio = alternatingRatio(
        5, clear,
        [&] {
            for (const auto& text : refactored) {
                for (const qreal height : dataSource->lineHeightsForRefactoredTextFontWidth(*text, font, kWidth))
                    oursHeight += height;
            }
        },
        [&] {
            for (const QString& text : texts) {
                QTextLayout layout(text, qfont);
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(kWidth);
                    plainHeight += line.height();
                }
                layout.endLayout();
            }
        });

    // 3. Drawing labels.
    QImage canvas(320, 200, QImage::Format_ARGB32_Premultiplied);
    QXNewEmoticonLabel label(QRectF(0, 0, kWidth, 200));
    label.setDataSource(dataSource);
    std::vector<qreal> labelHeights;
    for (int i = 0; i < kLabels; ++i) {
        qreal height = 0;
        for (const qreal line : dataSource->lineHeightsForRefactoredTextFontWidth(*refactored[size_t(i)], font, kWidth))
            height += std::ceil(line);
        labelHeights.push_back(height);
    }
    const double drawRatio = alternatingRatio(
        5, clear,
        [&] {
            QPainter painter(&canvas);
            for (int i = 0; i < kLabels; ++i) {
                label.setFrame(QRectF(0, 0, kWidth, labelHeights[size_t(i)]));
                label.setPlainTextAndRefactoredText(texts[size_t(i)], refactored[size_t(i)]);
                label.layer()->renderInContext(painter);
            }
        },
        [&] {
            QPainter painter(&canvas);
            painter.setFont(qfont);
            for (int i = 0; i < kLabels; ++i)
                painter.drawText(QRectF(0, 0, kWidth, labelHeights[size_t(i)]), Qt::TextWordWrap, texts[size_t(i)]);
        });

    // 4. A long word.
    const int longLength = 64 * 1024;
    QString longWord;
    longWord.reserve(longLength);
    for (int i = 0; longWord.size() < longLength; ++i)
        longWord += QLatin1Char(char('a' + i % 26));
    QString ordinaryWords;
    ordinaryWords.reserve(longLength + 16);
    for (size_t i = 0; ordinaryWords.size() < longLength; ++i) {
        ordinaryWords += QString::fromUtf8(kWords[i % std::size(kWords)]);
        ordinaryWords += QLatin1Char(' ');
    }
    ordinaryWords.truncate(longLength);
    qreal longHeight = 0;
    const auto layOut = [&](const QString& text) {
        const auto cut = dataSource->refactoredTextForWidth(text, kWidth);
        for (const qreal height : dataSource->lineHeightsForRefactoredTextFontWidth(*cut, font, kWidth))
            longHeight += height;
    };
    const double longWordRatio =
        alternatingRatio(5, clear, [&] { layOut(longWord); }, [&] { layOut(ordinaryWords); });

    // 5. Links in hostile lines.
    QString hostile;
    for (int i = 0; i < 200; ++i) {
        hostile += QStringLiteral("www.onet.pl") + QString(30, QLatin1Char('!'));
        hostile += QStringLiteral(" a.b.c.d.e.f.g.pl/") + QStringLiteral("?!").repeated(15);
        hostile += QStringLiteral(" http://x%1.pl/(a(b)c)").arg(i) + QStringLiteral(".,").repeated(10);
        hostile += QStringLiteral(" x.pl/") + QString(20, QLatin1Char('('));
        hostile += QStringLiteral(" www%1.x.pl:3000/").arg(i % 1000) + QStringLiteral("-!").repeated(10);
        hostile += QLatin1Char('\n');
    }
    QString lettered = hostile;
    for (qsizetype i = 0; i < lettered.size(); ++i) {
        if (!lettered[i].isLetterOrNumber() && !lettered[i].isSpace())
            lettered[i] = QLatin1Char(char('a' + i % 26));
    }
    const double linksRatio = alternatingRatio(5, clear, [&] { layOut(hostile); }, [&] { layOut(lettered); });

    std::printf("ratio %.2f\n", refactorRatio);
    std::printf("ratio %.2f\n", heightsRatio);
    std::printf("ratio %.2f\n", drawRatio);
    std::printf("ratio %.2f (a 64 KiB word against 64 KiB of words; goal <= 3.0)\n", longWordRatio);
    std::printf("links in hostile lines ratio %.2f\n", linksRatio);
    std::printf("(checks: %.0f %.0f %.0f %.0f)\n", plainSum, oursHeight, plainHeight, longHeight);
    benchmark::Shutdown();
    return 0;
}
