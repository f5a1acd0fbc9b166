#pragma once

#include <QtGlobal>

#include <functional>

namespace korslenta {

// Runs job(0) … job(count - 1), at most `jobs` at once (at least one), each index once, on
// threads of their own and the caller's; returns when every job has returned. A job must not
// throw.
void runParallel(qsizetype count, int jobs, const std::function<void(qsizetype index)>& job);

}  // namespace korslenta
