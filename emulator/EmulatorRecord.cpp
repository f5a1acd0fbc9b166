/*
 * Turns the body of a write into records and gives each valid one its fixed text layout. A body
 * that parses as JSON is taken element by element; one that does not is cut at record boundaries
 * and each piece is parsed on its own. Both ways end in recordFromJson, which checks the eight
 * members and rebuilds the text. sampleRecord goes through the same function, so generated items
 * are laid out like written ones.
 */
#include "emulator/EmulatorRecord.h"

#include <array>
#include <charconv>
#include <regex>

namespace korslenta::emulator {
namespace {

using nlohmann::json;

std::string dumpValue(const json& value) {
    // Names go out as UTF-8 bytes, not \u escapes: the client reads answers byte by byte and
    // joins two-byte sequences, which is how it expects Cyrillic to arrive.
    return value.dump(-1, ' ', false, json::error_handler_t::strict);
}

// The pointer leads into the object itself and is valid only while that object lives unchanged.
const json* member(const json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// The parser stores whole numbers without a minus sign as unsigned, so -5, 5.0 and "5" all fail
// here, and zero fails the last test.
bool isCode(const json* value) {
    return value && value->is_number_unsigned() && value->get<std::uint64_t>() > 0;
}
// True for signed and unsigned integers alike: 0 and -1 pass, 1.0 does not.
bool isWhole(const json* value) {
    return value && value->is_number_integer();
}
bool isNumber(const json* value) {
    return value && value->is_number();
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::uint64_t> codeOf(const json& element) {
    if (!element.is_object()) return std::nullopt;
    const json* code = member(element, "Code");
    if (!isCode(code)) return std::nullopt;
    return code->get<std::uint64_t>();
}

// The code of a record that does not parse, if its Code member is still readable.
std::optional<std::uint64_t> codeInBrokenRecord(std::string_view fragment) {
    // From {"Code":17,"Name":"a"b"} this recovers 17. The comma or brace required after the digits
    // keeps 17.5 from being read as 17, and 19 digits always fit into 64 bits.
    static const std::regex codePattern(R"re("Code"\s*:\s*([0-9]{1,19})\s*[,}])re");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(fragment.begin(), fragment.end(), match, codePattern))
        return std::nullopt;
    std::uint64_t code = 0;
    const auto digits = match[1];
    auto [end, error] = std::from_chars(&*digits.first, &*digits.first + digits.length(), code);
    if (error != std::errc() || code == 0) return std::nullopt;
    return code;
}

IncomingRecord fromElement(const json& element) {
    return {codeOf(element), recordFromJson(element)};
}

IncomingRecord fromFragment(std::string_view fragment) {
    // The last argument turns exceptions off: a syntax error gives a discarded value instead.
    json element = json::parse(fragment, nullptr, false);
    if (!element.is_discarded()) return fromElement(element);
    return {codeInBrokenRecord(fragment), std::nullopt};
}

// Start of the next record after a "}" at position close: optional blanks, ",", optional blanks,
// "{", optional blanks, "\"Code\"". Requiring the Code key keeps a "},{" inside a name from
// splitting the record.
std::optional<std::size_t> nextRecordStart(std::string_view inner, std::size_t close) {
    std::size_t i = close + 1;
    while (i < inner.size() && isSpace(inner[i])) ++i;
    if (i >= inner.size() || inner[i] != ',') return std::nullopt;
    ++i;
    while (i < inner.size() && isSpace(inner[i])) ++i;
    if (i >= inner.size() || inner[i] != '{') return std::nullopt;
    std::size_t start = i++;
    while (i < inner.size() && isSpace(inner[i])) ++i;
    // The key with its quotes is six characters. i is never beyond the size here, so substr does
    // not throw; at the very end it gives an empty view.
    if (inner.substr(i, 6) != "\"Code\"") return std::nullopt;
    return start;
}

std::vector<IncomingRecord> splitBrokenArray(std::string_view inner) {
    std::vector<IncomingRecord> records;
    std::size_t start = 0;
    for (std::size_t close = inner.find('}'); close != std::string_view::npos;
         close = inner.find('}', close + 1)) {
        // In {"Code":1},{"Code":2} the first "}" is followed by a new record, so the piece up to
        // and including it is cut off and start moves to the second "{". A "}" without such a
        // follower stays inside the current piece.
        if (auto next = nextRecordStart(inner, close)) {
            records.push_back(fromFragment(trimmed(inner.substr(start, close + 1 - start))));
            start = *next;
            close = *next;
        }
    }
    // The last record has no boundary after it and is taken here. A body without any boundary
    // therefore becomes one single piece.
    std::string_view last = trimmed(inner.substr(start));
    if (!last.empty() || !records.empty()) records.push_back(fromFragment(last));
    return records;
}

}  // namespace

std::optional<PluRecord> recordFromJson(const json& element) {
    if (!element.is_object()) return std::nullopt;
    const json* code = member(element, "Code");
    const json* name = member(element, "Name");
    const json* price = member(element, "Price");
    const json* dep = member(element, "Dep");
    const json* grp = member(element, "Grp");
    const json* tax = member(element, "Tax");
    const json* qty = member(element, "Qty");
    const json* flg = member(element, "Flg");
    // The helpers count a null pointer as a failure, so a missing member and a mistyped one are
    // refused alike; name has no helper and needs its own null test.
    if (!isCode(code) || !name || !name->is_string() || !isNumber(price) || !isWhole(dep) ||
        !isWhole(grp) || !isWhole(tax) || !isNumber(qty) || !isWhole(flg)) {
        return std::nullopt;
    }
    // The text is assembled by hand because nlohmann::json sorts object members by name, which
    // would put Dep before Name. The values come from the parsed form, so a price sent as 10.50
    // goes out as 10.5.
    PluRecord record;
    record.code = code->get<std::uint64_t>();
    std::string& t = record.text;
    t.reserve(96);
    t += "{\"Code\":";
    t += std::to_string(record.code);
    t += ",\"Name\":";
    t += dumpValue(*name);
    t += ",\"Price\":";
    t += dumpValue(*price);
    t += ",\"Dep\":";
    t += dumpValue(*dep);
    t += ",\"Grp\":";
    t += dumpValue(*grp);
    t += ",\"Tax\":";
    t += dumpValue(*tax);
    t += ",\"Qty\":";
    t += dumpValue(*qty);
    t += ",\"Flg\":";
    t += dumpValue(*flg);
    t += '}';
    return record;
}

std::vector<IncomingRecord> parseWriteBody(std::string_view body) {
    json parsed = json::parse(body, nullptr, false);
    if (!parsed.is_discarded()) {
        if (!parsed.is_array()) throw NotAnArray("the body is JSON but not an array");
        std::vector<IncomingRecord> records;
        records.reserve(parsed.size());
        for (const json& element : parsed) records.push_back(fromElement(element));
        return records;
    }
    std::string_view text = trimmed(body);
    // The size test comes first because front and back need a non-empty text.
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        throw NotAnArray("the body is not a JSON array");
    }
    return splitBrokenArray(text.substr(1, text.size() - 2));
}

PluRecord sampleRecord(std::uint64_t code) {
    static const std::array<const char*, 12> kNames = {
        "Хлеб пшеничный",  "Молоко 2,5%",  "Кефир",         "Сыр твёрдый",
        "Масло сливочное", "Яйца С1",      "Сахар",         "Гречка",
        "Чай чёрный",      "Кофе молотый", "Вода питьевая", "Печенье овсяное"};
    // Spreads prices over 1.00 to 999.99 in a repeatable way: code 13 gives 102947 % 99900 = 3047,
    // plus 100 is 3147, so 31.47.
    const std::uint64_t kopecks = 100 + (code * 7919) % 99900;
    json element = {
        {"Code", code},
        {"Name", std::string(kNames[code % kNames.size()]) + " " + std::to_string(code)},
        {"Price", double(kopecks) / 100.0},
        {"Dep", 1 + code % 4},
        {"Grp", 1 + code % 9},
        {"Tax", code % 3},
        {"Qty", code % 5 == 0 ? json(0.5) : json(0)},
        {"Flg", 0}};
    // The members above have the types recordFromJson wants, but it refuses code 0, so the caller
    // must pass a code of at least 1.
    return *recordFromJson(element);
}

}  // namespace korslenta::emulator
