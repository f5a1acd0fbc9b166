#pragma once

#include <functional>

namespace korslenta {

// Runs work(n) for every n from 0 to count - 1, each on a thread of its own (a single one on the
// calling thread), and returns once every one has ended: what they wrote is then the caller's to
// read. The first exception one of them threw is thrown again then.
void runSideBySide(int count, const std::function<void(int n)>& work);

// How many threads a piece of whole-table work is shared out to: the processors there are, at
// most `most`.
int sideBySideThreads(int most);

}  // namespace korslenta
