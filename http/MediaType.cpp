/*
 * Splits a Content-Type value into a lower-case type and subtype and a map of parameters.
 * MediaType::parse cuts off the part before the first semicolon, then walks from one semicolon to
 * the next, storing each name in lower case, so parameter() finds a name only when asked in lower
 * case. Text that does not fit leaves fields empty or parameters absent; no error is raised.
 */
#include "http/MediaType.h"

#include <algorithm>

namespace korslenta {

std::string toLowerAscii(std::string text) {
    // Only A to Z change, whatever the locale; bytes above 127 pass through.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); });
    return text;
}

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

MediaType MediaType::parse(const std::string& contentType) {
    MediaType media;
    std::size_t pos = contentType.find(';');
    const std::string essence = toLowerAscii(trimBlanks(contentType.substr(0, pos)));
    const auto slash = essence.find('/');
    media.type = trimBlanks(essence.substr(0, slash));
    if (slash != std::string::npos) media.subtype = trimBlanks(essence.substr(slash + 1));

    while (pos != std::string::npos && pos < contentType.size()) {
        const std::size_t start = pos + 1;
        const std::size_t equals = contentType.find('=', start);
        if (equals == std::string::npos) break;
        const std::string name =
            toLowerAscii(trimBlanks(contentType.substr(start, equals - start)));
        std::string value;
        std::size_t i = equals + 1;
        while (i < contentType.size() && (contentType[i] == ' ' || contentType[i] == '\t')) ++i;
        if (i < contentType.size() && contentType[i] == '"') {
            // A semicolon inside quotes belongs to the value, and a backslash makes the next
            // character literal, so an escaped quote does not end it.
            for (++i; i < contentType.size() && contentType[i] != '"'; ++i) {
                if (contentType[i] == '\\' && i + 1 < contentType.size()) ++i;
                value += contentType[i];
            }
            pos = contentType.find(';', i);
        } else {
            pos = contentType.find(';', i);
            value = trimBlanks(contentType.substr(i, pos == std::string::npos ? pos : pos - i));
        }
        // emplace keeps the first value when a name occurs twice.
        if (!name.empty()) media.parameters.emplace(name, value);
    }
    return media;
}

std::optional<std::string> MediaType::parameter(const std::string& lowerName) const {
    const auto it = parameters.find(lowerName);
    if (it == parameters.end()) return std::nullopt;
    return it->second;
}

}  // namespace korslenta
