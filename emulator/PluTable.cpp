/*
 * Keeps each record's JSON text under its code and joins these texts into one array on demand. A
 * successful add or update, and clear, mark the joined text as outdated, and the next arrayText
 * rebuilds it. loadArray goes through the same add, but on a separate table.
 */
#include "emulator/PluTable.h"

#include <stdexcept>

namespace korslenta::emulator {

// Looks for the code before the limit, so a duplicate in a full table is reported as exists, not
// full.
PluTable::Outcome PluTable::add(PluRecord record) {
    if (records_.contains(record.code)) return Outcome::exists;
    if (records_.size() >= maxItems_) return Outcome::full;
    records_.emplace(record.code, std::move(record.text));
    arrayTextValid_ = false;
    return Outcome::taken;
}

PluTable::Outcome PluTable::update(PluRecord record) {
    auto it = records_.find(record.code);
    if (it == records_.end()) return Outcome::unknown;
    it->second = std::move(record.text);
    arrayTextValid_ = false;
    return Outcome::taken;
}

void PluTable::clear() {
    records_.clear();
    arrayTextValid_ = false;
}

// Fills the mutable cache although it is const, so readers need the lock as well. The returned
// text is good only until the next change.
const std::string& PluTable::arrayText() const {
    if (arrayTextValid_) return arrayText_;
    // Two brackets and a comma per record: texts of 10 and 12 bytes reserve 26 and use 25.
    std::size_t length = 2;
    for (const auto& [code, text] : records_) length += text.size() + 1;
    arrayText_.clear();
    arrayText_.reserve(length);
    arrayText_ += '[';
    for (const auto& [code, text] : records_) {
        if (arrayText_.size() > 1) arrayText_ += ',';
        arrayText_ += text;
    }
    arrayText_ += ']';
    arrayTextValid_ = true;
    return arrayText_;
}

void PluTable::loadArray(std::string_view text) {
    std::vector<IncomingRecord> incoming;
    try {
        incoming = parseWriteBody(text);
    } catch (const NotAnArray&) {
        throw std::runtime_error("the file does not hold a JSON array of PLU records");
    }
    // Filled aside and moved in at the end, so a bad record leaves the current table untouched.
    PluTable loaded(maxItems_);
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        if (!incoming[i].record) {
            throw std::runtime_error("record " + std::to_string(i + 1) +
                                     " is not a valid PLU record");
        }
        const std::uint64_t code = incoming[i].record->code;
        switch (loaded.add(std::move(*incoming[i].record))) {
            case Outcome::taken:
                break;
            case Outcome::full:
                throw std::runtime_error("more than " + std::to_string(maxItems_) + " records");
            default:
                throw std::runtime_error("code " + std::to_string(code) + " stands twice");
        }
    }
    *this = std::move(loaded);
}

}  // namespace korslenta::emulator
