#pragma once

#include <functional>

// The one way the application ends itself (exit and reload buttons, maintenance, updater), so
// that tests can see the call instead of ending.
class AppExit
{
public:
    AppExit() = delete;

    // Leaves the event loop with the given code.
    static void exit(int code);

    // Test seam: called instead of leaving the event loop; an empty function restores it.
    static void setHandlerForTesting(std::function<void(int)> handler);
};
