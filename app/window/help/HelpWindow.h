#pragma once

#include <QString>
#include <QStringList>

class QTextBrowser;
class QWidget;

namespace korslenta {

// Folders where an installed program keeps its help pages as HTML, most specific first: beside
// the program's own prefix, then the system's.
QStringList installedPageDirs();

// The HTML of one of our help pages ("Help", "Error"): the installed file when there is one,
// otherwise the copy built into the program. Never empty.
QString helpPageHtml(const QString& page);

// Shows the page in the program's own help window, a child window of owner that is made once
// per page (centred on owner) and raised again on later calls. Gives that window's browser.
QTextBrowser* showHelpWindow(QWidget* owner, const QString& page);

}  // namespace korslenta
