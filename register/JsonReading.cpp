#include "register/JsonReading.h"

#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "table/ShortTexts.h"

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

Utf8Text::Utf8Text(const QByteArray& utf8) {
    offset_ = utf8.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    size_ = std::size_t(utf8.size()) - offset_;
    const char* const text = utf8.constData() + offset_;
    holdsNul_ = std::memchr(text, 0, size_) != nullptr;
    static_assert(kBodyRoom >= qsizetype(simdjson::SIMDJSON_PADDING));
    const char* const padding = utf8.constData() + utf8.size();
    if (utf8.capacity() - utf8.size() >= kBodyRoom &&
        std::all_of(padding, padding + simdjson::SIMDJSON_PADDING, [](char c) { return c == 0; })) {
        buffer_ = utf8;  // shared, not copied
        return;
    }
    offset_ = 0;
    buffer_.resize(qsizetype(size_ + simdjson::SIMDJSON_PADDING));
    std::memcpy(buffer_.data(), text, size_);
    std::memset(buffer_.data() + size_, 0, simdjson::SIMDJSON_PADDING);
}

Utf8Text Utf8Text::of(const AnswerBody& answer) {
    const QByteArray& bytes = answer.bytes();
    if (answer.textIsUtf8Reading() &&
        simdjson::validate_utf8(bytes.constData(), std::size_t(bytes.size())))
        return Utf8Text(bytes);
    return Utf8Text(QStringView(answer.text()));
}

bool Utf8Text::iterate(ondemand::parser& parser, ondemand::document& document) const {
    if (holdsNul_) return false;
    const simdjson::padded_string_view view(buffer_.constData() + offset_, size_,
                                            size_ + simdjson::SIMDJSON_PADDING);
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

// A number's token, as the register wrote it, when it is a number a double holds: its text by
// JSON's grammar, and read only where an exponent or its length could take it past a double (the
// parser's own reading gives up on some numbers JSON allows, such as a zero with an exponent of
// many digits). Left unread, the value is stepped over with the member or element that holds it,
// or ends a document that is this one number.
std::optional<std::string_view> numberTokenOf(std::string_view token) {
    while (!token.empty() && isBlank(token.back())) token.remove_suffix(1);
    const NumberShape shape = numberShape(token);
    if (shape == NumberShape::none) return std::nullopt;
    // Without an exponent, no more than 308 characters hold no more than 308 digits before the
    // point: below 10^308, which a double holds.
    if (shape == NumberShape::plain && token.size() <= 308) return token;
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
            std::string_view token;
            if (document.raw_json_token().get(token)) return false;
            double number = 0;
            if (!document.get_double().get(number)) return endsAfterValue(document);
            // A number the parser's own reading gave up on is not passed over: it ends the
            // document when its token, blanks included, runs into the zeros Utf8Text puts behind
            // the text (which holds no NUL), and no second value follows it.
            return numberTokenOf(token) && token.data()[token.size()] == '\0';
        }
        case ondemand::json_type::boolean: {
            bool flag = false;
            return !document.get_bool().get(flag) && endsAfterValue(document);
        }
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

bool isWholeJson(const Utf8Text& text) {
    ondemand::parser parser;
    ondemand::document document;
    if (!text.iterate(parser, document)) return false;
    NoVisitor none;
    return walkDocument(document, none);
}

bool isWholeJson(QStringView text) {
    return isWholeJson(Utf8Text(text));
}

std::optional<std::string_view> numberToken(ondemand::value& value) {
    return numberTokenOf(value.raw_json_token());
}

std::optional<std::string_view> numberToken(std::string_view rawToken) {
    return numberTokenOf(rawToken);
}

bool numberText(std::string_view rawToken, QString& text) {
    // The usual number, digits with or without a fraction, is checked as it is found; any other
    // (an exponent, a sign, no number at all) goes the whole way.
    const char* const start = rawToken.data();
    const char* const end = start + rawToken.size();
    const auto digitsFrom = [end](const char* p) {
        while (p != end && static_cast<unsigned char>(*p - '0') < 10) ++p;
        return p;
    };
    const char* p = start;
    if (p != end && *p == '0')
        ++p;
    else
        p = digitsFrom(p);
    if (p != start && p != end && *p == '.') {
        const char* const fraction = p + 1;
        p = digitsFrom(fraction);
        if (p == fraction) p = start;
    }
    const char* const numberEnd = p;
    while (p != end && isBlank(*p)) ++p;
    if (numberEnd != start && p == end && numberEnd - start <= 308) {
        text = ShortTexts::make(start, numberEnd - start);
        return true;
    }
    const std::optional<std::string_view> token = numberTokenOf(rawToken);
    if (!token) return false;
    text = ShortTexts::make(token->data(), qsizetype(token->size()));
    return true;
}

bool isNumberText(std::string_view text) {
    return numberShape(text) != NumberShape::none;
}

NumberShape numberShape(std::string_view text) {
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - from;
    };
    if (at < text.size() && text[at] == '-') ++at;
    if (at < text.size() && text[at] == '0')
        ++at;
    else if (digits() == 0)
        return NumberShape::none;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (digits() == 0) return NumberShape::none;
    }
    if (at == text.size()) return NumberShape::plain;
    if (text[at] != 'e' && text[at] != 'E') return NumberShape::none;
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return NumberShape::none;
    return at == text.size() ? NumberShape::exponent : NumberShape::none;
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
