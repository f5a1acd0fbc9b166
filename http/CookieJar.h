#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korslenta {

// The cookies one client holds, per host. A later Set-Cookie of the same name replaces the value
// in place; "Max-Age" of 0 or less removes it. Path and domain attributes are not consulted: a
// client talks to one register only.
class CookieJar {
public:
    void store(const std::string& host, const std::string& setCookieValue);
    // "name=value; name2=value2" for the host, or empty.
    std::string headerFor(const std::string& host) const;

private:
    struct Cookie {
        std::string host;
        std::string name;
        std::string value;
    };
    std::vector<Cookie> cookies_;
};

}  // namespace korslenta
