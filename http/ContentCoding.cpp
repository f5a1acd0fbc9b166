/*
 * Undoes the codings a Content-Encoding field lists, the last one first, each step working on the
 * result of the one before. inflateBody returns nothing when the data does not fit the wrapping it
 * was asked to try, which lets undo try another one before it calls the body damaged. Exceeding
 * the size limit throws at once instead, and the limit holds for every inflated step, not just for
 * the final result.
 */
#include "http/ContentCoding.h"

#include <zlib.h>

#include <vector>

#include "http/HttpClient.h"
#include "http/MediaType.h"

namespace korslenta {

namespace {

enum class Wrapping { gzip, zlib, raw };

// zlib reads the wrapping from this number: 16 added means a gzip header, a negative value means
// no header and no checksum. The largest window accepts streams made with any smaller one.
int windowBits(Wrapping wrapping) {
    switch (wrapping) {
        case Wrapping::gzip:
            return 16 + MAX_WBITS;
        case Wrapping::zlib:
            return MAX_WBITS;
        case Wrapping::raw:
            break;
    }
    return -MAX_WBITS;
}

// Inflates a whole body; nothing when the data is not of this wrapping or ends early. A gzip body
// may hold several members, one after the other.
std::optional<QByteArray> inflateBody(const QByteArray& body, Wrapping wrapping,
                                      std::uint64_t maxBodySize) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits(wrapping)) != Z_OK)
        throw HttpError(HttpFailure::Other, "zlib could not be set up.");
    // Releases zlib's state on every way out, the exceptions included. It stands after the
    // successful set-up, so it does not end a stream that was never begun.
    struct End {
        z_stream& s;
        ~End() { inflateEnd(&s); }
    } end{stream};

    QByteArray out;
    std::vector<unsigned char> buffer(64 * 1024);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = static_cast<uInt>(body.size());
    for (;;) {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = buffer.size() - stream.avail_out;
        out.append(reinterpret_cast<const char*>(buffer.data()), qsizetype(produced));
        // Checked after each piece of at most 64 KiB, so a small body that inflates enormously is
        // stopped soon after it passes the limit.
        if (std::uint64_t(out.size()) > maxBodySize)
            throw HttpError(HttpFailure::TooLarge, "Decoded answer body exceeds the limit of " +
                                                       std::to_string(maxBodySize) + " bytes.");
        if (result == Z_STREAM_END) {
            // inflateReset leaves the input position alone, so the next round starts at the first
            // byte after the finished member and appends to the same output.
            if (stream.avail_in == 0) return out;
            // Another gzip member follows; anything else after the end is not this coding.
            if (wrapping != Wrapping::gzip || inflateReset(&stream) != Z_OK) return std::nullopt;
            continue;
        }
        // No progress: the data ends before its stream does (cut off), or cannot go on.
        if (result == Z_BUF_ERROR && (stream.avail_in == 0 || produced == 0)) return std::nullopt;
        // Damaged data ends here, as does a stream that asks for a preset dictionary.
        if (result != Z_OK && result != Z_BUF_ERROR) return std::nullopt;
    }
}

QByteArray undo(const std::string& coding, const QByteArray& body, std::uint64_t maxBodySize) {
    if (coding == "gzip" || coding == "x-gzip") {
        if (auto out = inflateBody(body, Wrapping::gzip, maxBodySize)) return *out;
    } else if (coding == "deflate") {
        // The zlib form is tried first because its header and checksum can tell that the data is
        // something else; the raw form has neither. Both tries start from the whole body.
        if (auto out = inflateBody(body, Wrapping::zlib, maxBodySize)) return *out;
        if (auto out = inflateBody(body, Wrapping::raw, maxBodySize)) return *out;
    } else {
        throw HttpError(HttpFailure::UnsupportedCoding, coding);
    }
    throw HttpError(HttpFailure::Malformed, "Damaged " + coding + " answer body.");
}

}  // namespace

// "deflate, gzip" is undone as gzip, then deflate. Empty list items and "identity" are dropped. An
// unknown coding is reported when its turn comes, so codings listed after it are inflated first.
QByteArray decodeContentCoding(const std::optional<std::string>& contentEncoding,
                               const QByteArray& body, std::uint64_t maxBodySize) {
    if (!contentEncoding) return body;
    std::vector<std::string> codings;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = contentEncoding->find(',', start);
        const std::string coding = toLowerAscii(trimBlanks(
            contentEncoding->substr(start, comma == std::string::npos ? comma : comma - start)));
        if (!coding.empty() && coding != "identity") codings.push_back(coding);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    QByteArray decoded = body;
    for (auto it = codings.rbegin(); it != codings.rend(); ++it)
        decoded = undo(*it, decoded, maxBodySize);
    return decoded;
}

}  // namespace korslenta
