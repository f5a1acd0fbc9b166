#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korslenta {

// Cell texts of short values, made once and then shared by every cell that holds the same value:
// an item table's departments, groups, taxes, flags and quantities repeat row after row, and each
// cell then holds the one text (Qt shares it until a cell is changed) instead of a heap block of
// its own. A reader keeps one for the values of one kind (numbers as they stand in the file).
//
// Direct-mapped: a value that meets another in its slot takes the slot over, so a column of
// values that never repeat costs the others a few makings again, never memory.
class RepeatedTexts {
public:
    static constexpr std::size_t kLongest = 8;

    // The text of the value's bytes: make() the first time its slot sees them, then the same.
    // A null text from make() is given back and not kept.
    template <class Make>
    QString operator()(std::string_view value, Make&& make) {
        if (value.empty() || value.size() > kLongest) return make();
        std::uint64_t key = 0;
        std::memcpy(&key, value.data(), value.size());
        Slot& slot = slots_[(key * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits)];
        if (slot.key == key && slot.length == value.size()) return slot.text;
        QString text = make();
        if (text.isNull()) return text;
        slot.key = key;
        slot.length = value.size();
        slot.text = text;
        return text;
    }

private:
    static constexpr int kSlotBits = 9;
    struct Slot {
        std::uint64_t key = 0;
        std::size_t length = 0;  // 0: the slot is free
        QString text;
    };
    std::array<Slot, std::size_t(1) << kSlotBits> slots_;
};

}  // namespace korslenta
