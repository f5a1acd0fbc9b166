// An address is a host and a port and nothing else: every other text is refused before a byte is
// sent, with a cause that names it.
#include <gtest/gtest.h>

#include <optional>

#include "http/HostPort.h"
#include "register/ConnectCommands.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;

TEST(Address, TheFormsTakenAndWhatGoesOnTheWire) {
    struct Case {
        const char* text;
        const char* host;
        int port;
        const char* hostHeader;
    };
    const Case cases[] = {
        {"192.168.0.2", "192.168.0.2", 80, "192.168.0.2"},
        {"192.168.0.2:8080", "192.168.0.2", 8080, "192.168.0.2:8080"},
        {"192.168.0.2:80", "192.168.0.2", 80, "192.168.0.2"},
        {"255.255.255.255:65535", "255.255.255.255", 65535, "255.255.255.255:65535"},
        {"kassa-1.shop.local", "kassa-1.shop.local", 80, "kassa-1.shop.local"},
        {"localhost:1", "localhost", 1, "localhost:1"},
        {"reg_2.example.com.:8080", "reg_2.example.com.", 8080, "reg_2.example.com.:8080"},
        {"[::1]", "::1", 80, "[::1]"},
        {"[::1]:8080", "::1", 8080, "[::1]:8080"},
        {"[fe80::1:2]:80", "fe80::1:2", 80, "[fe80::1:2]"},
        {"[::ffff:192.168.0.2]:81", "::ffff:192.168.0.2", 81, "[::ffff:192.168.0.2]:81"},
        // The zone picks this machine's interface; the register is not told it.
        {"[fe80::2%eth0]", "fe80::2%eth0", 80, "[fe80::2]"},
        {"[fe80::2%enp0s31f6.5]:8080", "fe80::2%enp0s31f6.5", 8080, "[fe80::2]:8080"},
    };
    for (const Case& c : cases) {
        const ParsedHostPort parsed = parseHostPort(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.address) << c.text;
        EXPECT_EQ(parsed.address->host, c.host) << c.text;
        EXPECT_EQ(parsed.address->port, c.port) << c.text;
        EXPECT_EQ(parsed.address->hostHeader(), c.hostHeader) << c.text;
        EXPECT_FALSE(addressError(QString::fromUtf8(c.text))) << c.text;
    }
}

TEST(Address, EveryOtherFormIsRefusedAndSendsNothing) {
    struct Case {
        std::string text;  // PORT stands for the listening peer's port
        const char* cause;
    };
    const Case cases[] = {
        {"", "неверный адрес РРО: "},
        {"127.0.0.1:PORT/x HTTP/1.1\r\nX-Injected: 1\r\nY: ",
         "неверный адрес РРО: 127.0.0.1:PORT/x HTTP/1.1\\r\\nX-Injected: 1\\r\\nY: "},
        {"127.0.0.1:PORT/cgi", "неверный адрес РРО: 127.0.0.1:PORT/cgi"},
        {"127.0.0.1:PORT?x", "неверный адрес РРО: 127.0.0.1:PORT?x"},
        {" 127.0.0.1:PORT", "неверный адрес РРО:  127.0.0.1:PORT"},
        {"127.0.0.1 :PORT", "неверный адрес РРО: 127.0.0.1 :PORT"},
        {"127.0.0.1:PORT\t", "неверный адрес РРО: 127.0.0.1:PORT\\t"},
        {"user@127.0.0.1:PORT", "неверный адрес РРО: user@127.0.0.1:PORT"},
        {"http://127.0.0.1:PORT", "неверный адрес РРО: http://127.0.0.1:PORT"},
        {"127.1:PORT", "неверный адрес РРО: 127.1:PORT"},
        {"127.0.1:PORT", "неверный адрес РРО: 127.0.1:PORT"},
        {"127.0.0.01:PORT", "неверный адрес РРО: 127.0.0.01:PORT"},
        {"127.0.0.256:PORT", "неверный адрес РРО: 127.0.0.256:PORT"},
        {"127.0.0.1.5:PORT", "неверный адрес РРО: 127.0.0.1.5:PORT"},
        {"0x7f.1:PORT", "неверный адрес РРО: 0x7f.1:PORT"},
        {"касса:PORT", "неверный адрес РРО: касса:PORT"},
        {"-kassa:PORT", "неверный адрес РРО: -kassa:PORT"},
        {"::1:PORT", "неверный адрес РРО: ::1:PORT"},
        {"[::1:PORT", "неверный адрес РРО: [::1:PORT"},
        {"[127.0.0.1]:PORT", "неверный адрес РРО: [127.0.0.1]:PORT"},
        {"[::1]PORT", "неверный адрес РРО: [::1]PORT"},
        {"[fe80::2%]:PORT", "неверный адрес РРО: [fe80::2%]:PORT"},
        {"[fe80::2%eth0%1]:PORT", "неверный адрес РРО: [fe80::2%eth0%1]:PORT"},
        {"kassa%eth0:PORT", "неверный адрес РРО: kassa%eth0:PORT"},
        {"127.0.0.1:0", "неверный порт: 0"},
        {"127.0.0.1:99999", "неверный порт: 99999"},
        {"127.0.0.1:65536", "неверный порт: 65536"},
        {"127.0.0.1:abc", "неверный порт: abc"},
        {"127.0.0.1:PORT:2", "неверный порт: PORT:2"},
        {"127.0.0.1:", "неверный порт: "},
        {"127.0.0.1:-80", "неверный порт: -80"},
        {"[::1]:0", "неверный порт: 0"},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        const QString port = QString::number(f.peer.port());
        const QString text = QString::fromStdString(c.text).replace(QStringLiteral("PORT"), port);
        const QString cause = QString::fromUtf8(c.cause).replace(QStringLiteral("PORT"), port);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(addressError(text), cause);

        f.ui.addressText = text;
        const ConnectOutcome outcome = connectRegister(f.ctx);
        EXPECT_FALSE(outcome.answered);
        EXPECT_EQ(outcome.failure.cause, FailureCause::InvalidAddress);
        EXPECT_EQ(outcome.failure.reason, cause);
        ASSERT_EQ(f.ui.boxes.size(), 1u);
        EXPECT_EQ(f.ui.boxes[0], (RecordingUi::Box{cause, QStringLiteral("Ошибка")}));
        EXPECT_EQ(f.peer.connectionCount(), 0) << "bytes went out for an address refused";

        // The registration's list request, unguarded, is not made for an address refused.
        f.ui.boxes.clear();
        const RegistrationOutcome registration = registerThisPc(f.ctx);
        EXPECT_EQ(registration.failure.reason, cause);
        EXPECT_EQ(f.ui.boxes.size(), 1u);
        EXPECT_EQ(f.peer.connectionCount(), 0);
    }
}

// A register on the IPv6 loopback: the request reaches it, Host and Referer carry the brackets.
TEST(Address, AnIpv6RegisterIsReached) {
    std::optional<RecordingPeer> peer;
    try {
        peer.emplace("::1");
    } catch (const std::exception&) {
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    peer->script({answer200(R"({"model":"M","serial":"S"})")});
    const QString address = QString::fromStdString(peer->address());
    RecordingUi ui(address);
    RegisterLink link(quickSettings());
    ItemTable table;
    CommandContext ctx{ui, table, link};
    const ConnectOutcome outcome = connectRegister(ctx);
    ASSERT_TRUE(outcome.answered) << outcome.failure.reason.toStdString();
    EXPECT_EQ(outcome.model, QStringLiteral("M"));
    const std::string head = peer->requests().at(0).head;
    EXPECT_NE(head.find("\r\nHost: " + address.toStdString() + "\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nReferer: http://" + address.toStdString() + "/index.html\r\n"),
              std::string::npos);
}
