#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "http/AnswerText.h"
#include "http/Utf8Pairs.h"

using korslenta::answerText;

namespace {

QString latin1(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// One row of the table: what is printed when the row fails, and an empty contentType stands for an
// answer without that header.
struct Case {
    const char* what;
    std::optional<std::string> contentType;
    QByteArray body;
    QString expected;
};

TEST(AnswerText, CharsetRules) {
    // Four bytes, D0 9F D1 80: two characters when read as UTF-8, four when read one character per
    // byte, so the two readings cannot be confused.
    const QByteArray privet = "\xD0\x9F\xD1\x80";  // "Пр" in UTF-8
    // Two replacement characters, because us-ascii replaces the bytes D0 and 9F one by one, not
    // the pair as a whole.
    const QString replacement(2, QChar::ReplacementCharacter);
    // The later rows set header against document: +xml under a header of iso-8859-1 still reads as
    // UTF-8, and the http-equiv charset wins over the header's.
    const Case cases[] = {
        {"no Content-Type: one character per byte", std::nullopt, privet, latin1(privet)},
        {"json without charset", "application/json", privet, latin1(privet)},
        {"text without charset is ISO-8859-1", "text/plain", privet, latin1(privet)},
        {"charset utf-8", "application/json; charset=utf-8", privet, QStringLiteral("Пр")},
        {"quoted charset", "text/plain; charset=\"UTF-8\"", privet, QStringLiteral("Пр")},
        {"us-ascii replaces high bytes", "text/plain; charset=us-ascii", "a\xD0\x9F",
         QStringLiteral("a") + replacement},
        {"text xml defaults to us-ascii", "text/xml", "\xD0\x9F", replacement},
        {"unknown charset: one character per byte", "text/plain; charset=x-no-such", privet,
         latin1(privet)},
        {"windows-1251 code page", "text/plain; charset=windows-1251", "\xCF\xF0",
         QStringLiteral("Пр")},
        {"UTF-16 with byte-order mark", "text/plain; charset=UTF-16",
         QByteArray("\xFF\xFE\x1F\x04\x40\x04", 6), QStringLiteral("Пр")},
        {"XML without declaration is UTF-8", "application/xml", privet, QStringLiteral("Пр")},
        {"XML declaration names the charset", "application/xml",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\xCF",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>П")},
        {"+xml ignores the header charset", "application/soap+xml; charset=iso-8859-1", privet,
         QStringLiteral("Пр")},
        {"HTML meta charset", "text/html", "<meta charset=\"utf-8\">\xD0\x9F",
         QStringLiteral("<meta charset=\"utf-8\">П")},
        {"HTML http-equiv", "text/html; charset=iso-8859-1",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\xD0\x9F",
         QStringLiteral(
             "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">П")},
    };
    for (const Case& c : cases) EXPECT_EQ(answerText(c.contentType, c.body), c.expected) << c.what;
}

// The shortcut for well-formed UTF-8 must give what the join of the one-character-per-byte text
// gives, and so must the bytes themselves where the answer says they are its text, for every body:
// random bytes drawn mostly from UTF-8's lead and continuation ranges (overlong forms, surrogates,
// cut sequences, byte order marks), under each kind of charset.
TEST(AnswerText, JoiningUtf8PairsEqualsTheJoinOfTheAnswerText) {
    std::mt19937 random(7);
    const unsigned char interesting[] = {'a',  '"',  0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xC1, 0xC2,
                                         0xD0, 0xD1, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xBB, 0xF0,
                                         0xF4, 0xF5, 0xFF, 0x9F, 0xA0, 0x84, 0xC3};
    const std::optional<std::string> contentTypes[] = {std::nullopt,
                                                       "application/json",
                                                       "text/plain; charset=ISO-8859-1",
                                                       "text/plain; charset=windows-1251",
                                                       "application/json; charset=utf-8",
                                                       "text/plain; charset=no-such-charset"};
    const QByteArray fixed[] = {"",
                                "\xEF\xBB\xBF"
                                "abc",
                                "\xD0\x9F\xD1\x80\xE2\x84\x96",
                                "\xF0\x9F\x98\x80",
                                "\xED\xA0\x80",
                                "\xC0\xAF",
                                "\xC2\xAB\xC2\xBB",  // two letters of U+0080..U+00FF
                                "\xD0"};
    std::vector<QByteArray> bodies(std::begin(fixed), std::end(fixed));
    for (int n = 0; n < 3000; ++n) {
        QByteArray body;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            body.append(static_cast<char>(
                random() % 4 == 0 ? random() % 256 : interesting[random() % sizeof interesting]));
        bodies.push_back(body);
    }
    for (const auto& contentType : contentTypes)
        for (const QByteArray& body : bodies) {
            const QString joined = korslenta::decodeUtf8Pairs(answerText(contentType, body));
            ASSERT_EQ(korslenta::answerTextJoiningUtf8Pairs(contentType, body), joined)
                << contentType.value_or("(none)") << " " << body.toHex().toStdString();
            // Where the answer says its text is its bytes read as UTF-8, a reader of UTF-8 may
            // take the bytes.
            if (korslenta::AnswerBody(contentType, body).textIsUtf8Reading() &&
                QByteArrayView(body).isValidUtf8())
                ASSERT_EQ(QString::fromUtf8(body), joined)
                    << contentType.value_or("(none)") << " " << body.toHex().toStdString();
        }
}

}  // namespace
