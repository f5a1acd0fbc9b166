#pragma once

// Starts the register-emulator program on a free loopback port and stops it (SIGTERM) at the
// end of the scope.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace korslenta::emulator::testing {

class EmulatorProcess {
public:
    explicit EmulatorProcess(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(),
                         {REGISTER_EMULATOR_PATH, "--listen", "127.0.0.1:0", "--quiet"});
        std::vector<char*> argv;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);

        // The first line tells the port: "listening on 127.0.0.1:PORT".
        stdout_ = ::fdopen(out[0], "r");
        char line[256] = {};
        if (!std::fgets(line, sizeof line, stdout_)) {
            stop();
            throw std::runtime_error("register-emulator ended without listening");
        }
        firstLine_ = line;
        port_ =
            static_cast<unsigned short>(std::stoi(firstLine_.substr(firstLine_.rfind(':') + 1)));
    }

    ~EmulatorProcess() { stop(); }

    // Asks the program to end and returns its exit status.
    int stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status_, 0);
            pid_ = -1;
        }
        if (stdout_) {
            std::fclose(stdout_);
            stdout_ = nullptr;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    unsigned short port() const { return port_; }
    // The address as typed into the address field: "127.0.0.1:PORT".
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    const std::string& firstLine() const { return firstLine_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    FILE* stdout_ = nullptr;
    std::string firstLine_;
    unsigned short port_ = 0;
};

// Runs the program to its end (for arguments it refuses) and returns its exit status.
inline int runToEnd(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), REGISTER_EMULATOR_PATH);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace korslenta::emulator::testing
