#pragma once
#include "app/FormHandlers.h"

#include <QDialog>

// A window shown modally. showModal() shows it (running OnShow at every showing), runs
// its modal loop and returns the modal result:
// - a handler calls setModalResult(kModalOk) (or any non-zero value) to end the run with it;
// - the close box ends it with kModalCancel.
// Either way OnClose runs first; when it raises an error, the window stays open.
// Escape does not close the window; Enter still presses its default button.
class Dialog : public QDialog, public FormHandlers {
public:
    static constexpr int kModalOk = 1;
    static constexpr int kModalCancel = 2;

    explicit Dialog(QWidget* parent = nullptr);

    int showModal();

    void setModalResult(int result);

    // Size of the area inside the frame.
    void setClientSize(int width, int height) { resize(width, height); }

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool endModalRun(int result);

    bool inModalRun_ = false;
};
