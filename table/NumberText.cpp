#include "table/NumberText.h"

namespace korslenta {
namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The blanks a spreadsheet puts between digit groups: space, no-break space, thin space and
// narrow no-break space.
bool isGroupSeparator(QChar c) {
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x2009) || c == QChar(0x202F);
}

bool isBlank(QChar c) {
    return isGroupSeparator(c) || c == u'\t' || c == u'\r' || c == u'\n';
}

// Reads the integer part at text[i]: digits, optionally in groups of three split by one group
// separator each ("1 234 567"). Appends the digits to out; false when a group is malformed.
bool readIntegerPart(QStringView text, qsizetype& i, QString& out) {
    qsizetype groupLength = 0;
    bool grouped = false;
    while (i < text.size()) {
        const QChar c = text[i];
        if (isDigit(c)) {
            out.append(c);
            ++groupLength;
            ++i;
            continue;
        }
        if (isGroupSeparator(c) && i + 1 < text.size() && isDigit(text[i + 1])) {
            // The group before a separator: the first may hold 1 to 3 digits, later ones exactly 3.
            if (groupLength == 0 || groupLength > 3 || (grouped && groupLength != 3)) return false;
            grouped = true;
            groupLength = 0;
            ++i;
            continue;
        }
        break;
    }
    return !grouped || groupLength == 3;
}

}  // namespace

std::optional<QString> jsonNumberText(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    const QStringView t = text.mid(begin, end - begin);
    if (t.isEmpty()) return std::nullopt;

    QString out;
    qsizetype i = 0;
    if (t[i] == u'-') {
        out.append(u'-');
        ++i;
    } else if (t[i] == u'+') {
        ++i;
    }

    QString digits;
    if (!readIntegerPart(t, i, digits)) return std::nullopt;
    QString fraction;
    bool hasPoint = false;
    if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
        hasPoint = true;
        ++i;
        while (i < t.size() && isDigit(t[i])) fraction.append(t[i++]);
    }
    if (digits.isEmpty() && fraction.isEmpty()) return std::nullopt;

    QString exponent;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        exponent.append(u'e');
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) exponent.append(t[i++]);
        const qsizetype expDigits = i;
        while (i < t.size() && isDigit(t[i])) exponent.append(t[i++]);
        if (i == expDigits) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;

    // JSON wants no leading zeros and at least one digit on each side of the point.
    qsizetype firstSignificant = 0;
    while (firstSignificant + 1 < digits.size() && digits[firstSignificant] == u'0')
        ++firstSignificant;
    digits = digits.isEmpty() ? QStringLiteral("0") : digits.mid(firstSignificant);
    out.append(digits);
    if (hasPoint && !fraction.isEmpty()) {
        out.append(u'.');
        out.append(fraction);
    }
    out.append(exponent);
    if (out == u"-0") return QStringLiteral("0");
    return out;
}

bool isJsonNumberAsWritten(QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    const auto digits = [&p, end] {
        const char16_t* const from = p;
        while (p < end && *p >= u'0' && *p <= u'9') ++p;
        return p != from;
    };
    if (p < end && *p == u'-') ++p;
    if (p < end && *p == u'0')
        ++p;  // a zero alone: no leading zero
    else if (!digits())
        return false;
    if (p < end && *p == u'.' && (++p, !digits())) return false;
    if (p < end && *p == u'e') {
        ++p;
        if (p < end && (*p == u'+' || *p == u'-')) ++p;
        if (!digits()) return false;
    }
    return p == end && text != u"-0";
}

}  // namespace korslenta
