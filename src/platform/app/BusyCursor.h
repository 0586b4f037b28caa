#pragma once

// Shows the busy cursor for as long as it lives (a query, a write-back, an export), and
// restores the cursor however the work ends. Nests; does nothing without a GUI.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool shown_ = false;
};
