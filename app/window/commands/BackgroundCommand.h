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
    // beforeBox runs on the GUI thread before each box, while the command waits: the moment to
    // show what the command has done so far (a read's table under its "завершено").
    explicit BackgroundCommand(CommandUi& windowUi, std::function<void()> beforeBox = {})
        : windowUi_(windowUi), beforeBox_(std::move(beforeBox)) {}

    void run(const std::function<void(CommandUi&)>& command);

private:
    CommandUi& windowUi_;
    std::function<void()> beforeBox_;
};

}  // namespace korslenta
