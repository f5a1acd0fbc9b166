// The reader of answers to writes, against another JSON parser: a body is read exactly when it is
// blank or JSON, and names one refusal for every object holding a scalar Code or e.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "register/plu/WriteAnswer.h"
#include "tests/fuzz/JsonDifferential.h"

using namespace korslenta;
using namespace korslenta::fuzzing;

namespace {

// The scalar Code and e of one object, null where it has none. Both point into the parsed
// document, so that document must outlive them.
struct Expected {
    const nlohmann::json* code = nullptr;
    const nlohmann::json* error = nullptr;
};

// Inner objects are added before the object around them: {"Code":1,"x":{"e":"a"}} gives the one
// with e first. The caller therefore matches without regard to order.
void collect(const nlohmann::json& value, std::vector<Expected>& out) {
    if (value.is_object()) {
        Expected refusal;
        for (auto member = value.begin(); member != value.end(); ++member) {
            // A JSON null counts as primitive, so "Code":null sets the pointer and is expected as
            // a refusal.
            if (member->is_primitive() && member.key() == "Code") refusal.code = &*member;
            if (member->is_primitive() && member.key() == "e") refusal.error = &*member;
            collect(*member, out);
        }
        if (refusal.code || refusal.error) out.push_back(refusal);
    } else if (value.is_array()) {
        for (const nlohmann::json& item : value) collect(item, out);
    }
}

// A null QString stands for a missing member. An empty string is a value, so "Code":"" needs a
// text that is empty but not null.
bool same(const nlohmann::json* value, const QString& ours) {
    return value ? !ours.isNull() && sameScalar(*value, ours) : ours.isNull();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in = input(data, size);
    const WriteAnswerReading reading = readWriteAnswer(in.text);
    if (!in.compared) return 0;
    // True for an empty body too. Blank bodies are settled before otherParse, since the JSON
    // parser refuses them while the reader must take them.
    const bool blank = std::all_of(in.bytes.begin(), in.bytes.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    });
    if (blank) {
        if (!reading.read || !reading.refusals.isEmpty()) differs("a blank body");
        return 0;
    }
    const nlohmann::json other = otherParse(in.bytes);
    // One flag means success and the other failure, so equal flags are the disagreement.
    if (reading.read == other.is_discarded()) differs("read or not");
    if (other.is_discarded()) return 0;
    std::vector<Expected> expected;
    collect(other, expected);
    if (expected.size() != std::size_t(reading.refusals.size())) differs("the count of refusals");
    // An expected refusal can be claimed once only. With the counts already equal, two refusals
    // alike need two such objects in the document.
    std::vector<bool> used(expected.size());
    for (const Refusal& refusal : reading.refusals) {
        std::size_t n = 0;
        while (n < expected.size() && (used[n] || !same(expected[n].code, refusal.code) ||
                                       !same(expected[n].error, refusal.error)))
            ++n;
        // differs ends the process, so n is a valid index below.
        if (n == expected.size()) differs("a refusal");
        used[n] = true;
    }
    return 0;
}
