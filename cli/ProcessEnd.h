#pragma once

#include <memory>

namespace korslenta::cli {

// How korslenta-cli's process ends. Once every output is written and checked and every file
// committed, what is left is memory, which the system takes back whole when the process ends:
// freeing a table of 15000 items text by text first, and running every object's destructor,
// costs more than a read's own work on the register's answer. So main() ends the process
// without them, except in a sanitizer build, whose leak check must see everything freed.

// Whether this build ends the process without freeing (every build but a sanitizer's).
bool endsWithoutFreeing();
// Called by main() before the command runs, when it will end the process with endProcess.
void leaveMemoryToProcessEnd();
// Keeps the object as it is to the end of the process once main() has said that it ends the
// process without freeing; otherwise frees it here.
void keepToProcessEnd(std::shared_ptr<void> object);

// An object a command makes and holds to its end, then kept to the process's end
// (keepToProcessEnd): a command's table, a file's grid.
template <class T>
class KeptToProcessEnd {
public:
    KeptToProcessEnd() : object_(std::make_unique<T>()) {}
    ~KeptToProcessEnd() { keepToProcessEnd(std::move(object_)); }
    KeptToProcessEnd(const KeptToProcessEnd&) = delete;
    KeptToProcessEnd& operator=(const KeptToProcessEnd&) = delete;

    T& operator*() const { return *object_; }
    T* operator->() const { return object_.get(); }

private:
    std::unique_ptr<T> object_;
};
// Flushes the standard streams and ends the process with the status, running no destructor of
// any object left.
[[noreturn]] void endProcess(int status);

}  // namespace korslenta::cli
