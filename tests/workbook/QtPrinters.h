#pragma once

#include <QString>

#include <ostream>

#include "tests/support/RecordingUi.h"

// Readable failure messages for Qt texts and recorded boxes.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace korslenta::testing {
inline void PrintTo(const RecordingUi::Box& box, std::ostream* os) {
    *os << "{\"" << box.text.toStdString() << "\", \"" << box.caption.toStdString() << "\"}";
}
}  // namespace korslenta::testing
