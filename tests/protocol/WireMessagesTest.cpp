/*
 * Holds the generated message types and the wire codec to exact bytes. The first test walks the
 * schema's descriptors; the others feed hand-built bytes to `wire::parse`, or fill messages and
 * pass them to `wire::encode` and `wire::build`, then compare the result with bytes from the
 * `wirebytes` helpers. Encoding accepts a message whose required fields are missing, while parsing
 * and building refuse it, and several tests rest on that difference. The tests share no state.
 */
#include "protocol/qxprotocol.pb.h"
#include "protocol/wire/QxprotocolRoot.h"
#include "protocol/wire/WireCodec.h"
#include "tests/protocol/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace wire_test {

using namespace wirebytes;

// Takes the base class, so `wire::encode` sees a plain `Message` here, while a direct call with a
// `CliAck` sees the concrete type. The test of unrecognised fields compares both ways, so making
// this a template would lose one of them.
QByteArray enc(const google::protobuf::Message& m)
{
    return wire::encode(m);
}

TEST(WireSchema, HasTheFortyThreeTypesAndTheNineExtensionRanges)
{
    // Any message of the schema would do; it is just the way to the descriptor of the file that
    // declares them.
    const auto* file = SrvWelcome::descriptor()->file();
    std::set<std::string> all;
    std::set<std::string> extendable;
    // A `std::function` captured by reference, since the lambda has to call itself for nested
    // types.
    std::function<void(const google::protobuf::Descriptor*)> visit = [&](const google::protobuf::Descriptor* d) {
        // Nested types take the outer name, an underscore and their own (CliNotify_Contact).
        std::string name = d->full_name();
        // A package name would be part of the full name too, and would make the comparisons below
        // fail.
        std::replace(name.begin(), name.end(), '.', '_');
        all.insert(name);
        if (d->extension_range_count() > 0) {
            EXPECT_EQ(d->extension_range_count(), 1) << name;
            EXPECT_EQ(d->extension_range(0)->start, 1001) << name;
            EXPECT_EQ(d->extension_range(0)->end, 2000) << name; // exclusive
            extendable.insert(name);
        }
        for (int i = 0; i < d->nested_type_count(); ++i)
            visit(d->nested_type(i));
    };
    // The file lists top-level types only; nested ones are reached through `visit`.
    for (int i = 0; i < file->message_type_count(); ++i)
        visit(file->message_type(i));
    EXPECT_EQ(all.size(), 43u);
    EXPECT_TRUE(all.count("CliNotify_Contact") && all.count("ArchiveEntry_ExtraField")
                && all.count("ArchiveEntry_Attachment"));
    // Comparing whole sets catches a range that went missing as well as one that was added.
    EXPECT_EQ(extendable, (std::set<std::string>{"ArchiveEntry", "ArchiveEntry_Attachment", "CliConferenceText",
                                                 "CliText", "SrvAck", "SrvConferenceForwardedText",
                                                 "SrvConferenceMembership", "SrvConferenceText", "SrvError"}));
    EXPECT_EQ(file->extension_count(), 0);
    // Every default instance encodes to nothing; the size is stable when asked again.
    for (int i = 0; i < file->message_type_count(); ++i) {
        // The prototype belongs to the factory and must not be deleted.
        const auto* prototype =
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(file->message_type(i));
        EXPECT_EQ(prototype->ByteSizeLong(), 0u) << prototype->GetTypeName();
        EXPECT_TRUE(enc(*prototype).isEmpty());
    }
}

TEST(WireCodec, AckDefaultsAndPresence)
{
    CliAck ack;
    ack.set_acktype(1);
    ack.set_seq(0); // a default value that was set is present and written
    // The expected bytes are 08 01 10 00: the tag is the field number shifted left by three plus
    // the wire type, so field 2 as a varint gives 10 hex.
    EXPECT_EQ(enc(ack), vint(1, 1) + vint(2, 0));

    const auto decoded = wire::parse<CliAck>(vint(1, 1) + vint(2, 0));
    ASSERT_TRUE(decoded);
    // The getter returns the declared default, true, for a field that never arrived; only the
    // `has_` call shows that it was absent.
    EXPECT_TRUE(decoded->understood());
    EXPECT_FALSE(decoded->has_understood());
    EXPECT_TRUE(decoded->has_seq());
}

TEST(WireCodec, DecodingFailuresAreTold)
{
    struct Case {
        const char* name;
        QByteArray data;
        wire::Failure expected;
    };
    // Each broken input fails for one reason. Chopping two bytes off "token" leaves a length of 5
    // with 3 bytes behind it, and eleven FF bytes all carry the continuation bit, though a varint
    // has at most ten bytes. Empty data is well formed, so there the missing required field is
    // what is told.
    const Case cases[] = {
        {"empty data, required field", {}, wire::Failure::Uninitialized},
        {"ends inside a field", bytes(1, "token").chopped(2), wire::Failure::InvalidData},
        {"field number 0", tag(0, 0) + varint(1), wire::Failure::InvalidData},
        {"wire type 7", tag(1, 7), wire::Failure::InvalidData},
        {"top-level end group", tag(1, 4), wire::Failure::InvalidData},
        {"malformed varint", QByteArray(11, '\xff'), wire::Failure::InvalidData},
        {"length past the end", tag(1, 2) + varint(100) + "ab", wire::Failure::InvalidData},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that a failure left by the one before cannot pass for this
        // one.
        wire::Failure failure = wire::Failure::None;
        EXPECT_FALSE(wire::parse<SrvAccessToken>(c.data, &failure)) << c.name;
        EXPECT_EQ(failure, c.expected) << c.name;
    }
    // Types without a required field decode from nothing.
    EXPECT_TRUE(wire::parse<SrvAccountSettings>(QByteArray()));
    const auto modules = wire::parse<CliChangeModules>(QByteArray());
    ASSERT_TRUE(modules);
    EXPECT_EQ(modules->modules_size(), 0);
}

TEST(WireCodec, UnrecognisedFieldsAreKeptAndWrittenInNumberOrder)
{
    // Field 4 is not declared by CliText; field 2 arrives with the wrong wire type.
    const QByteArray data = bytes(1, QByteArray("\x00\x01" "1", 3)) + vint(3, 7) + vint(2, 8) + bytes(4, "x")
        + fixed32(2, 9) + vint(4, 5);
    const auto text = wire::parse<CliText>(data);
    ASSERT_TRUE(text);
    // The varint 8 fills the field; the later fixed32 9 under the same number does not replace it.
    EXPECT_EQ(text->classflags(), 8u);
    // The three are the length-delimited field 4, the fixed32 field 2 and the varint field 4.
    EXPECT_EQ(text->GetReflection()->GetUnknownFields(*text).field_count(), 3);
    // Declared fields first, then 2 (fixed32), then field 4 as varint before length-delimited.
    EXPECT_EQ(enc(*text), bytes(1, QByteArray("\x00\x01" "1", 3)) + vint(2, 8) + vint(3, 7) + fixed32(2, 9)
                              + vint(4, 5) + bytes(4, "x"));

    // A declared number with another wire type stays out of the field.
    const auto ack = wire::parse<SrvAck>(vint(1, 1) + vint(2, 2) + bytes(4, "12345678"));
    ASSERT_TRUE(ack);
    EXPECT_FALSE(ack->has_mid());

    // Numbers of the extension range are unrecognised too: the schema declares no extension.
    const auto extended = wire::parse<SrvAck>(vint(1, 1) + vint(2, 2) + vint(1001, 42));
    ASSERT_TRUE(extended);
    EXPECT_EQ(extended->GetReflection()->GetUnknownFields(*extended).field(0).number(), 1001);
    EXPECT_EQ(QxprotocolRoot::extensionForTypeNumber("SrvAck", 1001), nullptr);
    EXPECT_EQ(enc(*extended), vint(1, 1) + vint(2, 2) + vint(1001, 42));

    // The same order when the encoding is asked for by the message's own type, which writes a
    // message that nests none and holds its unrecognised fields in order without a look
    // through reflection.
    const auto outOfOrder = wire::parse<CliAck>(vint(1, 1) + vint(2, 2) + vint(5, 1) + fixed32(4, 3) + vint(4, 2));
    ASSERT_TRUE(outOfOrder);
    // They arrived as 5, 4 as fixed32, 4 as varint. Sorting by number puts 5 last, and within
    // field 4 the varint goes before the fixed32.
    EXPECT_EQ(wire::encode(*outOfOrder), vint(1, 1) + vint(2, 2) + vint(4, 2) + fixed32(4, 3) + vint(5, 1));
    EXPECT_EQ(wire::encode(*text), enc(*text));
    const auto inOrder = wire::parse<CliAck>(vint(1, 1) + vint(2, 2) + vint(4, 2) + vint(1001, 42));
    ASSERT_TRUE(inOrder);
    EXPECT_EQ(wire::encode(*inOrder), vint(1, 1) + vint(2, 2) + vint(4, 2) + vint(1001, 42));
}

TEST(WireCodec, RepeatedOccurrencesReplaceMergeAndAppend)
{
    const QByteArray attachment1 = bytes(12, fixed64(1, 1) + bytes(2, "a"));
    const QByteArray attachment2 = bytes(12, fixed64(1, 2) + bytes(2, "b"));
    const QByteArray data = bytes(1, QByteArray("\x00\x01" "5", 3)) + vint(2, 1) + vint(3, 1) + fixed32(4, 0)
        + vint(2, 4) + attachment1 + attachment2;
    const auto text = wire::parse<SrvText>(data);
    ASSERT_TRUE(text);
    // A single field met twice keeps the last value, here 4 after 1, while the repeated
    // attachments are appended.
    EXPECT_EQ(text->classflags(), 4u);
    ASSERT_EQ(text->attachments_size(), 2);
    EXPECT_EQ(text->attachments(1).content(), "b");

    // A nested message met twice holds the merge of both.
    const QByteArray sms = bytes(1, vint(1, 3)) + bytes(1, bytes(4, "600100200")) + vint(2, 8) + vint(3, 1)
        + fixed32(4, 0) + bytes(5, "hi");
    const auto parsed = wire::parse<SrvSms>(sms);
    ASSERT_TRUE(parsed);
    // The type comes from the first occurrence and the phone number from the second; replacing
    // instead of merging would lose the type.
    EXPECT_EQ(parsed->sender().type(), 3u);
    EXPECT_EQ(parsed->sender().phonenumber(), "600100200");

    // Merging the default instance changes nothing; merging a list appends it.
    SrvText builder = *text;
    builder.MergeFrom(SrvText::default_instance());
    EXPECT_EQ(enc(builder), enc(*text));
    builder.MergeFrom(*text);
    // Two attachments plus the same two again: merging does not look for duplicates.
    EXPECT_EQ(builder.attachments_size(), 4);
}

TEST(WireCodec, BuildRefusesAMessageMissingARequiredFieldAtAnyDepth)
{
    ArchiveEntry entry;
    entry.set_messagetype(1);
    entry.mutable_interlocutor()->set_type(1);
    entry.set_senttime(0);
    // Calling the mutable accessor marks the submessage as present even with nothing set in it,
    // and that makes its required field count.
    entry.mutable_sender(); // its required `type` is missing
    entry.set_seq(1);
    EXPECT_FALSE(entry.IsInitialized());
    // Builds from a temporary copy, so `entry` stays usable for the completed attempt below.
    EXPECT_FALSE(wire::build(ArchiveEntry(entry)));
    EXPECT_FALSE(enc(entry).isEmpty()); // the partial form still encodes
    entry.mutable_sender()->set_type(2);
    EXPECT_TRUE(wire::build(ArchiveEntry(entry)));

    CliNotify notify;
    notify.set_flags(0);
    // Leaves a required field of the contact unset, which shows that elements of a repeated field
    // are checked too.
    notify.add_contacts()->set_userid("x");
    EXPECT_FALSE(wire::build(std::move(notify)));

    SrvAccessToken token;
    wire::Failure failure = wire::Failure::None;
    // The unfilled token encodes to no bytes, so the parser gets empty input and reports the
    // missing field.
    EXPECT_FALSE(wire::parse<SrvAccessToken>(enc(token), &failure));
    EXPECT_EQ(failure, wire::Failure::Uninitialized);
}

TEST(WireCodec, ArchiveEntryEncodesInFieldOrderWithExtensionsLast)
{
    ArchiveEntry entry;
    entry.set_messagetype(1);
    entry.mutable_interlocutor()->set_type(1);
    entry.set_senttime(2);
    entry.mutable_sender()->set_type(3);
    auto* extra = entry.add_extrafields();
    extra->set_name("n");
    extra->set_value("v");
    // Two entries that differ in type show that repeated elements keep the order in which they
    // were added.
    for (const char* type : {"a", "b"}) {
        auto* attachment = entry.add_attachments();
        attachment->set_attachmenttype(type);
        attachment->set_content("c");
    }
    entry.set_seq(4);
    // Submessages are written as length-delimited fields, and `senttime` as a fixed32: tag 1D,
    // then 02 00 00 00.
    const QByteArray expected = vint(1, 1) + bytes(2, vint(1, 1)) + fixed32(3, 2) + bytes(4, vint(1, 3))
        + bytes(5, bytes(1, "n") + bytes(2, "v")) + bytes(6, bytes(1, "a") + bytes(2, "c"))
        + bytes(6, bytes(1, "b") + bytes(2, "c")) + vint(7, 4);
    EXPECT_EQ(enc(entry), expected);

    // Field 1001 is kept as unrecognised and has to come out again after the declared fields.
    const auto again = wire::parse<ArchiveEntry>(expected + vint(1001, 9));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->attachments(0).has_filesize());
    EXPECT_EQ(enc(*again), expected + vint(1001, 9));
}

} // namespace wire_test
