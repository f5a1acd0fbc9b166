// Many clients at once, each writing its own codes: nothing may be lost or mixed up.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <set>
#include <thread>

#include "tests/emulator/LoopbackHttp.h"

namespace korslenta::emulator::testing {
namespace {

TEST(Concurrency, FiftyClientsWritingTheirOwnCodesLoseNothing) {
    constexpr int kClients = 50;
    constexpr int kBatches = 3;
    constexpr int kPerBatch = 20;
    Emulator emulator;
    std::atomic<int> failures = 0;
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            try {
                for (int batch = 0; batch < kBatches; ++batch) {
                    std::vector<std::string> records;
                    for (int i = 0; i < kPerBatch; ++i) {
                        const int code = client * 1000 + batch * kPerBatch + i + 1;
                        records.push_back(record(code, "Клиент " + std::to_string(client)));
                    }
                    // A fresh connection per batch, as the client makes a fresh HttpClient.
                    if (emulator.post(array(records)).body() != "[]") ++failures;
                    // Updates interleave with the adds of the others.
                    if (emulator.post(array({records.front()}), " PATCH").body() != "[]")
                        ++failures;
                }
            } catch (const std::exception&) {
                ++failures;
            }
        });
    }
    for (auto& c : clients) c.join();
    EXPECT_EQ(failures, 0);

    const auto table = nlohmann::json::parse(emulator.get("/cgi/tbl/PLU").body());
    ASSERT_EQ(table.size(), std::size_t(kClients * kBatches * kPerBatch));
    for (const auto& item : table) {
        const int code = item["Code"];
        EXPECT_EQ(item["Name"], "Клиент " + std::to_string(code / 1000)) << code;
    }
}

}  // namespace
}  // namespace korslenta::emulator::testing
