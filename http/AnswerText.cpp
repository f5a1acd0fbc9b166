/*
 * Turns the bytes of an HTTP body into text in two steps: answerCharset settles on a charset name,
 * and decodeWithCharset maps that name to a decoder. The name comes from the Content-Type, but XML
 * and HTML bodies are searched for one of their own. answerText chains the two steps;
 * answerTextJoiningUtf8Pairs also joins UTF-8 sequences that were read one character per byte.
 * textIsUtf8Reading predicts the outcome of that join without decoding, so its conditions must
 * stay in step with it.
 */
#include "http/AnswerText.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "http/MediaType.h"
#include "http/Utf8Pairs.h"

namespace korslenta {

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Does not count text/xml or text/...+xml, whose bodies are therefore not searched for a
// declaration; answerCharset falls back to us-ascii for them.
bool isXml(const MediaType& media) {
    const std::string full = media.full();
    return full == "application/xml" || full == "application/xml-external-parsed-entity" ||
           full == "application/xml-dtd" ||
           (media.type != "text" && endsWith(media.subtype, "+xml"));
}

bool isHtml(const MediaType& media) {
    const std::string full = media.full();
    return full == "text/html" || full == "text/html-sandboxed" || full == "application/xhtml+xml";
}

// A byte-order mark, else the encoding of the XML declaration, else UTF-8.
std::string xmlCharset(const QByteArray& body) {
    if (body.startsWith("\xEF\xBB\xBF")) return "UTF-8";
    if (body.startsWith("\xFE\xFF")) return "UTF-16BE";
    if (body.startsWith("\xFF\xFE")) return "UTF-16LE";
    if (body.startsWith("<?xml")) {
        // The search stops at the end of the declaration, so an encoding="..." attribute further
        // down is not taken for it. Without a "?>" the whole body is searched.
        const qsizetype end = body.indexOf("?>");
        static const QRegularExpression encoding(
            QStringLiteral(R"(\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
        const auto match =
            encoding.match(QString::fromLatin1(body.left(end < 0 ? body.size() : end)));
        if (match.hasMatch()) return match.captured(1).toStdString();
    }
    return "UTF-8";
}

// <meta charset="..."> or <meta http-equiv="Content-Type" content="...; charset=...">.
std::string htmlMetaCharset(const QByteArray& body) {
    static const QRegularExpression metaTag(QStringLiteral("<meta\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Fits both forms of the tag: charset="utf-8" and content="text/html; charset=utf-8" each
    // capture utf-8.
    static const QRegularExpression charset(
        QStringLiteral(R"(charset\s*=\s*["']?([A-Za-z0-9._:-]+))"),
        QRegularExpression::CaseInsensitiveOption);
    auto tags = metaTag.globalMatch(QString::fromLatin1(body));
    // The first tag that names a charset wins; meta tags without one are passed over.
    while (tags.hasNext()) {
        const auto found = charset.match(tags.next().captured(0));
        if (found.hasMatch()) return found.captured(1).toStdString();
    }
    return {};
}

QString oneCharacterPerByte(const QByteArray& body) {
    return QString::fromLatin1(body);
}

QString usAscii(const QByteArray& body) {
    QString text(body.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : body) {
        // Where char is signed, 0xE9 would be negative and pass the test below 0x80; as unsigned
        // it is 233 and becomes U+FFFD.
        const auto b = static_cast<unsigned char>(byte);
        *out++ = b < 0x80 ? QChar(b) : QChar(QChar::ReplacementCharacter);
    }
    return text;
}

}  // namespace

std::string answerCharset(const std::optional<std::string>& contentType, const QByteArray& body) {
    if (!contentType) return {};
    const MediaType media = MediaType::parse(*contentType);
    if (isXml(media)) return xmlCharset(body);

    std::string charset = media.parameter("charset").value_or("");
    // A charset in the header rules out these defaults. Types outside text, such as
    // application/json, keep the empty name.
    if (charset.empty() && media.type == "text") {
        const bool textXml = media.subtype == "xml" ||
                             media.subtype == "xml-external-parsed-entity" ||
                             endsWith(media.subtype, "+xml");
        charset = textXml ? "us-ascii" : "ISO-8859-1";
    }
    if (isHtml(media)) {
        // A meta tag overrides even the header: "text/html; charset=utf-8" with a meta naming
        // windows-1250 gives windows-1250.
        const std::string declared = htmlMetaCharset(body);
        if (!declared.empty()) charset = declared;
    }
    return charset;
}

namespace {

// Expects a lower-case name, as does namesUtf8. The empty name counts as Latin-1 because both
// decode one character per byte.
bool namesLatin1(const std::string& name) {
    return name.empty() || name == "iso-8859-1" || name == "latin1" || name == "iso8859-1";
}

bool namesUtf8(const std::string& name) {
    return name == "utf-8" || name == "utf8";
}

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

}  // namespace

QString decodeWithCharset(const std::string& charset, const QByteArray& body) {
    const std::string name = toLowerAscii(charset);
    if (namesLatin1(name)) return oneCharacterPerByte(body);
    if (name == "us-ascii" || name == "ascii") return usAscii(body);
    if (namesUtf8(name)) return QString::fromUtf8(body);
    QStringDecoder decoder(charset.c_str());
    // A name Qt does not know still yields text, one character per byte, rather than a failure.
    if (!decoder.isValid()) return oneCharacterPerByte(body);
    return decoder.decode(body);
}

QString answerText(const std::optional<std::string>& contentType, const QByteArray& body) {
    return decodeWithCharset(answerCharset(contentType, body), body);
}

QString answerTextJoiningUtf8Pairs(const std::optional<std::string>& contentType,
                                   const QByteArray& body) {
    const std::string charset = answerCharset(contentType, body);
    // Joining the bytes of well-formed UTF-8 read one character per byte gives what a UTF-8
    // decoder gives, except that the decoder drops a byte order mark the join keeps.
    if (namesLatin1(toLowerAscii(charset)) && !body.startsWith(kUtf8Bom) &&
        QByteArrayView(body).isValidUtf8())
        return QString::fromUtf8(body);
    // Bytes C3 A9 read as Latin-1 become U+00C3 U+00A9, which the join turns into U+00E9.
    return decodeUtf8Pairs(decodeWithCharset(charset, body));
}

QString AnswerBody::text() const {
    return answerTextJoiningUtf8Pairs(contentType_, bytes_);
}

bool AnswerBody::textIsUtf8Reading() const {
    if (bytes_.startsWith(kUtf8Bom)) return false;
    const std::string charset = toLowerAscii(answerCharset(contentType_, bytes_));
    // Says nothing about whether the bytes are well-formed; a caller that uses them directly has
    // to check that itself.
    if (namesLatin1(charset)) return true;
    // Decoded first, the join then takes a character of U+0080..U+00FF (whose UTF-8 leads with
    // 0xC2 or 0xC3) for a byte; without one it changes nothing.
    return namesUtf8(charset) && !bytes_.contains('\xC2') && !bytes_.contains('\xC3');
}

}  // namespace korslenta
