#pragma once

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <string_view>

namespace korslenta {

// How typed sheet values become cell texts, the way the platform's variant-to-text conversion
// does it under the user's regional settings:
//  - numbers: general format, up to 15 significant digits, the locale's decimal separator,
//    exponent form ("1,5E20", "1E-5") outside 1E-4 .. 1E15;
//  - booleans: "True" / "False" (the names, not -1 / 0);
//  - dates: the user's short date format with "." as the date separator; a time of day other
//    than midnight follows after a space in the long time format, and a value with no date
//    part gives the time alone.
struct ValueTextFormat {
    QChar decimalSeparator = u'.';
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString longTimeFormat = QStringLiteral("HH:mm:ss");

    static ValueTextFormat fromLocale(const QLocale& locale);
    // The system's regional settings (not QLocale's default, which a program may change).
    static ValueTextFormat system();
};

QString numberText(double value, const ValueTextFormat& format);
// numberText() of the number a file writes in plain decimals ("-12.5"), taken from its digits
// where they already are that text: at most 15 significant digits, no exponent, no zeros the
// general format drops, no smaller than 0.0001 (below it the format turns to an exponent). A
// null text for any other, which then goes through the number it stands for.
QString decimalNumberText(std::string_view decimals, const ValueTextFormat& format);
QString booleanText(bool value);
// A null date means a value with no date part (a pure time of day).
QString dateTimeText(const QDate& date, const QTime& time, const ValueTextFormat& format);
// A spreadsheet serial number (days since origin, fraction = time of day) as date text.
QString serialDateText(double serial, const QDate& origin, const ValueTextFormat& format);
// A number a cell holds: as a date when its format shows a date or time, unless it lies outside
// the dates a spreadsheet can show (then as the number it is).
QString cellNumberText(double value, bool dateFormat, const QDate& origin,
                       const ValueTextFormat& format);
// An ISO 8601 date, date-time or time of day ("2024-03-15", "2024-03-15T10:30:00.5",
// "10:10:10") as date text. Throws std::domain_error on a text that is none of them.
QString isoDateTimeText(QStringView iso, const ValueTextFormat& format);

}  // namespace korslenta
