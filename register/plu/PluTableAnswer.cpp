#include "register/plu/PluTableAnswer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "register/JsonReading.h"
#include "table/ShortTexts.h"
#include "table/Utf8Decoding.h"

namespace korslenta {

namespace ondemand = simdjson::ondemand;

namespace {

// Each member's name with the quote that closes it, as the first bytes of a word, and the mask
// of those bytes: the key of a member as the register writes it (no escape) is those bytes.
struct QuotedNames {
    std::array<std::uint64_t, kColumnCount> word{};
    std::array<std::uint64_t, kColumnCount> mask{};

    constexpr QuotedNames() {
        for (int col = 0; col < kColumnCount; ++col) {
            const std::string_view name = kMemberNames[col];
            for (std::size_t i = 0; i <= name.size(); ++i) {
                const std::uint64_t byte = i < name.size() ? std::uint8_t(name[i]) : '"';
                word[std::size_t(col)] |= byte << (8 * i);
                mask[std::size_t(col)] |= std::uint64_t(0xFF) << (8 * i);
            }
        }
    }
};

constexpr QuotedNames kQuotedNames;

// The column of a member's key from its bytes after the opening quote (the parser's padding
// lets eight of them be read), or -1 for a key written otherwise; the name the walk expects
// next, in the record's own order, is tried first.
int columnOfRawKey(const char* raw, int expected) {
    std::uint64_t word;
    std::memcpy(&word, raw, sizeof word);
    const auto is = [word](int col) {
        return (word & kQuotedNames.mask[std::size_t(col)]) == kQuotedNames.word[std::size_t(col)];
    };
    if (expected < kColumnCount && is(expected)) return expected;
    for (int col = 0; col < kColumnCount; ++col)
        if (is(col)) return col;
    return -1;
}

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

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The columns as they fill, record n of every column at index n, with room made ahead in steps.
class ColumnsBuilder {
public:
    ColumnsBuilder(MemberColumns& columns, qsizetype expected) : columns_(columns) {
        grow(std::max<qsizetype>(expected, 16));
    }

    // The slot of record n (from 0) in a column.
    QString& at(int col, qsizetype n) {
        if (n >= room_) grow(room_ * 2);
        return slots_[std::size_t(col)][n];
    }
    void finish(qsizetype records) {
        for (QStringList& column : columns_) column.resize(records);
    }

private:
    void grow(qsizetype room) {
        room_ = room;
        for (int col = 0; col < kColumnCount; ++col) {
            QStringList& column = columns_[std::size_t(col)];
            if (column.isEmpty()) {
                // A slot left free before the first record: the table takes the column whole
                // with its header put in front (ItemTable::takeItemTexts), without a move.
                column.resize(room + 1);
                column.removeFirst();
            } else {
                column.resize(room);
            }
            slots_[std::size_t(col)] = column.data();
        }
    }

    MemberColumns& columns_;
    std::array<QString*, kColumnCount> slots_{};
    qsizetype room_ = 0;
};

// Walks one answer; each step gives false with `fault` set when the answer is no table.
class TableReader {
public:
    explicit TableReader(PluTableReading& out) : out_(out) {}

    bool read(ondemand::document& document, const json::Utf8Text& answer);

private:
    bool record(ondemand::value& value, ColumnsBuilder& columns);
    bool member(int col, ondemand::value& value, QString& text);
    bool name(ondemand::value& value, std::string_view token, QString& text);
    bool number(int col, ondemand::value& value, std::string_view token, QString& text);
    bool otherKind(int col, ondemand::value& value, const QString& expected);
    bool notJson();
    bool fail(const QString& fault);

    PluTableReading& out_;
    int record_ = 0;  // the record being read, from 1; 0 before the first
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

bool TableReader::otherKind(int col, ondemand::value& value, const QString& expected) {
    ondemand::json_type type;
    if (value.type().get(type)) return notJson();
    return json::skipValue(value) ? fail(QStringLiteral("поле %1 не %2, а %3")
                                             .arg(memberName(col), expected, kindName(type)))
                                  : notJson();
}

// A string's token is its quotes, what stands between them and the blanks after it. Without a
// backslash, what stands between them is the string (the parser has checked its UTF-8 and that
// it holds no control character); an escape is decoded by the parser.
bool TableReader::name(ondemand::value& value, std::string_view token, QString& text) {
    while (!token.empty() && isBlank(token.back())) token.remove_suffix(1);
    std::string_view utf8;
    const bool plain =
        token.size() >= 2 && token.back() == '"' && token.find('\\') == std::string_view::npos;
    if (plain)
        utf8 = token.substr(1, token.size() - 2);
    else if (value.get_string().get(utf8))
        return notJson();
    // Stage one of the parser has checked the UTF-8 of the whole answer.
    text = textOfCheckedUtf8(utf8);
    return true;
}

bool TableReader::number(int col, ondemand::value& value, std::string_view token, QString& text) {
    if (token.front() == '"') {
        std::string_view utf8;
        if (value.get_string().get(utf8)) return notJson();
        if (!json::isNumberText(utf8))
            return fail(
                QStringLiteral("поле %1 не число: «%2»")
                    .arg(memberName(col), QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
        text = ShortTexts::make(utf8.data(), qsizetype(utf8.size()));
        return true;
    }
    return json::numberText(token, text) || notJson();
}

bool TableReader::member(int col, ondemand::value& value, QString& text) {
    // The token starts with what the value is: a quote, a digit or minus, or another kind.
    const std::string_view token = value.raw_json_token();
    if (token.empty()) return notJson();
    const char first = token.front();
    if (col == kNameColumn)
        return first == '"' ? name(value, token, text)
                            : otherKind(col, value, QStringLiteral("строка"));
    if (first == '"' || first == '-' || (first >= '0' && first <= '9'))
        return number(col, value, token, text);
    return otherKind(col, value, QStringLiteral("число"));
}

bool TableReader::record(ondemand::value& value, ColumnsBuilder& columns) {
    ondemand::json_type type;
    if (value.type().get(type)) return notJson();
    if (type != ondemand::json_type::object)
        return json::skipValue(value) ? fail(QStringLiteral("не объект, а %1").arg(kindName(type)))
                                      : notJson();
    ondemand::object object;
    if (value.get_object().get(object)) return notJson();
    const qsizetype n = record_ - 1;
    unsigned found = 0;  // bit col: the member was read
    int expected = 0;
    for (auto field : object) {
        // Taken where it stands: a copy of the field would be read back before its bytes settle.
        if (field.error()) return notJson();
        ondemand::field& member = field.value_unsafe();
        int col = columnOfRawKey(member.key().raw(), expected);
        if (col < 0) {
            std::string_view key;
            if (member.unescaped_key().get(key)) return notJson();
            col = columnOfMember(key);
        }
        if (col < 0) {
            if (!json::skipValue(member.value())) return notJson();
            continue;
        }
        // A member named twice counts with its last value, as a JSON parser keeps it.
        if (!this->member(col, member.value(), columns.at(col, n))) return false;
        found |= 1u << col;
        expected = col + 1;
    }
    for (int col = 0; col < kColumnCount; ++col)
        if (!(found & (1u << col))) return fail(QStringLiteral("нет поля %1").arg(memberName(col)));
    return true;
}

bool TableReader::read(ondemand::document& document, const json::Utf8Text& answer) {
    ondemand::json_type type;
    if (document.type().get(type)) return notJson();
    if (type != ondemand::json_type::array) {
        if (!json::isWholeJson(answer)) return notJson();
        return fail(QStringLiteral("не массив записей, а %1").arg(kindName(type)));
    }
    ondemand::array records;
    if (document.get_array().get(records)) return notJson();
    // Some 100 bytes a record.
    ColumnsBuilder columns(out_.columns, qsizetype(answer.size() / 96));
    for (auto element : records) {
        ++record_;
        if (element.error()) return notJson();
        if (!record(element.value_unsafe(), columns)) return false;
    }
    columns.finish(record_);
    record_ = 0;
    return json::endsAfterValue(document) || notJson();
}

}  // namespace

PluTableReading readPluTableAnswer(const json::Utf8Text& answer) {
    PluTableReading out;
    ondemand::parser parser;
    ondemand::document document;
    TableReader reader(out);
    if (!answer.iterate(parser, document) || !reader.read(document, answer)) {
        if (out.fault.isEmpty()) out.fault = QStringLiteral("не JSON");
        out.columns = {};
    }
    return out;
}

PluTableReading readPluTableAnswer(QStringView answer) {
    return readPluTableAnswer(json::Utf8Text(answer));
}

}  // namespace korslenta
