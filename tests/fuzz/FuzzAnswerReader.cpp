// The client's reading of answers (status line, headers, chunked, Content-Length, multipart and
// close-ended bodies) over recorded bytes handed out in pieces of varying size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/AnswerReader.h"
#include "http/AnswerText.h"
#include "http/HttpClient.h"

using namespace korslenta;

namespace {

// What the reader of the current input reads: the bytes left and the most one read gives.
std::string_view rest;
std::size_t piece = 1;

// One reader for every input, as one connection's reader serves answer after answer: its read
// buffer is made once, not per input.
AnswerReader& reader() {
    static AnswerReader instance([](char* out, std::size_t room) {
        const std::size_t n = std::min({room, piece, rest.size()});
        std::copy_n(rest.data(), n, out);
        rest.remove_prefix(n);
        return n;
    });
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte sets how many bytes each read gives at most, so that every boundary of the
    // answer may fall between two reads; with its high bit set, each read takes what is left.
    piece = (data[0] & 0x80) ? size : 1 + data[0] % 64;
    rest = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
    AnswerReader& reader = ::reader();
    reader.reset();
    // Several answers may follow one another on one connection.
    for (int answers = 0; answers < 8; ++answers) {
        try {
            const HttpAnswer answer = reader.read(64 * 1024);
            if (answer.body.size() > 64 * 1024) __builtin_trap();
            answerText(answer.field("Content-Type"), answer.body);
            if (answer.endedByClose) break;
        } catch (const HttpError&) {
            break;
        }
    }
    return 0;
}
