#pragma once

#include <map>
#include <optional>
#include <string>

namespace korslenta {

// A Content-Type value taken apart: "text/html; charset=UTF-8" gives type "text", subtype
// "html" (both lower-case) and the parameter charset = "UTF-8" (names lower-case, values with
// their quotes removed).
struct MediaType {
    std::string type;
    std::string subtype;
    std::map<std::string, std::string> parameters;

    static MediaType parse(const std::string& contentType);

    std::string full() const { return type + "/" + subtype; }
    std::optional<std::string> parameter(const std::string& lowerName) const;
};

std::string toLowerAscii(std::string text);
std::string trimBlanks(const std::string& text);

}  // namespace korslenta
