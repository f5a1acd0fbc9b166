/*
 * Reads a saved table into one string, and replaces it on disk in an order that keeps the old file
 * until the new one is complete: write, fsync, close, rename. A step that fails after the
 * temporary file exists removes it and ends in an exception.
 */
#include "emulator/EmulatorTableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace korslenta::emulator {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor does not close the descriptor a second time.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot open", path);
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) fail("cannot read", path);
    return contents.str();
}

void writeFileAtomically(const std::string& path, const std::string& contents) {
    // The process id keeps two processes apart but not two threads, so writers of one path within
    // a process must take turns.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) fail("cannot create", temporary);
    std::size_t written = 0;
    // write() may take fewer bytes than asked: with 10 to go and 4 taken, the next round starts at
    // offset 4.
    while (written < contents.size()) {
        const ssize_t n = ::write(file.get(), contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::unlink(temporary.c_str());
            fail("cannot write", temporary);
        }
        written += std::size_t(n);
    }
    if (::fsync(file.get()) != 0 || ::close(file.release()) != 0) {
        ::unlink(temporary.c_str());
        fail("cannot flush", temporary);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        fail("cannot replace", path);
    }
}

}  // namespace korslenta::emulator
