#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace korslenta {

// The charset an answer's body is decoded with: from the XML body itself for XML media types,
// else the Content-Type's charset parameter, else ISO-8859-1 for text (us-ascii for text XML);
// an HTML body's meta tags may name another. Empty: none, one character per byte.
std::string answerCharset(const std::optional<std::string>& contentType, const QByteArray& body);

// Decodes the body with a charset name. None, ISO-8859-1 or an unknown name give one character
// per byte; "us-ascii" turns every byte above 0x7F into U+FFFD; UTF-8, UTF-16 and the code pages
// Qt knows decode as their standards say.
QString decodeWithCharset(const std::string& charset, const QByteArray& body);

// The answer body as text: answerCharset, then decodeWithCharset.
QString answerText(const std::optional<std::string>& contentType, const QByteArray& body);

// decodeUtf8Pairs of answerText, the same text to the character; for the usual answer (no
// charset, well-formed UTF-8) decoded straight from the bytes, without the text of one
// character per byte in between (twice the body's size).
QString answerTextJoiningUtf8Pairs(const std::optional<std::string>& contentType,
                                   const QByteArray& body);

// A GET's answer as it came (its content coding undone): the body's bytes and media type. The
// text is made only when asked for; a reader of UTF-8 may take the bytes themselves where they
// are that text's UTF-8.
class AnswerBody {
public:
    AnswerBody() = default;
    AnswerBody(std::optional<std::string> contentType, QByteArray bytes)
        : contentType_(std::move(contentType)), bytes_(std::move(bytes)) {}

    const std::optional<std::string>& contentType() const { return contentType_; }
    const QByteArray& bytes() const { return bytes_; }
    // answerTextJoiningUtf8Pairs: what a GET answers.
    QString text() const;
    // Whether text() is the bytes read as UTF-8 whenever they are well-formed UTF-8, so that
    // they are its UTF-8 then: the usual answer (no charset or ISO-8859-1; UTF-8 holding no
    // character the join would touch), without a byte order mark.
    bool textIsUtf8Reading() const;

private:
    std::optional<std::string> contentType_;
    QByteArray bytes_;
};

}  // namespace korslenta
