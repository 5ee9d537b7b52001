/*
 * Checks that the reader rebuilds the same frames however the stream is cut up, and that it halts
 * at an oversized body or when the sink tells it to. A fixed list of frames is encoded into one
 * byte stream, fed to a reader and compared with what the recording sink collected. The results of
 * feed() and wanted() are checked as well, since a read loop depends on both.
 */
#include "protocol/QXFrame.h"
#include "protocol/QXFrameReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace frame_test {

struct Sink : QXFrameSink {
    std::vector<std::pair<std::uint32_t, QByteArray>> frames;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rejected;
    // No frame in these tests has this type, so by default the sink lets the reader go on.
    std::uint32_t stopAfterType = 0xFFFFFFFF;

    bool frameReaderDidReadFrame(std::uint32_t type, QByteArrayView body) override
    {
        frames.emplace_back(type, body.toByteArray());
        return type != stopAfterType;
    }
    void frameReaderDidRejectFrame(std::uint32_t type, std::uint32_t length) override
    {
        rejected.emplace_back(type, length);
    }
};

// Type first, then length, each four bytes little-endian: header(126, 300) gives 7e 00 00 00 2c 01
// 00 00.
QByteArray header(std::uint32_t type, std::uint32_t length)
{
    QByteArray h(8, '\0');
    qToLittleEndian(type, h.data());
    qToLittleEndian(length, h.data() + 4);
    return h;
}

const std::vector<std::pair<std::uint32_t, QByteArray>> kFrames = {
    {156, QByteArray("\x08\x01", 2)}, {55, {}}, {126, QByteArray(300, 'x')}, {8, {}}, {135, "ack"},
};

QByteArray stream()
{
    QByteArray s;
    for (const auto& [type, body] : kFrames)
        s += QXFrame::dataWithTypeBody(type, body);
    return s;
}

TEST(QXFrameReader, FramesCoalescedInOneChunk)
{
    QXFrameReader reader;
    Sink sink;
    EXPECT_EQ(reader.feed(stream(), sink), stream().size());
    EXPECT_EQ(sink.frames, kFrames);
    EXPECT_EQ(reader.wanted(), 8);
}

TEST(QXFrameReader, StreamSplitAtEveryByte)
{
    const QByteArray s = stream();
    // Cuts at 0 and at the very end hand the reader an empty chunk, which must change nothing.
    for (qsizetype cut = 0; cut <= s.size(); ++cut) {
        QXFrameReader reader;
        Sink sink;
        reader.feed(QByteArrayView(s).first(cut), sink);
        reader.feed(QByteArrayView(s).sliced(cut), sink);
        ASSERT_EQ(sink.frames, kFrames) << "cut at " << cut;
    }
    // One byte at a time.
    QXFrameReader reader;
    Sink sink;
    for (char c : s)
        reader.feed(QByteArrayView(&c, 1), sink);
    EXPECT_EQ(sink.frames, kFrames);
}

TEST(QXFrameReader, ExactReadsAsASocketMakesThem)
{
    QXFrameReader reader;
    Sink sink;
    const QByteArray s = stream();
    qsizetype pos = 0;
    while (pos < s.size()) {
        const qint64 want = reader.wanted();
        // A wanted() of 0 would feed nothing and leave pos where it is, so the test has to give up
        // here or the loop would not end.
        ASSERT_GT(want, 0);
        ASSERT_EQ(reader.feed(QByteArrayView(s).sliced(pos, want), sink), want);
        pos += want;
    }
    EXPECT_EQ(sink.frames, kFrames);
}

TEST(QXFrameReader, OversizeBodyIsRejectedBeforeAnythingIsRead)
{
    // One past the limit, then values that are negative as signed 32-bit numbers; 0xFFFFFFFF plus
    // the 8 header bytes would also wrap round to 7.
    for (std::uint32_t length : {QXFrame::kMaxBodyLength + 1, 0x80000000u, 0xFFFFFFFFu}) {
        QXFrameReader reader;
        Sink sink;
        const QByteArray data = QXFrame::dataWithTypeBody(55, {}) + header(126, length) + QByteArray(64, 'x');
        EXPECT_EQ(reader.feed(data, sink), 16) << length; // both headers, nothing after
        EXPECT_EQ(sink.frames.size(), 1u);
        ASSERT_EQ(sink.rejected.size(), 1u);
        EXPECT_EQ(sink.rejected[0], std::make_pair(126u, length));
        EXPECT_TRUE(reader.isStopped());
        EXPECT_EQ(reader.wanted(), 0);
    }
    // The largest accepted body is read as a body.
    QXFrameReader reader;
    Sink sink;
    reader.feed(header(126, QXFrame::kMaxBodyLength), sink);
    EXPECT_TRUE(sink.rejected.empty());
    EXPECT_EQ(reader.wanted(), QXFrame::kMaxBodyLength);
}

TEST(QXFrameReader, StopsWhenTheSinkSaysSo)
{
    QXFrameReader reader;
    Sink sink;
    sink.stopAfterType = 55;
    const QByteArray s = stream();
    // The first frame's 8 + 2 bytes and the bare header of type 55: the frame that stops the
    // reader is still delivered, but the 327 bytes behind it are not consumed.
    EXPECT_EQ(reader.feed(s, sink), 8 + 2 + 8);
    EXPECT_EQ(sink.frames.size(), 2u);
    EXPECT_TRUE(reader.isStopped());
    EXPECT_EQ(reader.feed(s, sink), 0);
    reader.reset();
    EXPECT_EQ(reader.wanted(), 8);
}

} // namespace frame_test
