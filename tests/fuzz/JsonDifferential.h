#pragma once

// What the readers of register answers are held to: on every input that is UTF-8 both ways, the
// JSON parser of another library says whether the text is JSON, and gives the values.
#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korslenta::fuzzing {

// The input as the readers get it (text, as the HTTP client hands it on), when it turns back into
// the same bytes; inputs that are no UTF-8 are read for crashes alone.
inline std::optional<QString> sameText(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes) return std::nullopt;
    return text;
}

// Deeper nesting than the reader's limit (1024) is refused by it and taken by the other parser.
inline bool nestedTooDeep(const QByteArray& bytes) {
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > 1000) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// An object that names a member twice: JSON leaves what it means to the reader (one parser keeps
// the last value, ours read every value and refuse one that is wrong), so neither is the other's
// judge there.
inline bool repeatsMemberName(const QByteArray& bytes) {
    using Json = nlohmann::json;
    std::vector<std::set<std::string>> open;
    bool repeated = false;
    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) open.emplace_back();
        if (event == Json::parse_event_t::object_end && !open.empty()) open.pop_back();
        if (event == Json::parse_event_t::key && !open.empty() &&
            !open.back().insert(parsed.get<std::string>()).second)
            repeated = true;
        return true;
    };
    static_cast<void>(Json::parse(bytes.cbegin(), bytes.cend(), watch, false));
    return repeated;
}

// One input: its bytes, the text the reader gets, and whether the other parser's word applies
// (the text is UTF-8 both ways, nested no deeper than the reader reads, holds no NUL, where the
// other parser takes the text to end, and names no member of an object twice).
struct Input {
    QByteArray bytes;
    QString text;
    bool compared = false;
};

inline Input input(const std::uint8_t* data, std::size_t size) {
    Input in{QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), {}, false};
    const std::optional<QString> text = sameText(in.bytes);
    in.text = text ? *text : QString::fromUtf8(in.bytes);
    in.compared = text && !nestedTooDeep(in.bytes) && !in.bytes.contains('\0') &&
                  !repeatsMemberName(in.bytes);
    return in;
}

inline bool holdsNumberBeyondDouble(const nlohmann::json& value) {
    if (value.is_number_float()) return !std::isfinite(value.get<double>());
    if (!value.is_structured()) return false;
    return std::any_of(value.begin(), value.end(), holdsNumberBeyondDouble);
}

// The other parser's document; discarded when it refuses the text, and when it holds a number
// no double holds (such as 1E400), which it takes as infinity and our readers refuse.
inline nlohmann::json otherParse(const QByteArray& bytes) {
    nlohmann::json document = nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (holdsNumberBeyondDouble(document))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return document;
}

// Whether a text one of our readers gave for a scalar stands for the other parser's value: a
// string decoded, a number the same number (its text as written), true, false and null as such.
inline bool sameScalar(const nlohmann::json& value, const QString& ours) {
    if (value.is_string()) return ours == QString::fromStdString(value.get<std::string>());
    if (value.is_number()) {
        const std::string text = ours.toStdString();
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        return !text.empty() && *end == '\0' && number == value.get<double>();
    }
    return ours == QString::fromStdString(value.dump());
}

[[noreturn]] inline void differs(const char* what) {
    std::fprintf(stderr, "differs from the other parser: %s\n", what);
    std::abort();
}

}  // namespace korslenta::fuzzing
