#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "workbook/ValueText.h"

namespace korslenta {
namespace {

ValueTextFormat russianStyle() {
    ValueTextFormat format;
    format.decimalSeparator = u',';
    format.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    format.longTimeFormat = QStringLiteral("H:mm:ss");
    return format;
}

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
    EXPECT_EQ(numberText(12.5, ValueTextFormat{}), QStringLiteral("12.5"));
    EXPECT_THROW(numberText(std::numeric_limits<double>::quiet_NaN(), russianStyle()),
                 std::domain_error);
}

TEST(ValueText, DatesTimesAndBooleans) {
    const QDate origin(1899, 12, 30);
    EXPECT_EQ(serialDateText(45366, origin, russianStyle()), QStringLiteral("15.03.2024"));
    EXPECT_EQ(serialDateText(45366.75, origin, russianStyle()),
              QStringLiteral("15.03.2024 18:00:00"));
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
    EXPECT_EQ(QDate(2024, 3, 15).toString(us.shortDateFormat), QStringLiteral("3.15.24"));
    const ValueTextFormat ru =
        ValueTextFormat::fromLocale(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(ru.decimalSeparator, u',');
    EXPECT_EQ(QDate(2024, 3, 15).toString(ru.shortDateFormat), QStringLiteral("15.03.2024"));
    EXPECT_FALSE(ru.longTimeFormat.contains(u't'));
    // No regional settings at all: the dates and times a technician expects, not "15 Mar 2024".
    const ValueTextFormat c = ValueTextFormat::fromLocale(QLocale::c());
    EXPECT_EQ(dateTimeText(QDate(2024, 3, 15), QTime(10, 10, 10), c),
              QStringLiteral("15.03.2024 10:10:10"));
}

}  // namespace
}  // namespace korslenta
