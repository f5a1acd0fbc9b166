/*
 * Reads a PLU table answer into parallel columns, or into a text saying why it cannot. Control
 * goes from readPluTableAnswer into TableReader, which descends from the array to a record to a
 * member. simdjson's on-demand parser checks values only as they are reached, so broken JSON can
 * show up at any step. A failing step sets the fault and returns false, each caller passes that on
 * at once, and the columns are cleared at the end.
 */
#include "register/plu/PluTableAnswer.h"

#include <optional>

#include "register/JsonReading.h"
#include "table/ShortTexts.h"

namespace korslenta {

namespace ondemand = simdjson::ondemand;

namespace {

// The match is exact and case-sensitive; -1 tells record() to pass over the member.
int columnOfMember(std::string_view key) {
    for (int col = 0; col < kColumnCount; ++col)
        if (key == kMemberNames[col]) return col;
    return -1;
}

// Named only in a fault: made for every member it would cost more than the value itself.
QString memberName(int col) {
    return QString::fromLatin1(kMemberNames[col].data(), qsizetype(kMemberNames[col].size()));
}

QString kindName(ondemand::json_type type) {
    switch (type) {
        case ondemand::json_type::array:
            return QStringLiteral("массив");
        case ondemand::json_type::object:
            return QStringLiteral("объект");
        case ondemand::json_type::number:
            return QStringLiteral("число");
        case ondemand::json_type::string:
            return QStringLiteral("строка");
        case ondemand::json_type::boolean:
            return QStringLiteral("логическое значение");
        case ondemand::json_type::null:
            break;
    }
    return QStringLiteral("null");
}

// Walks one answer; each step gives false with `fault` set when the answer is no table.
class TableReader {
public:
    explicit TableReader(PluTableReading& out) : out_(out) {}

    bool read(ondemand::document& document, QStringView answer);

private:
    bool record(ondemand::value value);
    bool member(int col, ondemand::value& value, QString& text);
    bool notJson();
    bool fail(const QString& fault);
    // A number's text as the register wrote it; the common short ones made once (ShortTexts).
    QString numberText(std::string_view token);

    PluTableReading& out_;
    int record_ = 0;  // the record being read, from 1; 0 before the first
    ShortTexts shortTexts_;
};

// Gives false so that a step can end with `return fail(...)`. With record_ at 3, "нет поля Qty"
// becomes "запись 3: нет поля Qty".
bool TableReader::fail(const QString& fault) {
    out_.fault = record_ > 0 ? QStringLiteral("запись %1: %2").arg(record_).arg(fault) : fault;
    return false;
}

bool TableReader::notJson() {
    return fail(QStringLiteral("не JSON"));
}

QString TableReader::numberText(std::string_view token) {
    // Tokens such as "5" or "20" repeat across records, so they come from the shared short texts.
    // A number's characters are ASCII, so widening each byte gives its UTF-16 unit.
    if (token.size() <= 2) {
        char16_t units[2] = {};
        for (std::size_t i = 0; i < token.size(); ++i) units[i] = char16_t(uchar(token[i]));
        return shortTexts_.make(QStringView(units, qsizetype(token.size())));
    }
    return QString::fromLatin1(token.data(), qsizetype(token.size()));
}

bool TableReader::member(int col, ondemand::value& value, QString& text) {
    ondemand::json_type type;
    // simdjson's get() returns an error code, so a true condition here means failure.
    if (value.type().get(type)) return notJson();
    if (col == kNameColumn) {
        std::string_view utf8;
        // The wrong kind is reported only if the value can be skipped to its end; a value that is
        // itself broken is reported as "не JSON".
        if (type != ondemand::json_type::string)
            return json::skipValue(value) ? fail(QStringLiteral("поле %1 не строка, а %2")
                                                     .arg(memberName(col), kindName(type)))
                                          : notJson();
        if (value.get_string().get(utf8)) return notJson();
        text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        return true;
    }
    if (type == ondemand::json_type::number) {
        const std::optional<std::string_view> token = json::numberToken(value);
        if (!token) return notJson();
        text = numberText(*token);
        return true;
    }
    if (type == ondemand::json_type::string) {
        std::string_view utf8;
        if (value.get_string().get(utf8)) return notJson();
        // A quoted number such as "12.50" is taken without its quotes, while "12 руб" ends the
        // read with a fault that quotes it.
        if (!json::isNumberText(utf8))
            return fail(
                QStringLiteral("поле %1 не число: «%2»")
                    .arg(memberName(col), QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
        text = numberText(utf8);
        return true;
    }
    return json::skipValue(value)
               ? fail(QStringLiteral("поле %1 не число, а %2").arg(memberName(col), kindName(type)))
               : notJson();
}

bool TableReader::record(ondemand::value value) {
    ondemand::json_type type;
    if (value.type().get(type)) return notJson();
    if (type != ondemand::json_type::object)
        return json::skipValue(value) ? fail(QStringLiteral("не объект, а %1").arg(kindName(type)))
                                      : notJson();
    ondemand::object object;
    if (value.get_object().get(object)) return notJson();
    // Values wait here until the record proves complete. Columns are then extended together, which
    // keeps value n of each column on the same record.
    std::array<QString, kColumnCount> values;
    std::array<bool, kColumnCount> found{};
    for (auto field : object) {
        ondemand::field member;
        std::string_view key;
        if (std::move(field).get(member) || member.unescaped_key().get(key)) return notJson();
        const int col = columnOfMember(key);
        if (col < 0) {
            // An unknown member is not stored, but damage met while skipping its value still fails
            // the whole answer.
            if (!json::skipValue(member.value())) return notJson();
            continue;
        }
        // A member named twice counts with its last value, as a JSON parser keeps it.
        if (!this->member(col, member.value(), values[std::size_t(col)])) return false;
        found[std::size_t(col)] = true;
    }
    // Presence is tracked apart from the text because an empty Name is a valid value and would
    // look the same as a missing one.
    for (int col = 0; col < kColumnCount; ++col)
        if (!found[std::size_t(col)])
            return fail(QStringLiteral("нет поля %1").arg(memberName(col)));
    for (int col = 0; col < kColumnCount; ++col)
        out_.columns[std::size_t(col)] << std::move(values[std::size_t(col)]);
    return true;
}

bool TableReader::read(ondemand::document& document, QStringView answer) {
    ondemand::json_type type;
    if (document.type().get(type)) return notJson();
    if (type != ondemand::json_type::array) {
        // The kind is named only when the whole text is valid JSON; an object cut off halfway is
        // reported as "не JSON".
        if (!json::isWholeJson(answer)) return notJson();
        return fail(QStringLiteral("не массив записей, а %1").arg(kindName(type)));
    }
    ondemand::array records;
    if (document.get_array().get(records)) return notJson();
    // Some 100 bytes a record.
    for (QStringList& column : out_.columns) column.reserve(answer.size() / 96);
    for (auto element : records) {
        // Raised before the element is read, so that an error in reaching the element already
        // carries its number.
        ++record_;
        ondemand::value value;
        if (std::move(element).get(value)) return notJson();
        if (!record(value)) return false;
    }
    // What follows the array belongs to no record, so a fault there is reported without a number.
    record_ = 0;
    return json::endsAfterValue(document) || notJson();
}

}  // namespace

PluTableReading readPluTableAnswer(QStringView answer) {
    PluTableReading out;
    // The document reads from this buffer and uses the parser, so both are declared before it and
    // outlive it.
    const json::Utf8Text utf8(answer);
    ondemand::parser parser;
    ondemand::document document;
    TableReader reader(out);
    if (!utf8.iterate(parser, document) || !reader.read(document, answer)) {
        // When iterate() fails the reader has not run and no fault is set; left empty, it would
        // make read() report a good table.
        if (out.fault.isEmpty()) out.fault = QStringLiteral("не JSON");
        // Records ahead of the faulty one are already in the columns and must not pass for a whole
        // table.
        out.columns = {};
    }
    return out;
}

}  // namespace korslenta
