// The message types no packet carries: each still encodes its fields in number order and
// decodes them back.
#include "protocol/wire/WireCodec.h"
#include "tests/protocol/WireBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace conference_test {

using namespace wirebytes;

// Pins the wire layout of protobuf messages against bytes assembled by hand. A row holds a factory
// that makes a filled message and the bytes expected for it; the test encodes the message, then
// decodes the expected bytes into a fresh object of the same type and compares the two. Factories
// return the base class, so one loop serves unrelated message types. The last test covers what the
// round trip cannot: field numbers a type does not declare, and required fields left out.
struct SchemaCase {
    const char* name;
    std::function<std::unique_ptr<google::protobuf::Message>()> make;
    QByteArray expected;
};

template <class T>
std::function<std::unique_ptr<google::protobuf::Message>()> filled(std::function<void(T&)> fill)
{
    // fill is captured by copy because the factory runs later, in the loop, when the argument of
    // filled is gone. T has to be named at the call, as it cannot be deduced from a lambda.
    return [fill] {
        auto message = std::make_unique<T>();
        fill(*message);
        return message;
    };
}

TEST(UnusedSchemas, EncodeInFieldOrderAndDecodeBack)
{
    const SchemaCase cases[] = {
        {"SrvAolNotify", filled<SrvAolNotify>([](auto& m) { m.set_notifytype(3); }), vint(1, 3)},
        {"CliNotify with a contact", filled<CliNotify>([](auto& m) {
             m.set_flags(1);
             // add_contacts returns a pointer into the message, which keeps ownership. A contact
             // needs its group as well as its user id; without it the whole message cannot be
             // built.
             auto* c = m.add_contacts();
             c->set_userid("u");
             c->set_group(2);
         }),
         vint(1, 1) + bytes(2, bytes(1, "u") + vint(2, 2))},
        {"CliRegisterInboxID", filled<CliRegisterInboxID>([](auto& m) {
             m.set_inboxid("i");
             m.set_seq(4);
             m.set_interlocutoruserid("u");
             m.set_interlocutorphonenumber("+48");
         }),
         bytes(1, "i") + vint(2, 4) + bytes(3, "u") + bytes(4, "+48")},
        {"CliChangeModules keeps list order", filled<CliChangeModules>([](auto& m) {
             // b goes in before a and has to come out first; sorting or merging the entries would
             // change the bytes.
             m.add_modules("b");
             m.add_modules("a");
         }),
         bytes(1, "b") + bytes(1, "a")},
        {"CliChangeModules, empty", filled<CliChangeModules>([](auto&) {}), QByteArray()},
        {"SrvUserApp", filled<SrvUserApp>([](auto& m) {
             m.set_sender("s");
             m.set_flags(1);
             m.set_seq(2);
             m.set_data("d");
             m.set_sid(3);
         }),
         bytes(1, "s") + vint(2, 1) + vint(3, 2) + bytes(4, "d") + fixed64(5, 3)},
        {"CliUserApp: fields 1, 3, 4, 5", filled<CliUserApp>([](auto& m) {
             m.set_receiver("r");
             m.set_flags(1);
             m.set_seq(2);
             m.set_data("d");
         }),
         bytes(1, "r") + vint(3, 1) + vint(4, 2) + bytes(5, "d")},
        {"SrvForwardedUserApp", filled<SrvForwardedUserApp>([](auto& m) {
             m.set_receiver("r");
             m.set_flags(1);
             m.set_seq(2);
             m.set_data("d");
         }),
         bytes(1, "r") + vint(3, 1) + vint(4, 2) + bytes(5, "d")},
        {"SrvConferenceUserApp: sid 5, confid 6", filled<SrvConferenceUserApp>([](auto& m) {
             m.set_sender("s");
             m.set_flags(1);
             m.set_seq(2);
             m.set_data("d");
             m.set_sid(3);
             m.set_confid(4);
         }),
         bytes(1, "s") + vint(2, 1) + vint(3, 2) + bytes(4, "d") + fixed64(5, 3) + fixed64(6, 4)},
        {"SrvConferenceForwardedUserApp", filled<SrvConferenceForwardedUserApp>([](auto& m) {
             m.set_confid(4);
             m.set_flags(1);
             m.set_seq(2);
             m.set_data("d");
         }),
         fixed64(2, 4) + vint(3, 1) + vint(4, 2) + bytes(5, "d")},
        {"CliConferenceUserApp: confid 2, sid 6", filled<CliConferenceUserApp>([](auto& m) {
             m.set_confid(4);
             m.set_flags(1);
             m.set_seq(2);
             m.set_data("d");
             // Here confid is field 2 and sid field 6, but in SrvConferenceUserApp sid is 5 and
             // confid 6. Both are fixed64, so a mix-up would still decode, with the wrong meaning.
             m.set_sid(3);
         }),
         fixed64(2, 4) + vint(3, 1) + vint(4, 2) + bytes(5, "d") + fixed64(6, 3)},
        {"Interlocutor", filled<Interlocutor>([](auto& m) {
             m.set_type(1);
             m.set_userid("u");
             m.set_confid(2);
             m.set_phonenumber("+48");
         }),
         vint(1, 1) + bytes(2, "u") + fixed64(3, 2) + bytes(4, "+48")},
        {"SrvEventInterServer", filled<SrvEventInterServer>([](auto& m) {
             m.set_eventtype(1);
             m.set_data("d");
             m.set_persistent(true);
             m.set_versionmask(4);
             m.set_versionresult(5);
             m.set_capsmask(6);
             m.set_capsresult(7);
             m.set_clienttypemask(8);
             m.set_clienttyperesult(9);
             m.set_useragentprefix("ua");
             m.set_expirationtime(11);
             m.set_generictype("g");
             // 2^40 needs 41 bits, so it takes 6 varint bytes and would be lost in a 32-bit field.
             m.set_eventid(1ull << 40);
         }),
         vint(1, 1) + bytes(2, "d") + vint(3, 1) + vint(4, 4) + vint(5, 5) + vint(6, 6) + vint(7, 7) + vint(8, 8)
             + vint(9, 9) + bytes(10, "ua") + vint(11, 11) + bytes(12, "g") + vint(13, 1ull << 40)},
        {"CliErrorReport", filled<CliErrorReport>([](auto& m) {
             m.set_errortype(2);
             // The length prefix counts UTF-8 bytes, 4 here, since ł takes two.
             m.set_errordescription("zły");
         }),
         vint(1, 2) + bytes(2, QStringLiteral("zły").toUtf8())},
        {"CliProlongOAuthToken", filled<CliProlongOAuthToken>([](auto& m) { m.set_newoauthtoken("t"); }), bytes(1, "t")},
    };
    for (const SchemaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = c.make();
        ASSERT_TRUE(message->IsInitialized());
        EXPECT_EQ(wire::encode(*message).toHex(' '), c.expected.toHex(' '));
        std::unique_ptr<google::protobuf::Message> decoded(message->New());
        // Decodes the hand-made bytes rather than the encoder's output, so an error shared by
        // encoder and decoder cannot hide.
        ASSERT_EQ(wire::parseInto(*decoded, c.expected), wire::Failure::None);
        EXPECT_EQ(decoded->SerializeAsString(), message->SerializeAsString());
        // A wrong number or wire type would land the field among the unknown ones, which are
        // written out again, so the comparison of serialized bytes could still pass.
        EXPECT_EQ(decoded->GetReflection()->GetUnknownFields(*decoded).field_count(), 0);
    }
}

TEST(UnusedSchemas, UndeclaredNumbersAndMissingFields)
{
    // CliUserApp declares no field 2: it is kept among the unrecognised fields.
    const QByteArray withField2 = bytes(1, "r") + vint(2, 7) + vint(3, 1) + vint(4, 2) + bytes(5, "d");
    const auto app = wire::parse<CliUserApp>(withField2);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->GetReflection()->GetUnknownFields(*app).field_count(), 1);
    // The undeclared field is written back after the declared ones, so field 2 ends up behind
    // field 5.
    EXPECT_EQ(wire::encode(*app), bytes(1, "r") + vint(3, 1) + vint(4, 2) + bytes(5, "d") + vint(2, 7));

    CliNotify notify;
    // An explicit 0 counts as set, so the refusal below comes from the contact's missing group
    // alone.
    notify.set_flags(0);
    notify.add_contacts()->set_userid("u"); // without its group
    EXPECT_FALSE(wire::build(std::move(notify)));

    wire::Failure failure = wire::Failure::None;
    // These bytes are well formed but stop after field 2, so the reason reported must be the
    // missing required fields.
    EXPECT_FALSE(wire::parse<SrvConferenceUserApp>(bytes(1, "s") + vint(2, 1), &failure));
    EXPECT_EQ(failure, wire::Failure::Uninitialized);
    // A repeated field may be empty, so zero bytes make a valid message.
    EXPECT_TRUE(wire::parse<CliChangeModules>(QByteArray()));
}

} // namespace conference_test
