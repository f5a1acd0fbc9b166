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

}  // namespace korslenta
