// The PLU table answer's reader, against another JSON parser: the same texts are JSON, and a JSON
// array of records reads to the same values (a number's text standing for the same number); and
// against itself: an answer's bytes read as its text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "register/JsonReading.h"
#include "register/plu/PluTableAnswer.h"
#include "tests/fuzz/JsonDifferential.h"

using namespace korslenta;
using namespace korslenta::fuzzing;

namespace {

// The records the other parser's document holds, or nothing when it is no table.
std::optional<MemberColumns> expectedTable(const nlohmann::json& document) {
    if (!document.is_array()) return std::nullopt;
    MemberColumns columns;
    for (const nlohmann::json& record : document) {
        if (!record.is_object()) return std::nullopt;
        for (int col = 0; col < kColumnCount; ++col) {
            const auto member = record.find(kMemberNames[col]);
            if (member == record.end()) return std::nullopt;
            const bool isName = col == kNameColumn;
            if (member->is_string()) {
                const std::string text = member->get<std::string>();
                if (!isName && !json::isNumberText(text)) return std::nullopt;
            } else if (isName || !member->is_number()) {
                return std::nullopt;
            }
            columns[std::size_t(col)] << QString();  // a place: values are compared below
        }
    }
    return columns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in = input(data, size);
    const PluTableReading reading = readPluTableAnswer(in.text);
    // The answer as it comes over the wire reads as its text does, from its bytes where they
    // are that text's UTF-8.
    const AnswerBody answer(std::string("application/json"), in.bytes);
    const PluTableReading fromText = readPluTableAnswer(answer.text());
    const PluTableReading fromAnswer = readPluTableAnswer(json::Utf8Text::of(answer));
    if (fromAnswer.fault != fromText.fault || fromAnswer.columns != fromText.columns) {
        std::fprintf(stderr, "the answer's bytes read otherwise than its text\n");
        std::abort();
    }
    if (!in.compared) return 0;

    const bool whole = json::isWholeJson(in.text);
    const nlohmann::json other = otherParse(in.bytes);
    if (whole == other.is_discarded()) differs("whole JSON or not");
    if (other.is_discarded()) {
        if (reading.read()) differs("a table read from no JSON");
        return 0;
    }
    const std::optional<MemberColumns> expected = expectedTable(other);
    if (expected.has_value() != reading.read()) differs("a table or not");
    if (!expected) return 0;
    for (int col = 0; col < kColumnCount; ++col) {
        const QStringList& ours = reading.columns[std::size_t(col)];
        if (ours.size() != qsizetype(other.size())) differs("the count of records");
        for (qsizetype n = 0; n < ours.size(); ++n)
            if (!sameScalar(other[std::size_t(n)][kMemberNames[col]], ours[n])) differs("a value");
    }
    return 0;
}
