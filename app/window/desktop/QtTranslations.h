#pragma once

namespace korslenta {

// Loads Qt's own Russian texts (file dialogs, the context menus of text fields, message-box
// buttons) into the running application. Must run before the first widget is made. Gives false
// when the translation file is not installed; the program then runs with Qt's English texts.
bool installQtTranslations();

}  // namespace korslenta
