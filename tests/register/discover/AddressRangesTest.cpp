#include <gtest/gtest.h>

#include "register/discover/AddressRanges.h"
#include "register/discover/Discover.h"

using namespace korslenta;

TEST(AddressRanges, ParsesEachForm) {
    struct Case {
        const char* text;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"192.168.0.7", "192.168.0.7", "192.168.0.7"},
        {"192.168.0.0/24", "192.168.0.0", "192.168.0.255"},
        {"192.168.0.77/24", "192.168.0.0", "192.168.0.255"},  // host bits ignored
        {"10.1.2.3/32", "10.1.2.3", "10.1.2.3"},
        {"10.1.2.3/0", "0.0.0.0", "255.255.255.255"},
        {"172.16.5.4/12", "172.16.0.0", "172.31.255.255"},
        {"192.168.0.10-60", "192.168.0.10", "192.168.0.60"},
        {"192.168.0.10-10", "192.168.0.10", "192.168.0.10"},
        {"10.0.0.5-10.0.1.20", "10.0.0.5", "10.0.1.20"},
        {"0.0.0.0-255.255.255.255", "0.0.0.0", "255.255.255.255"},
    };
    for (const Case& c : cases) {
        const Ipv4Range r = parseAddressRange(QString::fromUtf8(c.text));
        EXPECT_EQ(ipv4Text(r.first), c.first) << c.text;
        EXPECT_EQ(ipv4Text(r.last), c.last) << c.text;
    }
    EXPECT_EQ(parseAddressRange("0.0.0.0/0").size(), std::uint64_t(1) << 32);
}

TEST(AddressRanges, RefusesWhatNamesNoAddresses) {
    const char* bad[] = {
        "",
        "192.168.0",
        "192.168.0.1.2",
        "192.168.0.256",
        "192.168.0.-1",
        "010.0.0.1",
        "1.2.3.4 ",
        "a.b.c.d",
        "192.168.0.0/33",
        "192.168.0.0/",
        "1.2.3.4/+8",
        "1.2.3.4/24/1",
        "1.2.3.10-5",
        "1.2.3.4-256",
        "1.2.3.4-",
        "-1.2.3.4",
        "10.0.1.0-10.0.0.255",
        "1.2.3.4-5-6",
        "1.2.3.0/24-30",
        "хост",
    };
    for (const char* text : bad) {
        try {
            parseAddressRange(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const AddressRangeError& e) {
            // The message names what the user typed, in Russian.
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QString::fromUtf8(text)), -1) << text;
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("не диапазон адресов")) << e.what();
        }
    }
}

TEST(AddressRanges, CountsBeforeExpandingAndNeedsForceAboveTheLimit) {
    // 65536 addresses are scanned without --force, one more is not.
    EXPECT_EQ(expandAddressRanges({"10.0.0.0/16"}, false).size(), 65536u);
    EXPECT_THROW(expandAddressRanges({"10.0.0.0/16", "10.1.0.0"}, false), AddressRangeError);
    EXPECT_EQ(expandAddressRanges({"10.0.0.0/16", "10.1.0.0"}, true).size(), 65537u);
    // Refused before anything is allocated, with or without --force.
    EXPECT_THROW(expandAddressRanges({"0.0.0.0/0"}, false), AddressRangeError);
    EXPECT_THROW(expandAddressRanges({"0.0.0.0/0"}, true), AddressRangeError);
    EXPECT_THROW(expandAddressRanges({"10.0.0.0/24", "oops"}, false), AddressRangeError);
}

TEST(AddressRanges, AddressesInOrderEachOnceWithThePortWhenNotEighty) {
    EXPECT_EQ(
        discoveryAddresses({"10.0.0.9-10", "10.0.0.2", "10.0.0.8/31", "9.255.255.255"}, 80, false),
        QStringList({"9.255.255.255", "10.0.0.2", "10.0.0.8", "10.0.0.9", "10.0.0.10"}));
    EXPECT_EQ(discoveryAddresses({"127.0.0.1-2"}, 8080, false),
              QStringList({"127.0.0.1:8080", "127.0.0.2:8080"}));
}
