/*
 * Checks that address-list text yields one address a line in file order, and that a line with two
 * is refused by its number.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "cli/AddressFile.h"

using namespace korslenta::cli;

TEST(AddressFile, OneAddressALineCommentsAndDiscoverLines) {
    EXPECT_EQ(addressesFromText("# shop 12\n192.168.0.2\r\n\n  10.0.0.5:8080  # back room\n"
                                "127.0.0.2:81\tЛента-Т\tПБ00000042\nregister.local\n"),
              QStringList({"192.168.0.2", "10.0.0.5:8080", "127.0.0.2:81", "register.local"}));
    EXPECT_TRUE(addressesFromText("# nothing here\n\n").isEmpty());
    try {
        // A space before a second address is an error, while fields after a tab are dropped; lines
        // count from one.
        addressesFromText("192.168.0.2\n192.168.0.3 192.168.0.4\n");
        ADD_FAILURE() << "two addresses on one line accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("строка 2:")) << e.what();
    }
}
