// The UTF-8 writer of delimited text writes, byte for byte, what the text writer's lines give as
// UTF-8: every field that needs quotes quoted, every character encoded as QString::toUtf8 does.
#include <gtest/gtest.h>

#include <QStringList>

#include "table/DelimitedText.h"

using namespace korslenta;

TEST(DelimitedUtf8Writer, WritesTheUtf8OfTheTextWritersLines) {
    const QString highSurrogate(QChar(0xD83D));
    const QStringList fields = {
        "",
        "12",
        "Хлеб «Бородинский» №1",
        "Хлеб, \"белый\"",
        "\"",
        "a\tb",
        "line\nbreak",
        "cr\rhere",
        "€ 5 😀",
        highSurrogate + "x",           // a high surrogate alone
        "x" + QString(QChar(0xDE00)),  // a low surrogate alone
        "end" + highSurrogate,         // a high surrogate at the end
        "a;b,c\u00A7d",
        QString(300, QChar(u'я')),
    };
    const DelimitedTextRules rules[] = {
        {u'\t', u"\n", false, true},         {u',', u"\r\n", false, true},
        {u';', u"\n", false, true},          {u'\t', u"\r\n", false, false},
        {QChar(0x00A7), u"\n", false, true},  // a separator outside ASCII
    };
    for (const DelimitedTextRules& rule : rules) {
        SCOPED_TRACE(QString(rule.separator).toStdString());
        DelimitedTextWriter text(rule);
        DelimitedUtf8Writer utf8(rule, 4);  // room for less than a field: it grows
        for (int line = 0; line < 3; ++line) {
            for (const QString& field : fields) {
                text.field(field);
                utf8.field(field);
            }
            text.endLine();
            utf8.endLine();
        }
        const QByteArray expected = text.take().toUtf8();
        EXPECT_EQ(utf8.size(), expected.size());
        EXPECT_EQ(utf8.take(), expected);
    }
}
