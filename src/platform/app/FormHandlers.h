#pragma once
#include <functional>

// The named handlers that a window runs at its creation, its showing and its closing.
// A form binds them to its own handlers, e.g. OnShow = [this] { FormShow(); };
// they always run through the guard.
struct FormHandlers {
    std::function<void()> OnCreate;  // run by createForm once the object is built
    std::function<void()> OnShow;    // each time the hidden window becomes visible
    std::function<void()> OnClose;   // each time the window is closed

    // Runs one of the handlers through the guard; false when it raised an error.
    static bool run(const std::function<void()>& handler);
};
