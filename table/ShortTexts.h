#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace korslenta {

// The texts an item table repeats most (departments, groups, taxes, quantities, flags of one
// or two ASCII characters) made once and shared: a copy of a QString is a reference, and a table
// of 15000 items then holds some 75,000 fewer blocks. Longer texts are made as they are.
class ShortTexts {
public:
    QString make(QStringView text);

private:
    std::array<QString, 128> one_;
    std::array<QString, 100> two_;
};

}  // namespace korslenta
