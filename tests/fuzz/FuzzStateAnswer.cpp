// The state answer's reader, against another JSON parser: what it reads of a JSON text is every
// model and serial member that parser finds, at any depth; a text that is no JSON gives none.
#include <cstddef>
#include <cstdint>

#include "register/StateValues.h"
#include "tests/fuzz/JsonDifferential.h"

using namespace korslenta;
using namespace korslenta::fuzzing;

namespace {

// Every scalar member of that name at any depth.
void collect(const nlohmann::json& value, const char* name, std::vector<nlohmann::json>& out) {
    if (value.is_object()) {
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (member.key() == name && member->is_primitive()) out.push_back(*member);
            collect(*member, name, out);
        }
    } else if (value.is_array()) {
        for (const nlohmann::json& item : value) collect(item, name, out);
    }
}

void compare(const nlohmann::json& other, const char* name, const QStringList& ours) {
    std::vector<nlohmann::json> expected;
    collect(other, name, expected);
    // The other parser keeps one member of a name per object; ours keeps each.
    if (expected.empty() != ours.isEmpty()) differs(name);
    for (const nlohmann::json& value : expected)
        if (std::none_of(ours.begin(), ours.end(),
                         [&value](const QString& text) { return sameScalar(value, text); }))
            differs(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in = input(data, size);
    const StateValues state = readStateAnswer(in.text);
    if (!in.compared) return 0;
    const nlohmann::json other = otherParse(in.bytes);
    if (other.is_discarded()) {
        if (!state.models.isEmpty() || !state.serials.isEmpty()) differs("values from no JSON");
        return 0;
    }
    compare(other, "model", state.models);
    compare(other, "serial", state.serials);
    return 0;
}
