/*
 * Keeps name and value pairs per host in a flat list and writes them back as one Cookie value.
 * store and headerFor compare the host text exactly, so both must be given the same spelling.
 * Cookies are sent in the order they were first stored, since a new value is put in the old one's
 * place.
 */
#include "http/CookieJar.h"

#include <algorithm>

#include "http/MediaType.h"

namespace korslenta {

void CookieJar::store(const std::string& host, const std::string& setCookieValue) {
    const std::size_t semicolon = setCookieValue.find(';');
    const std::string pair = setCookieValue.substr(0, semicolon);
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos) return;
    const std::string name = trimBlanks(pair.substr(0, equals));
    const std::string value = trimBlanks(pair.substr(equals + 1));
    if (name.empty()) return;

    bool expired = false;
    std::size_t pos = semicolon;
    while (pos != std::string::npos) {
        const std::size_t next = setCookieValue.find(';', pos + 1);
        const std::string attribute = trimBlanks(
            setCookieValue.substr(pos + 1, next == std::string::npos ? next : next - pos - 1));
        // Of several Max-Age attributes the last readable one decides; one that is no number, or
        // too large for a long, leaves the verdict as it was.
        if (toLowerAscii(attribute.substr(0, 8)) == "max-age=") {
            try {
                expired = std::stol(attribute.substr(8)) <= 0;
            } catch (const std::exception&) {
            }
        }
        pos = next;
    }

    const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) {
        return c.host == host && c.name == name;
    });
    // An expired cookie that is not held is simply ignored.
    if (expired) {
        if (same != cookies_.end()) cookies_.erase(same);
    } else if (same != cookies_.end()) {
        same->value = value;
    } else {
        cookies_.push_back({host, name, value});
    }
}

std::string CookieJar::headerFor(const std::string& host) const {
    std::string header;
    for (const Cookie& cookie : cookies_) {
        if (cookie.host != host) continue;
        if (!header.empty()) header += "; ";
        header += cookie.name + "=" + cookie.value;
    }
    return header;
}

}  // namespace korslenta
