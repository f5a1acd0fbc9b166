/*
 * Hands out one- and two-character texts from slots filled on first use, so later calls return the
 * slot's QString instead of building a new one.
 */
#include "table/ShortTexts.h"

namespace korslenta {

namespace {

bool isDigit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

const QString& shared(QString& slot, QStringView text) {
    if (slot.isNull()) slot = text.toString();
    return slot;
}

}  // namespace

QString ShortTexts::make(QStringView text) {
    if (text.size() == 1 && text[0].unicode() < 128) return shared(one_[text[0].unicode()], text);
    // "42" uses slot 4 * 10 + 2 = 42, and "07" uses slot 7.
    if (text.size() == 2 && isDigit(text[0]) && isDigit(text[1]))
        return shared(two_[(text[0].unicode() - u'0') * 10 + (text[1].unicode() - u'0')], text);
    return text.toString();
}

}  // namespace korslenta
