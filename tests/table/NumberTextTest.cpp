/*
 * Runs a table of spreadsheet cells through jsonNumberText and compares the result with the JSON
 * number expected, or with a refusal. The same loop holds isJsonNumberAsWritten to that reading,
 * so the two functions cannot drift apart on these cells.
 */
#include "table/NumberText.h"

#include <gtest/gtest.h>

#include <optional>

namespace korslenta {
namespace {

struct NumberCase {
    const char16_t* cell;
    const char* json;  // nullptr: not a number
};

TEST(NumberText, ReadsWhatASpreadsheetReadsAsANumber) {
    // A comma or a point marks the decimals, and spaces, including no-break and thin ones, may
    // only part groups of three digits: "1 234,50" gives "1234.50", while "1 23" and "1234 567"
    // are refused. Leading zeros go because JSON forbids them, and "-0" loses its sign although
    // "-0.5" keeps it.
    const NumberCase cases[] = {
        {u"12", "12"},
        {u"10.50", "10.50"},
        {u"10,5", "10.5"},
        {u"0,25", "0.25"},
        {u"012", "12"},
        {u"000123", "123"},
        {u"0", "0"},
        {u"000", "0"},
        {u"+5", "5"},
        {u"-3,5", "-3.5"},
        {u"-0012", "-12"},
        {u",5", "0.5"},
        {u"5.", "5"},
        {u"  7 ", "7"},
        {u"1 234,50", "1234.50"},
        {u"1\u00A0234\u00A0567", "1234567"},
        {u"1\u2009234,5", "1234.5"},
        {u"12\u202F000", "12000"},
        {u"1e3", "1e3"},
        {u"2,5E-2", "2.5e-2"},
        {u"", nullptr},
        {u"   ", nullptr},
        {u"12 руб", nullptr},
        {u"1,234,56", nullptr},
        {u"1.234,56", nullptr},
        {u"1 23", nullptr},
        {u"1234 567", nullptr},
        {u"1  234", nullptr},
        {u"--1", nullptr},
        {u"+-1", nullptr},
        {u".", nullptr},
        {u"-", nullptr},
        {u"1e", nullptr},
        {u"0x1F", nullptr},
        {u"12abc", nullptr},
        {u"nan", nullptr},
        {u"-0", "0"},
        {u"-0.5", "-0.5"},
        {u"0e5", "0e5"},
        {u"1e+5", "1e+5"},
        {u"1E5", "1e5"},
        {u"-", nullptr},
    };
    for (const NumberCase& c : cases) {
        const std::optional<QString> got = jsonNumberText(QStringView(c.cell));
        const QString cell = QString::fromUtf16(c.cell);
        if (c.json == nullptr) {
            // The message is evaluated only when the check fails, that is when got holds a value,
            // so dereferencing it here is valid.
            EXPECT_FALSE(got.has_value()) << cell.toStdString() << " gave " << got->toStdString();
        } else {
            ASSERT_TRUE(got.has_value()) << cell.toStdString();
            EXPECT_EQ(got->toStdString(), c.json) << cell.toStdString();
        }
        // The shortcut says "as written" exactly where the reading gives the cell back.
        EXPECT_EQ(isJsonNumberAsWritten(cell), got == cell) << cell.toStdString();
    }
}

}  // namespace
}  // namespace korslenta
