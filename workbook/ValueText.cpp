#include "workbook/ValueText.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "table/ShortTexts.h"

namespace korslenta {

namespace {

// Qt writes literal text between single quotes; only the separators outside them are the
// locale's date separator, which the program shows as ".".
QString withDotSeparators(const QString& qtFormat) {
    QString result = qtFormat;
    bool quoted = false;
    for (QChar& ch : result) {
        if (ch == u'\'')
            quoted = !quoted;
        else if (!quoted && (ch == u'/' || ch == u'-' || ch == u'.'))
            ch = u'.';
    }
    return result;
}

// Qt's long time format ends in the time zone ("t"), which a cell value does not have.
QString withoutTimeZone(const QString& qtFormat) {
    QString result;
    bool quoted = false;
    for (QChar ch : qtFormat) {
        if (ch == u'\'') quoted = !quoted;
        if (!quoted && ch == u't') continue;
        result.append(ch);
    }
    return result.trimmed();
}

}  // namespace

ValueTextFormat ValueTextFormat::fromLocale(const QLocale& locale) {
    ValueTextFormat format;
    // The C locale (a script, a service, LANG unset) is no user's regional setting: its dates
    // would read "15 Mar 2024" and reach the register so. The house formats stand in for it.
    if (locale.language() == QLocale::C) return format;
    const QString decimal = locale.decimalPoint();
    format.decimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal.front();
    format.shortDateFormat = withDotSeparators(locale.dateFormat(QLocale::ShortFormat));
    format.longTimeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    return format;
}

ValueTextFormat ValueTextFormat::system() {
    return fromLocale(QLocale::system());
}

QString numberText(double value, const ValueTextFormat& format) {
    if (!std::isfinite(value)) throw std::domain_error("a number that has no text");
    if (value == 0) return QStringLiteral("0");  // also for -0
    // Whole numbers below 10^15 are their digits in either form; most cells hold one.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    // The general form with 15 digits (printf's %.15g, but with a point whatever the C library's
    // locale) switches to the exponent form exactly where the general format does (exponent below
    // -4 or from 15 on), and drops trailing zeros.
    char buffer[40];
    const char* const end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        // "1.5e+20" -> "1.5E20", "1e-05" -> "1E-5"
        const QChar sign = text[e + 1];
        QString digits = text.mid(e + 2);
        while (digits.size() > 1 && digits.front() == u'0') digits.remove(0, 1);
        text = text.left(e) + u'E' + (sign == u'-' ? QStringLiteral("-") : QString()) + digits;
    }
    text.replace(u'.', format.decimalSeparator);
    return text;
}

QString decimalNumberText(std::string_view decimals, const ValueTextFormat& format) {
    std::string_view digits = decimals;
    if (digits.starts_with('-')) digits.remove_prefix(1);
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    const auto allDigits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || !allDigits(whole) || !allDigits(fraction)) return {};
    if (point != std::string_view::npos && (fraction.empty() || fraction.back() == '0')) return {};
    std::size_t significant = whole.size() + fraction.size();
    if (whole == "0") {
        // "0" itself, or a fraction below 1, whose leading zeros are no significant digits.
        if (fraction.empty())
            return digits.size() == decimals.size() ? QStringLiteral("0") : QString();
        const std::size_t zeros = fraction.find_first_not_of('0');
        if (zeros > 3) return {};
        significant = fraction.size() - zeros;
    } else if (whole.front() == '0') {
        return {};
    }
    if (significant > 15) return {};
    // A department's, a group's or a flag's digits: a text over constant data, which a cell
    // holds with no block of its own and copies with no count.
    if (point == std::string_view::npos && digits.size() == decimals.size() && digits.size() <= 2)
        return ShortTexts::make(decimals.data(), qsizetype(decimals.size()));
    // Made in place: the digits and the sign are ASCII.
    QString text(qsizetype(decimals.size()), Qt::Uninitialized);
    char16_t* const out = reinterpret_cast<char16_t*>(text.data());
    for (std::size_t i = 0; i < decimals.size(); ++i) out[i] = char16_t(decimals[i]);
    if (point != std::string_view::npos)
        out[decimals.size() - digits.size() + point] = format.decimalSeparator.unicode();
    return text;
}

QString booleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString dateTimeText(const QDate& date, const QTime& time, const ValueTextFormat& format) {
    const bool hasTime = time.isValid() && time != QTime(0, 0);
    if (!date.isValid()) return time.toString(format.longTimeFormat);
    QString text = date.toString(format.shortDateFormat);
    if (hasTime) text += u' ' + time.toString(format.longTimeFormat);
    return text;
}

QString serialDateText(double serial, const QDate& origin, const ValueTextFormat& format) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.999999)
        throw std::domain_error("a date out of range");
    constexpr qint64 kMsPerDay = 86400000;
    const qint64 totalMs = std::llround(serial * kMsPerDay);
    const qint64 days = totalMs / kMsPerDay;
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(totalMs % kMsPerDay));
    // Day 0 is the origin itself: a value below 1 is a time of day without a date.
    const QDate date = days == 0 ? QDate() : origin.addDays(days);
    return dateTimeText(date, time, format);
}

QString cellNumberText(double value, bool dateFormat, const QDate& origin,
                       const ValueTextFormat& format) {
    if (dateFormat && std::isfinite(value) && value >= 0 && value <= 2958465.999999)
        return serialDateText(value, origin, format);
    return numberText(value, format);
}

QString isoDateTimeText(QStringView iso, const ValueTextFormat& format) {
    // hh:mm[:ss[.fraction]], then Z or an offset, which the cell's wall time does not use.
    static const QRegularExpression clockPattern(QStringLiteral(
        R"(^(\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const qsizetype t = iso.indexOf(u'T');
    const bool timeOnly = t < 0 && iso.contains(u':');
    const QDate date =
        timeOnly ? QDate()
                 : QDate::fromString(iso.left(t < 0 ? iso.size() : t).toString(), Qt::ISODate);
    QTime time(0, 0);
    if (t >= 0 || timeOnly) {
        const QRegularExpressionMatch clock =
            clockPattern.match((t >= 0 ? iso.mid(t + 1) : iso).toString());
        if (!clock.hasMatch()) throw std::domain_error("not an ISO 8601 time");
        const QString fraction = (clock.captured(4) + QStringLiteral("00")).left(3);
        time = QTime(clock.capturedView(1).toInt(), clock.capturedView(2).toInt(),
                     clock.capturedView(3).toInt(), fraction.toInt());
    }
    if ((!timeOnly && !date.isValid()) || !time.isValid())
        throw std::domain_error("not an ISO 8601 date");
    return dateTimeText(date, time, format);
}

}  // namespace korslenta
