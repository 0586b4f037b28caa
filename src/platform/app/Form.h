#pragma once
#include "app/FormHandlers.h"

#include <QWidget>

// A non-modal window of the program. It is created hidden and lives for the whole run:
// closing only hides it, and showing it again shows the same object.
//
// - show(): a hidden window becomes visible, runs OnShow and comes to the front; a
//   visible one is only raised and activated, without OnShow. OnShow never runs on a
//   mere raise or when the window manager restores a minimised window.
// - Closing (close box, close()) runs OnClose and hides the window. When OnClose raises
//   an error, the error is shown and the window stays open.
// - The main form: closing it ends the run (the event loop exits at once), without
//   running the close handlers of other windows still open.
class Form : public QWidget, public FormHandlers {
public:
    explicit Form(QWidget* parent = nullptr);

    void show();

    bool isMainForm() const { return mainForm_; }
    void setMainForm(bool mainForm) { mainForm_ = mainForm; }

    // Size of the area inside the frame.
    void setClientSize(int width, int height) { resize(width, height); }

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool mainForm_ = false;
};
