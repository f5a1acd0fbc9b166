#pragma once

#include <QString>

#include <vector>

class QSettings;

namespace korslenta {

// A register reached from the window: the address as it was typed, its model and serial when a
// connect named them.
struct ReachedRegister {
    QString address;
    QString model;
    QString serial;
    bool operator==(const ReachedRegister&) const = default;
};

// The registers last reached (a connect that named the register, a read that brought its table),
// newest first, one entry per address, kept in the user's settings.
class AddressHistory {
public:
    static constexpr int kSize = 10;

    explicit AddressHistory(QSettings& settings) : settings_(settings) {}

    std::vector<ReachedRegister> entries() const;
    // Puts the register first; a model and serial left empty keep those known for its address.
    void reached(const ReachedRegister& reached);

private:
    QSettings& settings_;
};

}  // namespace korslenta
