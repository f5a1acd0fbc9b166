#include "register/JsonShape.h"

#include <nlohmann/json.hpp>

#include <future>

namespace korslenta {

namespace {

constexpr qsizetype kHalvesFrom = 256 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool accepts(const char* begin, const char* end) {
    // accept() runs the SAX parser without keeping what it reads; its stack is its own, so a
    // deeply nested answer costs memory, not the call stack.
    return nlohmann::json::accept(begin, end);
}

// A comma between two elements of the top-level array at or after the middle of the text, found
// by following strings (with their escapes) and brackets from the start; -1 when the text does
// not open with an array or has no such comma. On a text that is not JSON the comma may be
// anywhere: the halves then decide, and they fail as the whole does.
qsizetype commaNearTheMiddle(const QByteArray& utf8) {
    const char* const text = utf8.constData();
    const qsizetype size = utf8.size();
    qsizetype at = 0;
    while (at < size && isBlank(text[at])) ++at;
    if (at == size || text[at] != '[') return -1;
    int depth = 0;
    bool inString = false;
    for (; at < size; ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                if (--depth <= 0) return -1;  // the array closed before the middle
                break;
            case ',':
                if (depth == 1 && at >= size / 2) return at;
                break;
        }
    }
    return -1;
}

}  // namespace

bool isWholeJsonInHalves(const QByteArray& utf8) {
    const qsizetype comma = commaNearTheMiddle(utf8);
    if (comma < 0) return accepts(utf8.cbegin(), utf8.cend());
    const char* const text = utf8.constData();
    // Neither part may be an empty array: "[]" and "[]" would pass for "[,]".
    qsizetype before = comma - 1;
    while (isBlank(text[before])) --before;  // the opening bracket stops it
    qsizetype after = comma + 1;
    while (after < utf8.size() && isBlank(text[after])) ++after;
    if (text[before] == '[' || (after < utf8.size() && text[after] == ']')) return false;

    const QByteArray first = utf8.left(comma) + ']';
    const QByteArray second = '[' + utf8.sliced(comma + 1);
    std::future<bool> firstWhole =
        std::async(std::launch::async, [&first] { return accepts(first.cbegin(), first.cend()); });
    const bool secondWhole = accepts(second.cbegin(), second.cend());
    return firstWhole.get() && secondWhole;
}

bool isWholeJson(const QByteArray& utf8) {
    if (utf8.size() >= kHalvesFrom) return isWholeJsonInHalves(utf8);
    return accepts(utf8.cbegin(), utf8.cend());
}

bool isWholeJson(QStringView text) {
    return isWholeJson(text.toUtf8());
}

}  // namespace korslenta
