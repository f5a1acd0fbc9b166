#include <gtest/gtest.h>

#include "http/Utf8Pairs.h"

using korslenta::decodeUtf8Pairs;

namespace {

// Characters given by their codes, as the answers arrive one character per byte.
QString chars(std::initializer_list<char16_t> codes) {
    QString s;
    for (char16_t c : codes) s.append(QChar(c));
    return s;
}

struct Case {
    const char* what;
    QString input;
    QString expected;
};

TEST(Utf8Pairs, TableOfCases) {
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"ASCII passes", QStringLiteral("{\"a\":1}"), QStringLiteral("{\"a\":1}")},
        {"Cyrillic pairs joined", chars({0xD0, 0x9F, 0xD1, 0x80}), QStringLiteral("Пр")},
        {"lead before a non-continuation", chars({0xD0, 'A'}), chars({0xD0, 'A'})},
        {"lone lead at the end", chars({'x', 0xD0}), chars({'x', 0xD0})},
        {"byte after failed lead not a lead again", chars({0xC3, 0xC3, 0xA9}),
         chars({0xC3, 0xC3, 0xA9})},
        {"continuation as lead of a pair", chars({0x80, 0x80}), chars({0x0000})},
        {"U+0410 passes", QStringLiteral("А"), QStringLiteral("А")},
        // A character above U+00FF is never a byte of a sequence.
        {"U+0490 passes", QStringLiteral("Ґ"), QStringLiteral("Ґ")},
        {"U+0490 before a continuation", chars({0x0490, 0x80}), chars({0x0490, 0x80})},
        {"lead before U+0490", chars({0xD0, 0x0490}), chars({0xD0, 0x0490})},
        {"decoded text unchanged", QStringLiteral("№ € Ґ 🍞"), QStringLiteral("№ € Ґ 🍞")},
        // Well-formed three- and four-byte sequences held one byte per character are joined.
        {"three bytes", chars({0xE2, 0x84, 0x96}), QStringLiteral("№")},
        {"euro", chars({0xE2, 0x82, 0xAC, 'x'}), QStringLiteral("€x")},
        {"four bytes", chars({0xF0, 0x9F, 0x8D, 0x9E}), QStringLiteral("🍞")},
        // Not well-formed: the two-byte rule as before.
        {"cut three-byte sequence", chars({0xE2, 0x82, 'A'}), chars({0x0882, 'A'})},
        {"overlong three bytes", chars({0xE0, 0x80, 0xAF}), chars({0x0800, 0xAF})},
        {"surrogate code in three bytes", chars({0xED, 0xA0, 0x80}), chars({0x0B60, 0x80})},
        {"beyond U+10FFFF", chars({0xF4, 0x90, 0x80, 0x80}), chars({0x0D10, 0x0000})},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8Pairs(c.input), c.expected) << c.what;
}

TEST(Utf8Pairs, RoundTripOfUtf8BytesHeldAsLatin1) {
    const QString names = QStringLiteral("Хлеб №5, цена 12€, Ґанок 🍞 — ok");
    EXPECT_EQ(decodeUtf8Pairs(QString::fromLatin1(names.toUtf8())), names);
}

}  // namespace
