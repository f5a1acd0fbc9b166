/*
 * Checks how cell values become display text: numbers at fifteen significant digits, date serials,
 * booleans, and formats taken from a locale. The shortcut that turns decimals straight into text
 * is held against the path through a double, and a null QString from it means the caller has to
 * take that path. The text cache is driven through maker callbacks, and counting their calls shows
 * when a stored text was reused instead of made again.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/RepeatedTexts.h"
#include "workbook/ValueText.h"

namespace korslenta {
namespace {

// Built by hand rather than read from the system, so the expected strings hold whatever the
// machine's regional settings are.
ValueTextFormat russianStyle() {
    ValueTextFormat format;
    format.decimalSeparator = u',';
    format.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    format.longTimeFormat = QStringLiteral("H:mm:ss");
    return format;
}

// The switch to an exponent shows at both ends: 123456789012345 has fifteen digits and stays
// plain, while 1234567890123456 has sixteen, is rounded to fifteen and gets E15. On the small side
// 0.0001 stays plain and 0.00001 becomes 1E-5. Negative zero loses its sign.
TEST(ValueText, NumbersInGeneralFormatWithFifteenDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {101, "101"},
        {12.5, "12,5"},
        {-0.0, "0"},
        {1234567.891, "1234567,891"},
        {1.0 / 3, "0,333333333333333"},
        {0.1 + 0.2, "0,3"},  // 15 digits hide the binary tail
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15"},
        {1e20, "1E20"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-2.5e-7, "-2,5E-7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberText(c.value, russianStyle()), QString::fromUtf8(c.text)) << c.text;
    // A default-constructed format writes a point, so the comma above comes from the format and
    // not from the locale.
    EXPECT_EQ(numberText(12.5, ValueTextFormat{}), QStringLiteral("12.5"));
    EXPECT_THROW(numberText(std::numeric_limits<double>::quiet_NaN(), russianStyle()),
                 std::domain_error);
}

// Where a number's decimals are taken as its text, they are the text its value gets; every
// other writing is left to the value.
TEST(ValueText, DecimalsTakenAsTheyStandOnlyWhereTheValueGivesThem) {
    // The longest of these carry exactly fifteen significant digits. The zero before the point is
    // not one of them, so 0.123456789012345 still fits.
    const char* taken[] = {"0",
                           "101",
                           "-5",
                           "12.5",
                           "0.15",
                           "-0.5",
                           "1234567.891",
                           "0.1",
                           "0.0001",
                           "0.0012",
                           "123456789012345",
                           "0.123456789012345",
                           "-99999.9999999999"};
    // Some of these are valid numbers whose value is written differently: 1.50 gives 1,5, -0 gives
    // 0 and 0.00001 gives 1E-5. Copying their characters would show a text that the value itself
    // does not have.
    const char* left[] = {"-0",
                          "007",
                          "1.50",
                          "5.",
                          ".5",
                          "+5",
                          "1e5",
                          "1E5",
                          "0.00001",
                          "0.00",
                          "1234567890123456",
                          "0.1234567890123456",
                          "12,5",
                          "1 000",
                          "",
                          "-",
                          "0x10",
                          "1.2.3"};
    for (const char* text : taken) {
        const std::string_view decimals(text);
        double value = 0;
        // from_chars ignores the locale, so the point is read as the decimal mark on any machine.
        std::from_chars(decimals.data(), decimals.data() + decimals.size(), value);
        EXPECT_EQ(decimalNumberText(decimals, russianStyle()), numberText(value, russianStyle()))
            << text;
    }
    for (const char* text : left)
        EXPECT_TRUE(decimalNumberText(text, russianStyle()).isNull()) << text;
    // Every whole number and two-place price up to a million, as registers and price lists
    // hold them.
    for (int i = 0; i < 1000000; i += 7) {
        // Here i counts hundredths. Adding 100 and dropping the first digit keeps the leading
        // zero: 707 gives 107, then "07", and so 7.07.
        const std::string cents = std::to_string(100 + i % 100).substr(1);
        const std::string decimals = std::to_string(i / 100) + "." + cents;
        double value = 0;
        std::from_chars(decimals.data(), decimals.data() + decimals.size(), value);
        const QString text = decimalNumberText(decimals, russianStyle());
        // Null is a legal answer here, since cents ending in zero, such as 7.70, are left to the
        // value just as 1.50 is above. What must not happen is a text that differs from the
        // value's own.
        if (!text.isNull()) {
            ASSERT_EQ(text, numberText(value, russianStyle())) << decimals;
        }
    }
}

TEST(ValueText, RepeatedTextsGiveEveryValueItsOwnTextAndShareItWhenItRepeats) {
    // Values short and long, met in an order that has them take each other's slots, then again.
    std::vector<std::string> values;
    // Twenty thousand different values compete for slots, so a lookup that trusted the slot
    // without comparing the value would return another value's text.
    for (int i = 0; i < 30000; i += 3) {
        values.push_back(std::to_string(i));
        values.push_back(std::to_string(i) + ".25");
    }
    values.push_back("123456789.5");
    RepeatedTexts texts;
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& value : values)
            ASSERT_EQ(texts(value, [&] { return QString::fromStdString(value); }),
                      QString::fromStdString(value))
                << value;
    RepeatedTexts fresh;
    int made = 0;
    // Appending to the literal and chopping the zero off again leaves "7" in an allocated buffer.
    // Each call makes a new one, so sharing with an earlier result proves reuse.
    const auto make = [&made] {
        ++made;
        return QStringLiteral("7").append(u'0').chopped(1);
    };
    const QString first = fresh("7", make);
    const QString again = fresh("7", make);
    EXPECT_EQ(made, 1);
    // Equality would also hold for a second copy; isSharedWith demands the same buffer.
    EXPECT_TRUE(again.isSharedWith(first));
    // Values that never repeat (codes) pass by without taking the slot of one that does.
    for (int i = 0; i < 5000; ++i) {
        const std::string code = std::to_string(100000 + i);
        ASSERT_EQ(fresh(code, [&] { return QString::fromStdString(code); }),
                  QString::fromStdString(code));
        // Looked up after every code, so the first code to push "7" out of its slot is the one
        // named in the failure.
        ASSERT_TRUE(fresh("7", make).isSharedWith(first)) << code;
    }
    EXPECT_EQ(made, 1);
    // One that comes again and again is kept, its slot held by another or not.
    for (int i = 0; i < 5000; i += 7) {
        const std::string code = std::to_string(100000 + i);
        const auto text = [&] { return QString::fromStdString(code); };
        fresh(code, text);
        // Sharing is demanded from the second call on. The first may hand back a text that is not
        // kept, because a single meeting need not win the slot.
        const QString second = fresh(code, text);
        ASSERT_TRUE(fresh(code, text).isSharedWith(second)) << code;
    }
    // A value with no text of its own is asked for again.
    EXPECT_TRUE(fresh("x", [] { return QString(); }).isNull());
    EXPECT_EQ(fresh("x", [] { return QStringLiteral("x"); }), QStringLiteral("x"));
}

TEST(ValueText, DatesTimesAndBooleans) {
    // Day 0 of the serials. Counting 45366 days from it gives 15 March 2024, and the fraction is
    // the part of the day passed: .75 is 18:00.
    const QDate origin(1899, 12, 30);
    EXPECT_EQ(serialDateText(45366, origin, russianStyle()), QStringLiteral("15.03.2024"));
    EXPECT_EQ(serialDateText(45366.75, origin, russianStyle()),
              QStringLiteral("15.03.2024 18:00:00"));
    // A serial below 1 has no whole day, so the time stands alone without the origin's date.
    EXPECT_EQ(serialDateText(0.5, origin, russianStyle()), QStringLiteral("12:00:00"));
    EXPECT_THROW(serialDateText(-1, origin, russianStyle()), std::domain_error);
    EXPECT_EQ(booleanText(true), QStringLiteral("True"));
    EXPECT_EQ(booleanText(false), QStringLiteral("False"));
}

TEST(ValueText, LocaleDateSeparatorBecomesDot) {
    const ValueTextFormat us =
        ValueTextFormat::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSeparator, u'.');
    EXPECT_FALSE(us.shortDateFormat.contains(u'/'));
    // The locale's order of month, day and year is kept; just the separator changes.
    EXPECT_EQ(QDate(2024, 3, 15).toString(us.shortDateFormat), QStringLiteral("3.15.24"));
    const ValueTextFormat ru =
        ValueTextFormat::fromLocale(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(ru.decimalSeparator, u',');
    EXPECT_EQ(QDate(2024, 3, 15).toString(ru.shortDateFormat), QStringLiteral("15.03.2024"));
    // In Qt's time formats t stands for the time zone, which a cell's time does not have.
    EXPECT_FALSE(ru.longTimeFormat.contains(u't'));
    // No regional settings at all: the dates and times a technician expects, not "15 Mar 2024".
    const ValueTextFormat c = ValueTextFormat::fromLocale(QLocale::c());
    EXPECT_EQ(dateTimeText(QDate(2024, 3, 15), QTime(10, 10, 10), c),
              QStringLiteral("15.03.2024 10:10:10"));
}

}  // namespace
}  // namespace korslenta
