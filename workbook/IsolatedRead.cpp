/*
 * Forks, runs the read in the child and carries its outcome to the parent through a pipe as one
 * message of bytes. The child encodes either the grid or the text of an exception, writes it and
 * exits; the parent collects the bytes up to the end of the pipe, reaps the child, checks its exit
 * status and only then decodes. Both sides have to agree on the order of the fields, so encode and
 * decode change together.
 */
#include "workbook/IsolatedRead.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace korslenta {

namespace {

// The child's message: a status byte, then the grid (rows, columns, each cell as a length in
// UTF-16 units and its units) or the exception's text (a length and UTF-8 bytes).
class Writer {
public:
    void byte(std::uint8_t b) { buffer_.push_back(static_cast<char>(b)); }
    // The integer goes out in the machine's own byte order, which is enough because both ends are
    // the same running program.
    void number(std::uint32_t n) { buffer_.append(reinterpret_cast<const char*>(&n), sizeof n); }
    void bytes(const void* data, std::size_t size) {
        buffer_.append(static_cast<const char*>(data), size);
    }
    const std::string& data() const { return buffer_; }

private:
    std::string buffer_;
};

class Reader {
public:
    explicit Reader(const std::string& data) : data_(data) {}
    std::uint8_t byte() { return static_cast<std::uint8_t>(*take(1)); }
    std::uint32_t number() {
        std::uint32_t n;
        std::memcpy(&n, take(sizeof n), sizeof n);
        return n;
    }
    const char* take(std::size_t size) {
        // pos_ never exceeds the size, so the subtraction cannot wrap around, whatever size is
        // asked for.
        if (data_.size() - pos_ < size) throw std::runtime_error("the workbook reader ended early");
        const char* at = data_.data() + pos_;
        pos_ += size;
        return at;
    }

private:
    const std::string& data_;
    std::size_t pos_ = 0;
};

std::string encode(const std::function<WorkbookGrid()>& read) {
    Writer w;
    try {
        const WorkbookGrid grid = read();
        w.byte(1);
        w.number(static_cast<std::uint32_t>(grid.rows));
        w.number(static_cast<std::uint32_t>(grid.cols));
        for (const QString& cell : grid.cells) {
            w.number(static_cast<std::uint32_t>(cell.size()));
            w.bytes(cell.constData(), static_cast<std::size_t>(cell.size()) * sizeof(QChar));
        }
    } catch (const std::exception& e) {
        // A fresh writer, since w may already hold part of a grid when the exception comes.
        Writer failure;
        failure.byte(0);
        const std::string message = e.what();
        failure.number(static_cast<std::uint32_t>(message.size()));
        failure.bytes(message.data(), message.size());
        return failure.data();
    }
    return w.data();
}

WorkbookGrid decode(const std::string& data) {
    Reader r(data);
    if (r.byte() == 0) {
        const std::uint32_t size = r.number();
        throw std::runtime_error(std::string(r.take(size), size));
    }
    const int rows = static_cast<int>(r.number());
    const int cols = static_cast<int>(r.number());
    // Each cell takes at least the 4 bytes of its length, so the message's size limits the cells
    // before the grid is allocated: 48 bytes with 3 columns allow 48 / 4 / 3 = 4 rows.
    if (rows < 0 || cols < 0 ||
        (cols > 0 && static_cast<std::size_t>(rows) > data.size() / 4 / cols))
        throw std::runtime_error("the workbook reader gave a broken grid");
    WorkbookGrid grid(rows, cols);
    for (QString& cell : grid.cells) {
        const std::uint32_t units = r.number();
        const char* text = r.take(std::size_t(units) * sizeof(QChar));
        cell = QString(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(units));
    }
    return grid;
}

void writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A failed write gives up without a word; decode then runs out of bytes in the parent and
        // throws.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

WorkbookGrid readInChildProcess(const std::function<WorkbookGrid()>& read) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe for the workbook reader");
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::runtime_error("the workbook reader cannot be started");
    }
    if (pid == 0) {
        ::close(fds[0]);
        writeAll(fds[1], encode(read));
        ::close(fds[1]);
        ::_exit(0);  // no exit handlers: they belong to the parent
    }

    ::close(fds[1]);
    std::string data;
    char chunk[64 * 1024];
    // The pipe is emptied before waitpid, because a child with more to write than the pipe holds
    // would block and never exit.
    for (;;) {
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the spreadsheet library stopped on this file");
    return decode(data);
}

}  // namespace korslenta
