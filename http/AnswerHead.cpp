/*
 * Turns the head lines of an HTTP answer into a status, a reason and a list of header fields, and
 * then decides from these how the body ends. Parsing comes first, and the framing step works only
 * on its result. Header names are compared ignoring ASCII case wherever a field is looked up. What
 * cannot be understood in the status line or in Content-Length ends in a Malformed error, while
 * odd header lines are passed over.
 */
#include "http/AnswerHead.h"

#include <charconv>

#include "http/HttpClient.h"
#include "http/MediaType.h"

namespace korslenta {

namespace {

// Folds only A to Z, whatever the locale, so "Content-length" matches "Content-Length" and bytes
// above 0x7F must be equal as they are.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

[[noreturn]] void malformed(const std::string& what) {
    throw HttpError(HttpFailure::Malformed, "Invalid answer head: " + what);
}

// "HTTP/1.0 401 Unauthorized", "HTTP/1.1 200" and "HTTP/1.1  200  OK" all name their status.
void parseStatusLine(std::string_view line, HttpAnswer& answer) {
    // Without a blank the word is the whole line: "HTTP/1.1" alone passes the protocol test and
    // then fails for want of a status code.
    const std::size_t wordEnd = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view word = line.substr(0, wordEnd);
    if (word.size() < 5 || !equalIgnoringCase(word.substr(0, 5), "HTTP/"))
        malformed("no status line");
    // Only the exact text "1.0" gives 10; every other version text, even an empty one, counts as
    // 11.
    answer.version = word.substr(5) == "1.0" ? 10 : 11;

    std::size_t at = wordEnd;
    while (at < line.size() && isBlank(line[at])) ++at;
    // The loop takes up to four digits so that a number that is too long shows itself: "2000"
    // gives four and is refused instead of being read as 200. "200OK" is refused because no blank
    // follows the digits.
    const std::size_t digitsStart = at;
    while (at < line.size() && at - digitsStart < 4 && line[at] >= '0' && line[at] <= '9') ++at;
    const std::size_t digits = at - digitsStart;
    if (digits != 3 || (at < line.size() && !isBlank(line[at]))) malformed("no status code");
    std::from_chars(line.data() + digitsStart, line.data() + at, answer.status);
    // Three digits can still be too small: "099" reads as 99.
    if (answer.status < 100) malformed("no status code");

    while (at < line.size() && isBlank(line[at])) ++at;
    answer.reason = trimBlanks(std::string(line.substr(at)));
}

// "12", or a list of equal values such as "12, 12" (a header sent twice and joined).
std::optional<std::uint64_t> contentLength(const std::string& value) {
    // Holds the value all items so far agree on. For "12, 12" the first item sets 12, the second
    // matches it and ends the text, and 12 is returned; "12, 13" gives nothing.
    std::optional<std::uint64_t> length;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        const std::string item = trimBlanks(value.substr(start, comma - start));
        std::uint64_t parsed = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), parsed);
        // The end check refuses "12a", where the number stops early, and ec refuses signs and
        // values beyond 64 bits. An empty item, as after the comma in "12,", is refused too.
        if (item.empty() || ec != std::errc() || end != item.data() + item.size()) return {};
        if (length && *length != parsed) return {};
        length = parsed;
        if (comma == value.size()) return length;
        start = comma + 1;
    }
}

// Looks at each item of the list, so "gzip, chunked" counts; an item must be the bare word apart
// from blanks and case.
bool namesChunked(const std::string& transferEncoding) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma =
            std::min(transferEncoding.find(',', start), transferEncoding.size());
        if (equalIgnoringCase(trimBlanks(transferEncoding.substr(start, comma - start)), "chunked"))
            return true;
        if (comma == transferEncoding.size()) return false;
        start = comma + 1;
    }
}

}  // namespace

// With a repeated header the one that arrived first wins; fieldValues gives them all in order of
// arrival.
std::optional<std::string> HttpAnswer::field(std::string_view name) const {
    for (const auto& [fieldName, value] : fields)
        if (equalIgnoringCase(fieldName, name)) return value;
    return std::nullopt;
}

std::vector<std::string> HttpAnswer::fieldValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [fieldName, value] : fields)
        if (equalIgnoringCase(fieldName, name)) values.push_back(value);
    return values;
}

HttpAnswer parseAnswerHead(const std::vector<std::string>& lines) {
    HttpAnswer answer;
    if (lines.empty()) malformed("no status line");
    parseStatusLine(lines.front(), answer);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Only the first colon divides the line, so a value such as "a:b" keeps its own.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = trimBlanks(line.substr(0, colon));
        if (name.empty()) continue;
        answer.fields.emplace_back(std::move(name), trimBlanks(line.substr(colon + 1)));
    }
    return answer;
}

BodyFraming bodyFraming(const HttpAnswer& head) {
    BodyFraming framing;
    // Tested before any header, because these answers have no body even when they carry a
    // Content-Length; waiting for one would stall the reader.
    if (head.status < 200 || head.status == 204 || head.status == 304) {
        framing.kind = BodyFraming::Kind::none;
        return framing;
    }
    // Goes through every Transfer-Encoding header, since "chunked" may stand in a later one.
    for (const std::string& value : head.fieldValues("Transfer-Encoding")) {
        if (namesChunked(value)) {
            framing.kind = BodyFraming::Kind::chunked;
            return framing;
        }
    }
    if (const auto value = head.field("Content-Length")) {
        const auto length = contentLength(*value);
        // An unreadable length is an error and does not fall through to reading until the peer
        // closes, which could wait on a connection that is kept open.
        if (!length) malformed("Content-Length " + *value);
        framing.kind = BodyFraming::Kind::length;
        framing.length = *length;
        return framing;
    }
    const MediaType media = MediaType::parse(head.field("Content-Type").value_or(""));
    const auto boundary = media.parameter("boundary");
    // A multipart type without a usable boundary keeps the default kind, untilClose.
    if (media.type == "multipart" && boundary && !boundary->empty()) {
        framing.kind = BodyFraming::Kind::multipart;
        framing.boundary = *boundary;
    }
    return framing;
}

}  // namespace korslenta
