// discover against registers and a web server that is not one, all on this machine's loopback
// addresses (127.0.0.0/8 is loopback as a whole on Linux). No other network is ever scanned.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/cli/CliProcess.h"

using namespace korslenta::testing;

namespace {

sockaddr_in loopback(const char* ip, unsigned short port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

int listenOn(const char* ip, unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = loopback(ip, port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error(std::string("cannot listen on ") + ip);
    }
    return fd;
}

// A port free on 127.0.0.2, taken and released again.
unsigned short freePort() {
    const int fd = listenOn("127.0.0.2", 0);
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A web server that is no register: every request gets the same small page.
class PlainWebServer {
public:
    PlainWebServer(const char* ip, unsigned short port) : fd_(listenOn(ip, port)) {
        thread_ = std::thread([this] {
            for (;;) {
                const int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0) return;  // the listening socket was shut down
                char buffer[4096];
                std::string request;
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t got = ::read(client, buffer, sizeof buffer);
                    if (got <= 0) break;
                    request.append(buffer, std::size_t(got));
                }
                const std::string page = "<html><body>router</body></html>";
                const std::string answer =
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                    std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
                (void)::write(client, answer.data(), answer.size());
                ::close(client);
            }
        });
    }
    ~PlainWebServer() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }

private:
    int fd_;
    std::thread thread_;
};

// register-emulator on one loopback address and port, stopped at the end of the scope.
class Emulator {
public:
    Emulator(const QString& listen, QStringList arguments) {
        arguments = QStringList{"--listen", listen, "--quiet"} + arguments;
        process_.start(QStringLiteral(REGISTER_EMULATOR_PATH), arguments);
        // The first line says it listens.
        if (!process_.waitForReadyRead(10000) || !process_.readLine().startsWith("listening on"))
            throw std::runtime_error("register-emulator did not start on " + listen.toStdString());
    }
    ~Emulator() {
        process_.terminate();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

}  // namespace

TEST(DiscoverEndToEnd, FindsExactlyTheRegistersAndFeedsOtherCommands) {
    const unsigned short port = freePort();
    const QString p = QString::number(port);
    Emulator two("127.0.0.2:" + p, {"--serial", "ПБ00000002", "--model", "Лента-Т"});
    Emulator three("127.0.0.3:" + p, {"--serial", "ПБ00000003", "--auth", "digest"});
    PlainWebServer four("127.0.0.4", port);
    Emulator five("127.0.0.5:" + p, {"--serial", "ПБ00000005"});
    // A scan answers no Basic challenge: the password would go to it in clear text.
    Emulator six("127.0.0.6:" + p, {"--serial", "ПБ00000006", "--auth", "basic"});

    const CliRun run = runCli({"discover", "127.0.0.1-8", "--port", p, "-v"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "127.0.0.2:" + p + "\tЛента-Т\tПБ00000002\n" +  //
                           "127.0.0.3:" + p + "\tЭмулятор РРО\tПБ00000003\n" + "127.0.0.5:" + p +
                           "\tЭмулятор РРО\tПБ00000005\n" + "127.0.0.6:" + p +
                           "\tтребует вход (Basic)\n");
    EXPECT_TRUE(run.err.contains("127.0.0.4:" + p + ": не РРО: ответ на /cgi/state без model"))
        << run.err.toStdString();

    // Wrong credentials: the register that asks for them is named on -v, not found.
    const CliRun wrong = runCli({"--password-file", passwordFile("7"), "--json", "discover",
                                 "127.0.0.3-5", "--port", p, "-v"});
    EXPECT_EQ(wrong.exitCode, 0);
    EXPECT_EQ(wrong.out, "{\"address\":\"127.0.0.5:" + p +
                             "\",\"model\":\"Эмулятор РРО\",\"serial\":\"ПБ00000005\"}\n");
    EXPECT_TRUE(wrong.err.contains("127.0.0.3:" + p + ": не РРО: 401")) << wrong.err.toStdString();

    const CliRun none = runCli({"discover", "127.0.0.7-8", "127.0.0.1", "--port", p});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");

    // What discover found, cut to its first column, is what -A takes.
    QTemporaryDir dir;
    QByteArray regs = "# shop 12\n\n";
    for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts))
        regs += line.section('\t', 0, 0).toUtf8() + '\n';
    const QString file = writeFile(QDir(dir.path()).filePath("regs.txt"), regs);
    const CliRun state = runCli({"-A", file, "state"});
    EXPECT_EQ(state.exitCode, 0) << state.err.toStdString();
    // The state command answers Basic, as the window does: the device shows what it is.
    EXPECT_EQ(state.out,
              QString(run.out).replace("\tтребует вход (Basic)", "\tЭмулятор РРО\tПБ00000006"));
}

TEST(DiscoverEndToEnd, RefusesWithoutAnExplicitOrSaneRange) {
    for (const QStringList& arguments :
         {QStringList{"discover"}, QStringList{"discover", "127.0.0.0/8"},
          QStringList{"discover", "127.0.0.300"},
          QStringList{"-a", "127.0.0.2", "discover", "127.0.0.2"}}) {
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.out, "");
    }
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath("none.txt");
    const CliRun run = runCli({"-A", missing, "state"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("none.txt")) << run.err.toStdString();
}
