// Row heights of message cells against plain Qt text handling: 10,000 distinct messages of
// about 100 characters, one in ten carrying a web link as an attachment, at width 310, with the
// emoticon caches emptied before every pass; the plain side breaks the same bodies into lines
// with QTextLayout at the same width. Rounds alternate between the two sides so a busy machine
// slows both alike; the ratio (ours / plain) is printed as "ratio X.XX".
#include "bench/chats/BenchChatsRaw.h"

#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextLayout>

#include <cstdio>

namespace {

constexpr int kMessages = 10000;
constexpr qreal kWidth = 310;

std::vector<std::shared_ptr<QXChatsMessage>> makeMessages(QXContextMutable& context)
{
    std::vector<std::shared_ptr<QXChatsMessage>> messages;
    messages.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(context);
        QString body = bench_chats::bodyFor(i);
        while (body.size() < 100)
            body += QStringLiteral(" dzisiaj spotkanie :) wieczorem");
        if (i % 10 == 0) {
            const QString link = QStringLiteral("https://example.pl/%1").arg(i);
            body = body.left(50) + QLatin1Char(' ') + link + QLatin1Char(' ') + body.mid(50);
            message->setAttachments({QVariantMap{{QStringLiteral("content"), link}, {QStringLiteral("id"), 0}}});
        }
        message->setBody(body);
        messages.push_back(message);
    }
    return messages;
}

} // namespace

int main(int argc, char** argv)
{
    bench_chats::prepareProcess();
    QApplication app(argc, argv);
    bench_chats::prepareStores(QStringLiteral("pl.qx.bench.chatcells"));
    benchmark::Initialize(&argc, argv);
    bench_chats::Profile profile;
    const auto messages = makeMessages(*profile.context);
    const auto source = QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource();
    const QFont font = QXChatsBestTableViewCell::messageFont().qFont();

    qreal ours = 0;
    qreal plain = 0;
    const double ratio = bench_chats::alternatingRatio(
        5, [&] { source->clearCaches(); },
        [&] {
            for (const auto& message : messages)
                ours += QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(kWidth, *message, true)
                            .height();
        },
        [] {},
        [&] {
            for (const auto& message : messages) {
                QTextLayout layout(message->body(), font);
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(kWidth);
                    plain += line.height();
                }
                layout.endLayout();
            }
        });
    std::printf("ratio %.2f\n", ratio);
    std::printf("(checks: %.0f %.0f)\n", ours, plain);
    benchmark::Shutdown();
    return 0;
}
