#pragma once

#include <QString>
#include <QStringView>

namespace korslenta {

// The texts an item table repeats most (departments, groups, taxes, quantities, flags of one
// ASCII character or two digits) as texts over constant data of the program: they take no block
// of their own and their copies count no references, however many cells hold them (a table of
// 15000 items holds some 75,000 of them). Longer texts are made as they are.
class ShortTexts {
public:
    static QString make(QStringView text);
    // The same for ASCII text, such as a number's JSON token.
    static QString make(const char* ascii, qsizetype size);
};

}  // namespace korslenta
