#pragma once

#include <functional>

namespace korslenta {

class CommandUi;

// Runs one command on a thread of its own. Meanwhile the GUI thread runs a local event loop, so
// the window paints, resizes, shows the counter as it changes and takes Esc; run() returns once
// the command has ended, as a command run on the GUI thread would.
//
// Whatever the command says goes to the window's CommandUi on the GUI thread, in the order it was
// said: log lines and labels as they come, boxes modal from the GUI thread while the command
// waits for them. The address and the serial caption are taken once, at the start. A failure that
// escapes the command is thrown again by run().
class BackgroundCommand {
public:
    explicit BackgroundCommand(CommandUi& windowUi) : windowUi_(windowUi) {}

    void run(const std::function<void(CommandUi&)>& command);

private:
    CommandUi& windowUi_;
};

}  // namespace korslenta
