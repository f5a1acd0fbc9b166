/*
 * Each of the three handlers ignores its context and throws std::logic_error as soon as it is
 * called.
 */
#include "register/plu/PluCommands.h"

#include <stdexcept>

namespace korslenta {

void считатьClick(CommandContext&) { throw std::logic_error("not available"); }
void ЗаписатьClick(CommandContext&) { throw std::logic_error("not available"); }
void Button3Click(CommandContext&) { throw std::logic_error("not available"); }

}  // namespace korslenta
