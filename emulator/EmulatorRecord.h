#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korslenta::emulator {

// Error codes the register puts into the member "e" of a refused record.
inline constexpr std::string_view kErrorExists = "x3C";  // the code is held already
inline constexpr std::string_view kErrorMalformed =
    "xC2";  // not valid JSON, a member missing or mistyped
inline constexpr std::string_view kErrorUnknown =
    "x3D";                                             // PATCH of a code the register does not hold
inline constexpr std::string_view kErrorFull = "x3E";  // the table holds its maximum of items

// One record as the register answers it: members Code, Name, Price, Dep, Grp, Tax, Qty, Flg in
// that order, no white space. The client cuts values out of this text with patterns, so the layout
// is part of the interface, not a matter of taste.
struct PluRecord {
    std::uint64_t code = 0;
    std::string text;
};

// The record an element of a write stands for, or nullopt when a member is missing or mistyped.
// Members beyond the eight are ignored.
std::optional<PluRecord> recordFromJson(const nlohmann::json& element);

// One element of a write's array as far as it could be made out: the record when it is valid, and
// the code whenever one can be recovered (to name the record in the refusal).
struct IncomingRecord {
    std::optional<std::uint64_t> code;
    std::optional<PluRecord> record;
};

// Thrown for a body that is not a JSON array at all (answered 400).
class NotAnArray : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits a write's body into its records. The client builds its arrays by joining cell texts, so
// one bad cell (an unescaped quote in a name) makes the whole body invalid JSON; such a body is
// cut at the record boundaries so that only the broken record is refused.
std::vector<IncomingRecord> parseWriteBody(std::string_view body);

// A sample record with a Cyrillic name, for tables generated at start.
PluRecord sampleRecord(std::uint64_t code);

}  // namespace korslenta::emulator
