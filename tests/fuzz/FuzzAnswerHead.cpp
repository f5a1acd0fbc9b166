// The lenient reading of an answer head (status line, header lines) and the body framing it
// gives, over arbitrary lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "http/AnswerHead.h"
#include "http/HttpClient.h"

using namespace korslenta;

// Splits the input at newlines into the lines parseAnswerHead takes, then checks what it returns.
// A body that is no head may be refused, but only by an HttpError whose cause is Malformed; other
// exceptions escape and end the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != '\n') {
            line.push_back(static_cast<char>(data[i]));
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // A moved-from string holds an unspecified value, so it is emptied before the next line is
        // gathered.
        line.clear();
    }
    // Pushed even when empty, so lines has at least one entry: "a\r\n" gives "a" and "".
    lines.push_back(std::move(line));
    try {
        const HttpAnswer head = parseAnswerHead(lines);
        if (head.status < 100 || head.status > 999) __builtin_trap();
        for (const auto& [name, value] : head.fields) {
            if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.front() == '\t' ||
                name.back() == '\t' || name.find(':') != std::string::npos)
                __builtin_trap();
        }
        const BodyFraming framing = bodyFraming(head);
        if (framing.kind == BodyFraming::Kind::multipart && framing.boundary.empty())
            __builtin_trap();
    } catch (const HttpError& e) {
        if (e.cause() != HttpFailure::Malformed) __builtin_trap();
    }
    return 0;
}
