#pragma once
#include "app/Form.h"

class QFrame;
class QLabel;
class QPushButton;
class LineShape;

// The main window: a sign-in strip until the first successful sign-in, then the menu
// with the company database, the user and the buttons of the two screens.
class TfMenuIntrastat : public Form {
public:
    TfMenuIntrastat();

    void FormCreate();
    void ButtonLoginClick();
    void ButtonIntrastatClick();
    void Button1Click();

    QFrame* PanelLogin = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* ButtonLogin = nullptr;
    QFrame* PanelMenu = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LabelDataBase = nullptr;
    QLabel* LabelUser = nullptr;
    LineShape* Shape1 = nullptr;
    QPushButton* ButtonIntrastat = nullptr;
    QPushButton* Button1 = nullptr;

private:
    void createSignInStrip();
    void createMenuPanel();
};

extern TfMenuIntrastat* fMenuIntrastat;
