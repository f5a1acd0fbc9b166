/*
 * Checks how the bytes of an answer become text, given its Content-Type or none. The table has one
 * row per rule: the charset may come from the header, an XML declaration, an HTML meta element or
 * the default of the media type. One loop decodes each body and compares, so a new rule needs only
 * a new row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "register/AnswerText.h"

using korslenta::answerText;

namespace {

// Gives each byte the character of the same value, so the four bytes of "Пр" in UTF-8 come out as
// four characters, not two.
QString latin1(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

struct Case {
    const char* what;
    std::optional<std::string> contentType;
    QByteArray body;
    QString expected;
};

TEST(AnswerText, CharsetRules) {
    const QByteArray privet = "\xD0\x9F\xD1\x80";  // "Пр" in UTF-8
    // One replacement character per byte, not per letter: D0 9F is a single П in UTF-8 but two bad
    // bytes in us-ascii.
    const QString replacement(2, QChar::ReplacementCharacter);
    // In the UTF-16 row FF FE marks little-endian order, so 1F 04 reads as U+041F (П) and 40 04 as
    // U+0440 (р).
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
    // The rows share this one line, so the streamed name is what tells which of them failed.
    for (const Case& c : cases) EXPECT_EQ(answerText(c.contentType, c.body), c.expected) << c.what;
}

}  // namespace
