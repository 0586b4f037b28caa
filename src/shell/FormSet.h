#pragma once
#include <functional>
#include <vector>

// The program's long-lived objects, one creation step each, in start-up order: the main
// menu (the first form, hence the main window), the data module, then the other forms,
// which refer to the data module's connections and style sheet.
std::vector<std::function<void()>> formSet();
