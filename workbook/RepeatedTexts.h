#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

namespace korslenta {

// Cell texts of short values, made once and then shared by every cell that holds the same value:
// an item table's departments, groups, taxes, flags and quantities repeat row after row, and each
// cell then holds the one text (Qt shares it until a cell is changed) instead of a heap block of
// its own. A reader keeps one for the values of one kind (numbers as they stand in the file).
//
// Direct-mapped: a value whose slot holds another takes the slot over when it comes a second time
// in a row of such meetings, so that a column of values that never repeat (codes, prices) costs
// the values that do neither their slots nor a text made again, and costs no shared text itself.
class RepeatedTexts {
public:
    static constexpr std::size_t kLongest = 8;

    // The text of the value's bytes: make() the first time its slot keeps them, then the same.
    // A null text from make() is given back and not kept.
    template <class Make>
    QString operator()(std::string_view value, Make&& make) {
        if (value.empty() || value.size() > kLongest) return make();
        const std::uint64_t key = keyOf(value);
        Slot& slot = slots_[(key * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits)];
        if (slot.key == key && slot.length == value.size()) return slot.text;
        QString text = make();
        if (text.isNull()) return text;
        if (slot.length != 0 && (slot.passingKey != key || slot.passingLength != value.size())) {
            slot.passingKey = key;
            slot.passingLength = value.size();
            return text;
        }
        slot.key = key;
        slot.length = value.size();
        slot.passingLength = 0;
        slot.text = text;
        return text;
    }

private:
    static constexpr int kSlotBits = 9;

    // The bytes of a value of 1 to 8 bytes as a number that, with the length, tells it apart from
    // every other: two loads that overlap cover them all, with no call of memcpy.
    static std::uint64_t keyOf(std::string_view value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
        const std::size_t n = value.size();
        if (n >= 4) return std::uint64_t(load4(bytes)) | std::uint64_t(load4(bytes + n - 4)) << 32;
        return std::uint64_t(bytes[0]) | std::uint64_t(bytes[n / 2]) << 8 |
               std::uint64_t(bytes[n - 1]) << 16;
    }
    static std::uint32_t load4(const unsigned char* bytes) {
        return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
               std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    }

    struct Slot {
        std::uint64_t key = 0;
        std::size_t length = 0;  // 0: the slot is free
        // The last other value that met the slot since it was taken, by key and length (0: none).
        std::uint64_t passingKey = 0;
        std::size_t passingLength = 0;
        QString text;
    };
    std::array<Slot, std::size_t(1) << kSlotBits> slots_;
};

}  // namespace korslenta
