// The whole-JSON check of table answers, and its reading of a long array in two halves, which
// must say what a reading of the whole says.
#include <gtest/gtest.h>

#include <QString>

#include <nlohmann/json.hpp>

#include "register/JsonShape.h"

using namespace korslenta;

namespace {

bool acceptedWhole(const QByteArray& text) {
    return nlohmann::json::accept(text.cbegin(), text.cend());
}

// Records as a register answers them; `records` of them fill well over a quarter of a megabyte.
QByteArray table(int records) {
    QByteArray text = "[";
    for (int n = 1; n <= records; ++n) {
        text += R"({"Code":)" + QByteArray::number(n) +
                R"(,"Name":"Хлеб, \"ржаной\" [1]","Price":1.5,"Dep":1,"Grp":1,"Tax":1,)"
                R"("Qty":0,"Flg":0})";
        if (n < records) text += ',';
    }
    return text + ']';
}

}  // namespace

TEST(JsonShape, HalvesSayWhatTheWholeSays) {
    const char* const texts[] = {
        "[1,2]", " [ 1 , 2 ] ", "[1]", "[]", "[[1,2],[3,4]]", R"(["a,b", "c\",d", {"e":[1,2]}])",
        "[1,2,3,4,5,6,7,8]", "{\"a\":[1,2,3]}", "\"[1,2]\"", "3",
        // not whole
        "[,1]", "[1,]", "[1,,2]", "[ , ]", "[1,2", "1,2]", "[1,2]]", "[1,2] 3", "[[1,2],[3,4]",
        "[1,\"2]", "[\"a\\\",\"b\"]", "[1,2]\x01", "", "[", ",", "[1,2,3,4,5,6,7,}", "[1 2,3]"};
    for (const char* text : texts) {
        const QByteArray bytes(text);
        EXPECT_EQ(isWholeJsonInHalves(bytes), acceptedWhole(bytes)) << text;
    }
}

TEST(JsonShape, LongTableIsReadInHalves) {
    const QByteArray whole = table(4000);
    ASSERT_GT(whole.size(), 256 * 1024);
    EXPECT_TRUE(isWholeJson(whole));
    EXPECT_TRUE(isWholeJson(QString::fromUtf8(whole)));
    // A fault anywhere, in either half or at the middle, fails the whole.
    for (const qsizetype at : {qsizetype(1), whole.size() / 4, whole.size() / 2,
                               whole.size() / 2 + 1, whole.size() * 3 / 4, whole.size() - 2}) {
        for (const char* fault : {",", "]", "\"", "x"}) {
            QByteArray broken = whole;
            broken.insert(at, fault);
            EXPECT_EQ(isWholeJson(broken), acceptedWhole(broken)) << at << ' ' << fault;
        }
    }
    EXPECT_FALSE(isWholeJson(whole.chopped(1)));
    EXPECT_FALSE(isWholeJson(whole + whole));
}
