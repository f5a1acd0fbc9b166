// The register-emulator program itself: the port line, keeping the table between runs, and the
// listen addresses it refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "emulator/EmulatorTableFile.h"
#include "tests/emulator/LoopbackHttp.h"
#include "tests/support/EmulatorProcess.h"

namespace korslenta::emulator::testing {
namespace {

// Opens a connection for this one request. The server here is a separate process known only by its
// port, so the in-process Emulator helper does not apply.
Response getFrom(unsigned short port, const std::string& target) {
    return Connection(port).send(makeRequest(http::verb::get, target));
}

// Gives each test an empty folder of its own. The process id and the test's name are part of the
// folder name, so tests running at the same time do not meet in one folder.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("emulator-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    // Runs after the test body, when its local EmulatorProcess objects are already destroyed, so
    // their files can go.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

// The first run changes its table and saves it; a second run loads the file and must serve the
// same bytes.
TEST_F(ProgramTest, SavedTableComesBackWithLoad) {
    const std::string file = (folder_ / "plu.json").string();
    std::string before;
    {
        EmulatorProcess program({"--items", "300", "--save", file});
        EXPECT_EQ(program.firstLine(),
                  "listening on 127.0.0.1:" + std::to_string(program.port()) + "\n");
        Connection connection(program.port());
        connection.send(
            makeRequest(http::verb::post, "/cgi/tbl/PLU", array({record(5000, "Новый")})));
        // The update reuses code 1, so it changes a name but not the number of items.
        connection.send(
            makeRequest(http::verb::post, "/cgi/tbl/PLU", array({record(1, "Изменён")}), " PATCH"));
        before = getFrom(program.port(), "/cgi/tbl/PLU").body();
        // Saved at every change, not only at exit: a killed emulator keeps its table too.
        EXPECT_EQ(readWholeFile(file), before);
        EXPECT_EQ(program.stop(), 0);
    }
    const auto table = nlohmann::json::parse(before);
    // 300 sample items plus the added code 5000; the update of code 1 adds none.
    ASSERT_EQ(table.size(), 301u);
    // The table comes in ascending code order, so the updated code 1 is first and the added 5000
    // last.
    EXPECT_EQ(table.front()["Name"], "Изменён");
    EXPECT_EQ(table.back()["Code"], 5000);

    EmulatorProcess loaded({"--load", file});
    EXPECT_EQ(getFrom(loaded.port(), "/cgi/tbl/PLU").body(), before);
    // Only the save file: nothing left behind from writing it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(ProgramTest, SaveAloneStartsFromTheSavedTable) {
    const std::string file = (folder_ / "plu.json").string();
    writeFileAtomically(file, "[" + record(42) + "]");
    EmulatorProcess program({"--save", file});
    // The comma after the number is part of the search, so a code such as 420 would not pass for
    // 42.
    EXPECT_NE(getFrom(program.port(), "/cgi/tbl/PLU").body().find("\"Code\":42,"),
              std::string::npos);
}

// Each command line must make the program exit with a non-zero status instead of serving.
TEST_F(ProgramTest, RefusesWhatItCannotServeSafely) {
    const std::string broken = (folder_ / "broken.json").string();
    // Valid JSON, but code 1 stands in it twice, which a table cannot hold.
    writeFileAtomically(broken, "[" + record(1) + "," + record(1) + "]");
    // In order: two addresses beyond loopback without permission, a port above 65535, 20 samples
    // for a table of at most 10, a table with a duplicate code, a file that does not exist, and an
    // unknown authentication mode.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--listen", "0.0.0.0:0"},
             {"--listen", "192.168.0.2:8080"},
             {"--listen", "127.0.0.1:99999"},
             {"--items", "20", "--max-items", "10"},
             {"--load", broken},
             {"--load", (folder_ / "missing.json").string()},
             {"--auth", "ntlm"},
         }) {
        EXPECT_NE(runToEnd(arguments), 0) << arguments[0] << " " << arguments[1];
    }
}

TEST(ListenAddress, LoopbackUnlessRemoteIsAllowed) {
    EXPECT_EQ(parseListenAddress("localhost:0", false).address, "127.0.0.1");
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    EXPECT_EQ(parseListenAddress("[::1]:8080", false).port, 8080);
    EXPECT_EQ(parseListenAddress("127.0.0.2:1", false).address, "127.0.0.2");
    EXPECT_THROW(parseListenAddress("0.0.0.0:8080", false), std::invalid_argument);
    EXPECT_EQ(parseListenAddress("0.0.0.0:8080", true).address, "0.0.0.0");
    EXPECT_THROW(parseListenAddress("127.0.0.1", false), std::invalid_argument);
    EXPECT_THROW(parseListenAddress("127.0.0.1:http", false), std::invalid_argument);
}

}  // namespace
}  // namespace korslenta::emulator::testing
