#pragma once

// The command channel of grid and report pages: a counter and the command, so that a command
// equal to the last one is heard again.

#include "models/enums.h"
#include "platform/state/notifier.h"

namespace kv {

// (0, non) at first, so nothing loads until the screen posts reload.
struct GridCommand
{
    int counter = 0;
    gridcmd command = gridcmd::non;
    bool operator==(const GridCommand &) const = default;
};
class GridCommandNotifier : public Notifier<GridCommand>
{
public:
    // The next command: the counter goes up, so an equal command is heard again.
    void post(gridcmd command) { setState({state().counter + 1, command}); }
};

} // namespace kv
