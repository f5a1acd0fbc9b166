#pragma once

#include <QFont>

namespace korslenta {

// The design's fonts, with Cyrillic-capable stand-ins where the design's families are missing
// (Tahoma and Times New Roman are rarely installed outside Windows).
QFont windowFont();   // Tahoma 8 pt (11 px)
QFont counterFont();  // Times New Roman 16 pt (21 px), bold
QFont addressFont();  // Times New Roman 12 pt (16 px), bold

}  // namespace korslenta
