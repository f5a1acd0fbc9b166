#pragma once

#include <QFont>

namespace korslenta {

// Makes the design's families usable on Linux, before the first widget is made: Tahoma from
// Wine's fonts (fonts-wine keeps them outside the system's font folders) and Times New Roman
// through its metric twin Liberation Serif (fonts-liberation), with DejaVu as the last resort.
void installDesignFonts();

// The design's fonts, by the design's family names.
QFont windowFont();   // Tahoma 8 pt (11 px)
QFont counterFont();  // Times New Roman 16 pt (21 px), bold
QFont addressFont();  // Times New Roman 12 pt (16 px), bold

}  // namespace korslenta
