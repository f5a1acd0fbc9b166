#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "emulator/EmulatorRecord.h"

namespace korslenta::emulator {

// The register's PLU table: records by code, at most maxItems of them. Not thread-safe; the
// register core guards it.
class PluTable {
public:
    enum class Outcome { taken, exists, unknown, full };

    explicit PluTable(std::size_t maxItems) : maxItems_(maxItems) {}

    Outcome add(PluRecord record);
    Outcome update(PluRecord record);
    void clear();

    std::size_t size() const { return records_.size(); }
    std::size_t maxItems() const { return maxItems_; }
    bool holds(std::uint64_t code) const { return records_.contains(code); }

    // The whole table as the register answers it: one JSON array sorted by code, no white space.
    // Kept until the next change, since clients read far more often than they write.
    const std::string& arrayText() const;

    // Replaces the table with the records of a JSON array (a saved table). Throws
    // std::runtime_error naming the first record that is not a valid, new record, or when the
    // array holds more than maxItems records.
    void loadArray(std::string_view text);

private:
    std::map<std::uint64_t, std::string> records_;
    std::size_t maxItems_;
    mutable std::string arrayText_;
    mutable bool arrayTextValid_ = false;
};

}  // namespace korslenta::emulator
