/*
 * Reads the register's JSON in one forward walk that offers object members to a visitor and at the
 * same time checks that the whole text is JSON. Utf8Text encodes the text into a padded buffer and
 * starts the parser; walkDocument chooses the container or the scalar route; walkValue and
 * walkObject recurse, and scalarText reads the leaves. The parser moves forward, so a value is
 * read once, by the visitor or by the walk. The Utf8Text must outlive the document, whose tokens
 * point into its buffer.
 */
#include "register/JsonReading.h"

#include <QStringEncoder>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace korslenta::json {

namespace ondemand = simdjson::ondemand;

Utf8Text::Utf8Text(QStringView text) {
    if (text.startsWith(QChar(0xFEFF))) text = text.sliced(1);
    holdsNul_ = text.contains(QChar(0));
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace is an upper bound, so the text may end well before the buffer does; size_ is
    // therefore taken from where the encoder stopped, and the zeros go directly behind that point.
    buffer_.resize(encoder.requiredSpace(text.size()) + simdjson::SIMDJSON_PADDING);
    char* const end = encoder.appendToBuffer(buffer_.data(), text);
    size_ = std::size_t(end - buffer_.data());
    std::memset(end, 0, simdjson::SIMDJSON_PADDING);
}

bool Utf8Text::iterate(ondemand::parser& parser, ondemand::document& document) const {
    if (holdsNul_) return false;
    // The capacity passed is the whole buffer, which tells the parser it may read beyond the text
    // into the padding.
    const simdjson::padded_string_view view(buffer_.constData(), size_,
                                            std::size_t(buffer_.size()));
    // get() returns an error code, zero for success, hence the negation here and the bare calls
    // used as failure tests below.
    return !parser.iterate(view).get(document);
}

// By default the value stays unread, so the walk goes into it and offers its inner members too.
Taken Visitor::member(std::string_view, ondemand::value&) {
    return Taken::no;
}

namespace {

class NoVisitor : public Visitor {};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A number's token, as the register wrote it, when it is a number a double holds. The parser's
// own reading gives up on some numbers JSON allows, such as a zero with an exponent of many
// digits: those stand when their text is such a number. Left unread, the value is stepped over
// with the member or element that holds it, or ends a document that is this one number.
template <class Number>
std::optional<std::string_view> numberTokenOf(Number& number, std::string_view token) {
    while (!token.empty() && isBlank(token.back())) token.remove_suffix(1);
    // "1e999" has the form of a number, but strtod makes it infinite, so it is dropped; a zero
    // with a twenty-digit exponent comes out as 0 and its token stands.
    double read = 0;
    if (!number.get_double().get(read)) return token;
    if (!isNumberText(token)) return std::nullopt;
    // strtod needs a terminating NUL, which a view into the buffer does not have at its end.
    const std::string text(token);
    if (!std::isfinite(std::strtod(text.c_str(), nullptr))) return std::nullopt;
    return token;
}

// On broken JSON the walk stops at once, so a visitor may see objectStart without the matching
// objectEnd.
bool walkObject(ondemand::object object, Visitor& visitor) {
    visitor.objectStart();
    for (auto member : object) {
        ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key)) return false;
        // A visitor that answers no must not have read the value, because the walk reads it next.
        const Taken taken = visitor.member(key, field.value());
        if (taken == Taken::notJson) return false;
        if (taken == Taken::no && !walkValue(field.value(), visitor)) return false;
    }
    visitor.objectEnd();
    return true;
}

// A document that is one scalar, and nothing after it.
bool walkScalarDocument(ondemand::document& document, ondemand::json_type type) {
    switch (type) {
        case ondemand::json_type::string: {
            std::string_view text;
            return !document.get_string().get(text) && endsAfterValue(document);
        }
        case ondemand::json_type::number: {
            // The token is fetched before the number is read, while the parser still stands on it.
            std::string_view token;
            if (document.raw_json_token().get(token)) return false;
            double number = 0;
            if (!document.get_double().get(number)) return endsAfterValue(document);
            // A number the parser's own reading gave up on is not passed over: it ends the
            // document when its token, blanks included, runs into the zeros Utf8Text puts behind
            // the text (which holds no NUL), and no second value follows it.
            return numberTokenOf(document, token) && token.data()[token.size()] == '\0';
        }
        case ondemand::json_type::boolean: {
            bool flag = false;
            return !document.get_bool().get(flag) && endsAfterValue(document);
        }
        // Arrays and objects never get here from walkDocument, so the value must be null: is_null
        // has to succeed and also say yes.
        default: {
            bool null = false;
            return !document.is_null().get(null) && null && endsAfterValue(document);
        }
    }
}

}  // namespace

bool walkValue(ondemand::value value, Visitor& visitor) {
    ondemand::json_type type;
    if (value.type().get(type)) return false;
    switch (type) {
        case ondemand::json_type::array: {
            ondemand::array array;
            if (value.get_array().get(array)) return false;
            // Elements are not announced to the visitor themselves; it hears of the members of
            // objects among them.
            for (auto element : array) {
                ondemand::value item;
                if (std::move(element).get(item) || !walkValue(item, visitor)) return false;
            }
            return true;
        }
        case ondemand::json_type::object: {
            ondemand::object object;
            return !value.get_object().get(object) && walkObject(object, visitor);
        }
        default:
            return scalarText(value, nullptr) == Scalar::text;
    }
}

bool skipValue(ondemand::value value) {
    NoVisitor none;
    return walkValue(value, none);
}

// After the array in "[1] 2" the parser still has a location, the "2", so the answer is false.
bool endsAfterValue(ondemand::document& document) {
    // Past the last token there is no location: anything else is a second value.
    return document.current_location().error() != simdjson::SUCCESS;
}

bool walkDocument(ondemand::document& document, Visitor& visitor) {
    ondemand::json_type type;
    if (document.type().get(type)) return false;
    // simdjson gives a root array or object as a value, but not a root scalar, which has to be
    // read from the document itself.
    if (type == ondemand::json_type::array || type == ondemand::json_type::object) {
        ondemand::value value;
        return !document.get_value().get(value) && walkValue(value, visitor) &&
               endsAfterValue(document);
    }
    return walkScalarDocument(document, type);
}

bool isWholeJson(QStringView text) {
    // Declared before the document, so that the buffer and the parser are destroyed after it.
    const Utf8Text utf8(text);
    ondemand::parser parser;
    ondemand::document document;
    if (!utf8.iterate(parser, document)) return false;
    NoVisitor none;
    return walkDocument(document, none);
}

std::optional<std::string_view> numberToken(ondemand::value& value) {
    return numberTokenOf(value, value.raw_json_token());
}

// Follows the JSON grammar from left to right; the text passes if the scan ends exactly at its
// end, so "-0.5e+3" does, while "1.", "+1" and an empty text do not.
bool isNumberText(std::string_view text) {
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - from;
    };
    if (at < text.size() && text[at] == '-') ++at;
    // A leading zero stands alone: in "012" the scan stops at the 1, short of the end, and the
    // text is refused.
    if (at < text.size() && text[at] == '0')
        ++at;
    else if (digits() == 0)
        return false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (digits() == 0) return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (digits() == 0) return false;
    }
    return at == text.size();
}

// `text` is written only when the result is Scalar::text. Looking at the type does not consume the
// value, so an array or object can still be walked afterwards.
Scalar scalarText(ondemand::value& value, QString* text) {
    ondemand::json_type type;
    if (value.type().get(type)) return Scalar::notJson;
    switch (type) {
        case ondemand::json_type::string: {
            std::string_view utf8;
            if (value.get_string().get(utf8)) return Scalar::notJson;
            // Copies the decoded string out of the parser's memory, so the QString does not depend
            // on the parser.
            if (text) *text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
            return Scalar::text;
        }
        case ondemand::json_type::number: {
            const std::optional<std::string_view> token = numberToken(value);
            if (!token) return Scalar::notJson;
            if (text) *text = QString::fromLatin1(token->data(), qsizetype(token->size()));
            return Scalar::text;
        }
        case ondemand::json_type::boolean: {
            bool flag = false;
            if (value.get_bool().get(flag)) return Scalar::notJson;
            if (text) *text = flag ? QStringLiteral("true") : QStringLiteral("false");
            return Scalar::text;
        }
        case ondemand::json_type::null: {
            bool null = false;
            if (value.is_null().get(null) || !null) return Scalar::notJson;
            if (text) *text = QStringLiteral("null");
            return Scalar::text;
        }
        default:
            return Scalar::notScalar;
    }
}

// A later scalar taken into the same `text` replaces the earlier one, so of repeated members the
// last scalar stands.
Taken takeScalar(ondemand::value& value, QString& text) {
    QString taken;
    switch (scalarText(value, &taken)) {
        case Scalar::text:
            text = std::move(taken);
            return Taken::yes;
        case Scalar::notScalar:
            return Taken::no;
        case Scalar::notJson:
            break;
    }
    return Taken::notJson;
}

}  // namespace korslenta::json
