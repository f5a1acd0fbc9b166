#include "app/window/registers/AddressHistory.h"

#include <QSettings>

#include <algorithm>

namespace korslenta {

namespace {

const QString kArray = QStringLiteral("reachedRegisters");
const QString kAddress = QStringLiteral("address");
const QString kModel = QStringLiteral("model");
const QString kSerial = QStringLiteral("serial");

}  // namespace

std::vector<ReachedRegister> AddressHistory::entries() const {
    std::vector<ReachedRegister> entries;
    const int size = settings_.beginReadArray(kArray);
    for (int i = 0; i < size && int(entries.size()) < kSize; ++i) {
        settings_.setArrayIndex(i);
        ReachedRegister entry{settings_.value(kAddress).toString(),
                              settings_.value(kModel).toString(),
                              settings_.value(kSerial).toString()};
        if (!entry.address.isEmpty()) entries.push_back(std::move(entry));
    }
    settings_.endArray();
    return entries;
}

void AddressHistory::reached(const ReachedRegister& reached) {
    std::vector<ReachedRegister> entries = this->entries();
    ReachedRegister first = reached;
    const auto same = std::find_if(entries.begin(), entries.end(), [&](const ReachedRegister& e) {
        return e.address == reached.address;
    });
    if (same != entries.end()) {
        if (first.model.isEmpty() && first.serial.isEmpty()) {
            first.model = same->model;
            first.serial = same->serial;
        }
        entries.erase(same);
    }
    entries.insert(entries.begin(), first);
    if (int(entries.size()) > kSize) entries.resize(kSize);

    settings_.remove(kArray);
    settings_.beginWriteArray(kArray, int(entries.size()));
    for (int i = 0; i < int(entries.size()); ++i) {
        settings_.setArrayIndex(i);
        settings_.setValue(kAddress, entries[std::size_t(i)].address);
        settings_.setValue(kModel, entries[std::size_t(i)].model);
        settings_.setValue(kSerial, entries[std::size_t(i)].serial);
    }
    settings_.endArray();
}

}  // namespace korslenta
