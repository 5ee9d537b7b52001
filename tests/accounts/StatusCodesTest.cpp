// The status-code vocabulary every subsystem reads presence through.
#include "accounts/QXStatus.h"
#include "accounts/QXStatusCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace accounts_test {
namespace {

// Runs tables of numeric status codes through the conversion, comparison, availability, debug
// text, label and icon functions and checks each result against the value written beside it. Most
// of the tables rest on one idea: a plain code can have a partner that means the same status with
// a description. Equality, labels and icons look through that difference, so 33 and 34 share an
// icon and 23 and 24 share a label. The tests keep no common state and can run in any order.
TEST(StatusCodes, PlainAndDescribedFormsArePartners)
{
    const std::pair<qint32, qint32> pairs[] = {{1, 21}, {2, 4}, {3, 5}, {20, 22}, {23, 24}, {25, 32}, {33, 34}};
    for (const auto& [plain, described] : pairs) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(QXStatusCodeWithDescription(plain), described);
        EXPECT_EQ(QXStatusCodeWithoutDescription(described), plain);
        EXPECT_EQ(QXStatusCodeWithDescription(described), described);
        EXPECT_EQ(QXStatusCodeWithoutDescription(plain), plain);
        EXPECT_TRUE(QXStatusCodeHasDescription(described));
        EXPECT_FALSE(QXStatusCodeHasDescription(plain));
    }
    // Codes without a partner, including negative and unknown ones, come back unchanged from both
    // conversions and count as having no description, so a caller need not check a code first.
    for (const qint32 single : {0, 6, 35, 36, 37, 99, 200, -5}) {
        SCOPED_TRACE(single);
        EXPECT_EQ(QXStatusCodeWithDescription(single), single);
        EXPECT_EQ(QXStatusCodeWithoutDescription(single), single);
        EXPECT_FALSE(QXStatusCodeHasDescription(single));
    }
}

TEST(StatusCodes, EqualityAndAvailability)
{
    struct Pair {
        qint32 a, b;
        bool equal;
    };
    // Two codes are equal when their plain forms match: 34 reduces to 33, while 21 reduces to 1
    // and so differs from 2. An unknown code such as 99 still equals itself.
    const Pair pairs[] = {{4, 2, true}, {2, 4, true}, {34, 33, true}, {99, 99, true}, {21, 2, false}, {2, 3, false}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(testing::Message() << p.a << " " << p.b);
        EXPECT_EQ(QXStatusCodesEqual(p.a, p.b), p.equal);
    }

    struct Availability {
        qint32 code;
        bool available;
    };
    // Availability does not follow from the sign or size of a code: -5 and 200 count as available,
    // 37 and 99 do not. The two predicates must stay exact opposites for each code here.
    const Availability cases[] = {{20, true}, {22, true}, {33, true}, {25, true}, {-5, true}, {200, true},
                                  {0, false}, {1, false}, {6, false},  {21, false}, {37, false}, {99, false}};
    for (const Availability& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(QXStatusCodeIsAvailable(c.code), c.available);
        EXPECT_EQ(QXStatusCodeIsUnavailable(c.code), !c.available);
    }
}

TEST(StatusCodes, DebugDescriptions)
{
    struct Case {
        QString text, expected;
    };
    // The text starts with the value in hexadecimal, so 34 reads 0x22. Bits without a name are
    // gathered at the end: 0x10100 names the flag for 0x100 and reports the remaining 0x10000.
    // With no bits set, a dash takes the place of the names.
    const Case cases[] = {
        {QXStatus::statusCodeDebugDescription(4), "0x4:STATUS_AVAIL_DESCR"},
        {QXStatus::statusCodeDebugDescription(34), "0x22:STATUS_DND_DESCR"},
        {QXStatus::statusCodeDebugDescription(0), "0x0:status code unknown value"},
        {QXStatus::statusCodeDebugDescription(99), "0x63:status code unknown value"},
        {QXStatus::statusFlagsDebugDescription(0x4400), "0x4400: STATUS_DONT_FORCE_STATUS_FLAG STATUS_DESCR_FLAG"},
        {QXStatus::statusFlagsDebugDescription(0x10100), "0x10100: STATUS_USERBAR_FLAG unknown flags: 0x10000"},
        // Listed in their own order, not the order of the bits.
        {QXStatus::statusFlagsDebugDescription(0x2300),
         "0x2300: STATUS_USERBAR_FLAG STATUS_USE_LAST_DESCRIPTION_FLAG STATUS_ADVERT_FLAG"},
        {QXStatus::statusFlagsDebugDescription(0), "0x0: -"},
        {QXStatus::statusCapabilitiesDebugDescription(0), "0x0: -"},
        {QXStatus::statusCapabilitiesDebugDescription(0x40003), "0x40003: CAPS_SIP_AUDIO CAPS_MOBILE_APP CAPS_SIP_VIDEO"},
        {QXStatus::statusCapabilitiesDebugDescription(0x1000008),
         "0x1000008: CAPS_BILATERAL_ACQUAINTANCE unknown capabilities: 0x1000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(StatusCodes, PickerOrderLabelsAndIcons)
{
    // Comparing whole vectors fixes the order and the length as well as the members. The picker
    // offers plain codes, and leaves out 25 although it has a partner.
    EXPECT_EQ(std::vector<qint32>(std::begin(kQXStatusPickerCodes), std::end(kQXStatusPickerCodes)),
              (std::vector<qint32>{23, 2, 3, 33, 20, 1}));

    struct Label {
        qint32 code;
        QString label;
    };
    // A code can be valid elsewhere and still have no label: 25 counts as available above, yet
    // reads as unknown here.
    const Label labels[] = {{0, "Nieznany status"},     {1, "Niedostępny"},        {21, "Niedostępny"},
                            {4, "Dostępny"},            {5, "Zaraz wracam"},       {22, "Niewidoczny"},
                            {23, "Porozmawiaj ze mną"}, {24, "Porozmawiaj ze mną"}, {34, "Nie przeszkadzać"},
                            {6, "Nieznany status"},     {25, "Nieznany status"},    {99, "Nieznany status"}};
    for (const Label& l : labels) {
        SCOPED_TRACE(l.code);
        EXPECT_EQ(QXStatusCodeLabel(l.code), l.label);
    }

    struct Icon {
        qint32 code;
        qreal width, height;
        QString name;
    };
    // The file name carries the plain code in two digits, so 4 gives 02. The 20 image serves sizes
    // up to 20 by 20; one side of 21 is enough to choose the 30 image.
    const Icon icons[] = {
        {4, 20, 20, "qx_status_02_20.png"},
        {2, 30, 30, "qx_status_02_30.png"},
        {33, 20, 20, "qx_status_33_20.png"},
        {33, 21, 20, "qx_status_33_30.png"},
        {34, 20, 21, "qx_status_33_30.png"},
        {1, 10, 10, "qx_status_01_20.png"},
    };
    for (const Icon& i : icons) {
        SCOPED_TRACE(i.name.toStdString());
        EXPECT_EQ(QXStatusIconName(i.code, i.width, i.height), i.name);
    }
}

} // namespace
} // namespace accounts_test
