// register-emulator: a fiscal register's HTTP interface with an in-memory PLU table, for
// training, demonstrations and tests without a real register.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "emulator/EmulatorServer.h"
#include "emulator/EmulatorTableFile.h"
#include "emulator/RegisterCore.h"

namespace emu = korslenta::emulator;

namespace {

// Turns the command line into register and server options, fills the in-memory table, and then
// serves it over HTTP until a stop signal arrives. Control runs once through main: parse, build
// the core, load or generate the items, save, start the server, wait, stop, save again. The core
// holds the table and the server works on that same core, so the core is ready before the server
// starts and is saved last after the server has stopped. An exception on the way ends the program
// with status 1.
const char* const kErrorCodesHelp =
    "Refused records are answered as [{\"Code\":<code>,\"e\":\"<error>\"},...] with status 200:\n"
    "  x3C  the code is held already (plain POST)\n"
    "  xC2  the record is not valid JSON, or a member is missing or of the wrong type\n"
    "  x3D  PATCH of a code the register does not hold\n"
    "  x3E  the table is full (--max-items)\n"
    "A record whose code cannot be read is named by \"e\" alone.";

// The fallback applies only when the variable is unset; one that is set but empty gives an empty
// string.
std::string environmentOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// Expects a name the --fault check has let through. "hang" has no line of its own and reaches the
// last return, as would a name added to that check but not here.
emu::FaultKind faultKind(const std::string& name) {
    if (name == "none") return emu::FaultKind::none;
    if (name == "close") return emu::FaultKind::closeMidAnswer;
    if (name == "500") return emu::FaultKind::status500;
    if (name == "alter-price") return emu::FaultKind::alterPrice;
    return emu::FaultKind::neverAnswer;
}

// Blocks SIGINT and SIGTERM in every thread (the server's threads inherit the mask) so that
// main can wait for them and shut down in order.
sigset_t blockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Emulates the HTTP interface of a fiscal cash register and its PLU table.",
                 "register-emulator");
    app.footer(kErrorCodesHelp);

    std::string listen = "127.0.0.1:8080";
    bool allowRemote = false;
    std::string auth = "none";
    emu::RegisterOptions options;
    // Set before the options are bound to these fields, so a value on the command line replaces
    // the environment's, which replaces the built-in default.
    options.auth.user = environmentOr("KORSLENTA_USER", "1");
    options.auth.password = environmentOr("KORSLENTA_PASSWORD", "0");
    // Optional, so that "--items 0" differs from no --items at all: it still counts as the chosen
    // source, and a file named by --save is then not read.
    std::optional<std::size_t> items;
    std::string loadPath;
    emu::ServerOptions serverOptions;
    unsigned latencyMs = 0;
    std::string fault = "none";
    bool quiet = false;

    app.add_option("--listen", listen, "ADDR:PORT to listen on; port 0 picks a free one")
        ->capture_default_str();
    app.add_flag("--allow-remote", allowRemote, "allow a listen address that is not loopback");
    app.add_option("--auth", auth, "authentication the register asks for")
        ->check(CLI::IsMember({"none", "basic", "digest"}))
        ->capture_default_str();
    // The defaults are described in words, without capture_default_str, so a password taken from
    // the environment is not printed by --help.
    app.add_option("--user", options.auth.user, "user name (default KORSLENTA_USER or 1)");
    app.add_option("--password", options.auth.password,
                   "password (default KORSLENTA_PASSWORD or 0)");
    app.add_option("--realm", options.auth.realm, "realm of the challenges")->capture_default_str();
    app.add_option("--model", options.model, "model in /cgi/state")->capture_default_str();
    app.add_option("--serial", options.serial, "serial number in /cgi/state")
        ->capture_default_str();
    app.add_option("--charset", options.charset,
                   "charset declared in JSON answers (default: none)");
    auto* itemsOption = app.add_option("--items", items, "start with N generated sample items");
    auto* loadOption =
        app.add_option("--load", loadPath, "start with the table saved in FILE.json");
    // The exclusion works both ways: naming both sources is a parse error, so the order of the
    // branches that fill the table never has to settle it.
    itemsOption->excludes(loadOption);
    app.add_option("--save", options.savePath,
                   "write the table to FILE.json after every change and at exit (atomically); "
                   "without --items or --load the table starts from FILE.json when it exists");
    app.add_option("--latency", latencyMs, "delay every answer by MS milliseconds");
    app.add_option("--max-items", options.maxItems,
                   "largest table; further new items are refused with x3E")
        ->capture_default_str();
    app.add_option("--max-body", serverOptions.maxBodyBytes,
                   "largest request body in bytes; larger ones get 413")
        ->capture_default_str();
    auto* faultOption =
        app.add_option(
               "--fault", fault,
               "misbehave for tests: close (carry the request out, then break the answer off), "
               "500 (answer 500), hang (never answer), alter-price (carry a write out but "
               "store every price + 1)")
            ->check(CLI::IsMember({"none", "close", "500", "hang", "alter-price"}))
            ->capture_default_str();
    auto* faultRate =
        app.add_option("--fault-rate", options.fault.rate,
                       "misbehave at random: each request meets with probability P one of close, "
                       "500, hang, reset (no answer, not carried out) and short-length (carried "
                       "out, Content-Length half the body); the fault is named in its log line")
            ->check(CLI::Range(0.0, 1.0));
    // Only an option given on the command line counts here; the default "none" of --fault does not
    // stand in the way of --fault-rate.
    faultRate->excludes(faultOption);
    app.add_option("--seed", options.fault.seed,
                   "seed of --fault-rate: the same seed faults the same requests")
        ->capture_default_str();
    app.add_option("--fault-on", options.fault.target,
                   "fault only requests to this target, e.g. /cgi/tbl/PLU");
    app.add_option("--fault-after", options.fault.skip,
                   "serve this many matching requests normally first");
    app.add_option("--threads", serverOptions.threads, "worker threads (0: one per core)");
    app.add_flag("--quiet", quiet, "no log line per request");

    // Returns from main on a parse error and also for --help, with the exit code CLI11 chooses; no
    // file has been read and no port opened by then.
    CLI11_PARSE(app, argc, argv);

    try {
        // Done after parsing because --allow-remote may stand before or after --listen.
        serverOptions.listen = emu::parseListenAddress(listen, allowRemote);
        // The IsMember check leaves only "none" for the last branch.
        options.auth.mode = auth == "basic"    ? emu::AuthMode::basic
                            : auth == "digest" ? emu::AuthMode::digest
                                               : emu::AuthMode::none;
        options.fault.kind = faultKind(fault);
        serverOptions.latency = std::chrono::milliseconds(latencyMs);
        // Swaps the log function for one that drops its line. The "listening on" line goes
        // straight to standard output and still appears.
        if (quiet) options.log = [](const std::string&) {};

        // Built from the finished options: the authentication mode, fault kind and log function
        // have to be set above this line.
        emu::RegisterCore core(options);
        // One source at most fills the table: samples, then --load, then the --save file. The
        // existence test lets a first run with --save begin without a file, whereas a --load file
        // is read without such a test.
        if (items) {
            core.fillWithSamples(*items);
        } else if (!loadPath.empty()) {
            core.loadTable(emu::readWholeFile(loadPath));
        } else if (!options.savePath.empty() && std::filesystem::exists(options.savePath)) {
            core.loadTable(emu::readWholeFile(options.savePath));
        }
        // Runs before the server exists, so no request can change the table during this save.
        core.saveNow();

        // Has to come before the server is made. A thread started earlier would keep the signals
        // unblocked, and a SIGTERM delivered to it would end the process without the final save.
        const sigset_t stopSignals = blockStopSignals();
        // Declared after the core it works on, so it is destroyed first, also when an exception
        // leaves the block.
        emu::EmulatorServer server(core, serverOptions);
        server.start();
        const std::string address = server.address().find(':') == std::string::npos
                                        ? server.address()
                                        : "[" + server.address() + "]";
        // Prints the port the server reports, not the one asked for, since port 0 leaves the
        // choice open. std::endl flushes, so a script reading through a pipe sees the line at
        // once.
        std::cout << "listening on " << address << ":" << server.port() << std::endl;
        core.log("register-emulator: " + std::to_string(core.itemCount()) + " items, auth " + auth);

        int received = 0;
        // Main sleeps here until SIGINT or SIGTERM is pending; both lead to the same shutdown.
        sigwait(&stopSignals, &received);
        // Stopping comes before saving so that the last save follows the last request.
        server.stop();
        core.saveNow();
        core.log("register-emulator: stopped");
    } catch (const std::exception& error) {
        std::cerr << "register-emulator: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
