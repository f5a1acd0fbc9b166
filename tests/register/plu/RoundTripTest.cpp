#include <gtest/gtest.h>

#include "emulator/EmulatorServer.h"
#include "register/plu/ReadPluTable.h"
#include "register/plu/WritePluTable.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

// The emulator in-process on a free loopback port.
struct EmulatedRegister {
    emulator::RegisterCore core{[] {
        emulator::RegisterOptions o;
        o.log = [](const std::string&) {};
        return o;
    }()};
    emulator::EmulatorServer server{core, [] {
                                        emulator::ServerOptions o;
                                        o.listen.port = 0;
                                        return o;
                                    }()};
    EmulatedRegister() { server.start(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }
};

}  // namespace

TEST(PluRoundTrip, FullTableWrittenAndReadBackIdentical) {
    EmulatedRegister reg;
    RecordingUi ui(reg.address());
    RegisterLink link(quickSettings());

    ItemTable written;
    appendHeaders(written);
    // A quote and a backslash in a name go out escaped and come back as they stood.
    const QStringList names = {"Хлеб \"Бородинский\"",
                               "C:\\путь",
                               "Молоко 2,5%",
                               "Сыр №1",
                               "Ґречка",
                               "Кофе ☕",
                               " пробел "};
    for (int r = 1; r <= 14999; ++r) {
        written.setText(0, r, QString::number(r * 7));
        written.setText(1, r, names[r % names.size()] + QString::number(r));
        // Numbers in the register's own form: it keeps them as numbers, not as the texts sent.
        written.setText(2, r, QStringLiteral("%1.5").arg(r % 1000));
        written.setText(3, r, QString::number(r % 16 + 1));
        written.setText(4, r, QString::number(r % 8 + 1));
        written.setText(5, r, QString::number(r % 5 + 1));
        written.setText(6, r, QString::number(r % 50));
        written.setText(7, r, QString::number(r % 2));
    }
    CommandContext writeCtx{ui, written, link};
    const WriteOutcome w = writePluTable(writeCtx);
    ASSERT_EQ(w.summary, "завершено");
    ASSERT_EQ(w.rowsWalked, 14999);
    ASSERT_EQ(w.rowsSent, 14999);
    EXPECT_EQ(reg.core.itemCount(), 14999u);

    ItemTable read;
    appendHeaders(read);
    CommandContext readCtx{ui, read, link};
    const ReadOutcome r = readPluTable(readCtx);
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(r.codes, 14999);
    for (int row = 0; row <= 14999; ++row)
        for (int col = 0; col < 8; ++col) {
            ASSERT_EQ(read.text(col, row), written.text(col, row))
                << "row " << row << " col " << col;
        }

    // Written again: every item is held now and goes out as an update.
    const WriteOutcome again = writePluTable(writeCtx);
    EXPECT_EQ(again.summary, "завершено");
    EXPECT_EQ(reg.core.itemCount(), 14999u);
}
