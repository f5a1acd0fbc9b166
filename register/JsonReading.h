#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <simdjson.h>

#include "http/AnswerHead.h"
#include "http/AnswerText.h"

#include <optional>
#include <string_view>

// The pieces every reader of the register's JSON answers shares, over simdjson's on-demand
// parser: each reader walks the answer once, taking the members it knows by name and reading
// every other value to its end, so that the walk is the whole-JSON check as well.
namespace korslenta::json {

// The answer text as the parser reads it: UTF-8 with the parser's padding behind it, in one
// buffer. A leading byte-order mark is no part of the JSON text and is left out.
class Utf8Text {
public:
    // The text encoded.
    explicit Utf8Text(QStringView text);
    // Bytes that are UTF-8 already, as they are: in place when the block they stand in has the
    // parser's padding of zeros behind them (a body read by its length, kBodyRoom), else copied.
    explicit Utf8Text(const QByteArray& utf8);
    // A GET's answer as its text reads: its bytes where they are that text's UTF-8 (the usual
    // answer, without the text made at all), else the text encoded.
    static Utf8Text of(const AnswerBody& answer);

    // Starts the parser on the text; false when it cannot be JSON. A NUL is never part of a JSON
    // text, and the parser would take it for the end of one.
    bool iterate(simdjson::ondemand::parser& parser, simdjson::ondemand::document& document) const;
    std::size_t size() const { return size_; }

private:
    QByteArray buffer_;  // the text from offset_ on, its padding behind it
    std::size_t offset_ = 0;
    std::size_t size_ = 0;
    bool holdsNul_ = false;
};

// What a visitor did with a member the walk came to.
enum class Taken {
    no,      // nothing: the walk reads the value itself (and into it)
    yes,     // the visitor read the value to its end
    notJson  // the visitor found the value is no JSON
};

// Told every member of every object the walk reads, at any depth, in the order they stand, and
// where each object starts and ends.
class Visitor {
public:
    virtual ~Visitor() = default;
    virtual Taken member(std::string_view key, simdjson::ondemand::value& value);
    virtual void objectStart() {}
    virtual void objectEnd() {}
};

// Reads a value to its end (into its arrays and objects), telling the visitor; false when it is
// no JSON. A member nobody uses must still be JSON, or the answer around it is not.
bool walkValue(simdjson::ondemand::value value, Visitor& visitor);
bool skipValue(simdjson::ondemand::value value);

// Reads a whole document: its value, then nothing but blanks to the end. False when the text is
// not one JSON text.
bool walkDocument(simdjson::ondemand::document& document, Visitor& visitor);
bool isWholeJson(const Utf8Text& text);
bool isWholeJson(QStringView text);

// Whether nothing but blanks follows the document's value, once that is read.
bool endsAfterValue(simdjson::ondemand::document& document);

// The text of a number exactly as the register wrote it (its token, without the blanks after it),
// read to its end; nothing when it is no JSON number or beyond what a double holds.
std::optional<std::string_view> numberToken(simdjson::ondemand::value& value);
// The same from the value's raw token (the parser's raw_json_token).
std::optional<std::string_view> numberToken(std::string_view rawToken);
// The same as the text of a cell (ShortTexts::make); false when it is no JSON number or beyond
// what a double holds.
bool numberText(std::string_view rawToken, QString& text);

// Whether the whole text is one JSON number, nothing before or after it.
bool isNumberText(std::string_view text);
// The same, telling a number with an exponent from one without.
enum class NumberShape { none, plain, exponent };
NumberShape numberShape(std::string_view text);

// The value of a member we show as text: a string decoded, a number as its token, true, false
// and null as written; nothing for an array or an object (left unread) or for no JSON. A null
// `text` reads the scalar without keeping it.
enum class Scalar { text, notScalar, notJson };
Scalar scalarText(simdjson::ondemand::value& value, QString* text);
// The same as a visitor takes a member: a scalar into `text`, an array or an object left to the
// walk (and `text` as it was).
Taken takeScalar(simdjson::ondemand::value& value, QString& text);

}  // namespace korslenta::json
