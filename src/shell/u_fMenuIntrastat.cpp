/*
 * Builds the main window from two stacked frames. One is a fixed 50-pixel strip with the Login
 * button and the version. The other is a menu panel with the database and user names and the
 * buttons that show the Intrastat and Articole forms. FormCreate hides the menu. A sign-in that
 * returns OK from frmLogin swaps the two frames and fills the labels from dmCon.
 */
#include "u_fMenuIntrastat.h"

#include "common/u_dmCon.h"
#include "u_frmLogin.h"
#include "articles/u_fArticole.h"
#include "declaration/u_fIntrastat.h"
#include "app/Guard.h"
#include "widgets/Appearance.h"
#include "widgets/LineShape.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfMenuIntrastat* fMenuIntrastat = nullptr;

namespace {
const QString kVersion = QStringLiteral("Balvisto  v. 2025.12.11");
const QColor kDarkBlue(0, 0, 139);

QLabel* boldBlueLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // they show the database's and the user's names
    label->setFont(makeFont(QStringLiteral("Segoe UI"), 12, FontStyle::Bold));
    setTextColor(label, kDarkBlue);
    return label;
}
}  // namespace

TfMenuIntrastat::TfMenuIntrastat()
{
    setObjectName(QStringLiteral("fMenuIntrastat"));
    setWindowTitle(QStringLiteral("fMenuIntrastat"));
    setClientSize(401, 310);
    setFont(makeFont(QStringLiteral("Segoe UI"), 12));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createSignInStrip();
    createMenuPanel();
    layout->addWidget(PanelLogin);
    // Stretch 1 gives the menu panel the spare height, while the strip keeps its fixed 50 pixels.
    layout->addWidget(PanelMenu, 1);
    layout->addStretch(0);
    // The menu panel stays visible until this OnCreate handler runs FormCreate.
    OnCreate = [this] { FormCreate(); };
}

void TfMenuIntrastat::createSignInStrip()
{
    PanelLogin = new QFrame(this);
    PanelLogin->setObjectName(QStringLiteral("PanelLogin"));
    PanelLogin->setFixedHeight(50);
    PanelLogin->setFrameShape(QFrame::StyledPanel);
    Label1 = boldBlueLabel(kVersion, PanelLogin);
    ButtonLogin = new QPushButton(QStringLiteral("Login"), PanelLogin);
    ButtonLogin->setFixedSize(75, 33);
    bindClick(ButtonLogin, [this] { ButtonLoginClick(); });
    auto* strip = new QHBoxLayout(PanelLogin);
    strip->setContentsMargins(8, 8, 8, 8);
    strip->addWidget(ButtonLogin, 0, Qt::AlignLeft | Qt::AlignVCenter);
    strip->addStretch(1);
    strip->addWidget(Label1, 0, Qt::AlignRight | Qt::AlignTop);
}

void TfMenuIntrastat::createMenuPanel()
{
    PanelMenu = new QFrame(this);
    PanelMenu->setObjectName(QStringLiteral("PanelMenu"));
    Label2 = boldBlueLabel(kVersion, PanelMenu);
    LabelDataBase = boldBlueLabel(QStringLiteral("LabelDataBase"), PanelMenu);
    LabelDataBase->setWordWrap(true);
    LabelUser = boldBlueLabel(QStringLiteral("LabelUser"), PanelMenu);
    Shape1 = new LineShape(PanelMenu);
    Shape1->setPenColor(Qt::lightGray);
    ButtonIntrastat = new QPushButton(QStringLiteral("Intrastat"), PanelMenu);
    Button1 = new QPushButton(QStringLiteral("Articole"), PanelMenu);
    for (QPushButton* button : {ButtonIntrastat, Button1})
        button->setFixedSize(75, 25);
    bindClick(ButtonIntrastat, [this] { ButtonIntrastatClick(); });
    bindClick(Button1, [this] { Button1Click(); });

    // The grid has the wrapping database name and the right-aligned version in row 0, the user
    // across both columns in row 1, the divider in row 2 and the buttons in rows 3 and 4. The
    // stretch on row 5 and column 0 keeps the content at the top left.
    auto* grid = new QGridLayout(PanelMenu);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(LabelDataBase, 0, 0);
    grid->addWidget(Label2, 0, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(LabelUser, 1, 0, 1, 2);
    grid->addWidget(Shape1, 2, 0, 1, 2);
    grid->addWidget(ButtonIntrastat, 3, 0, Qt::AlignLeft);
    grid->addWidget(Button1, 4, 0, Qt::AlignLeft);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);
}

void TfMenuIntrastat::FormCreate()
{
    PanelMenu->hide();
}

void TfMenuIntrastat::ButtonLoginClick()
{
    // Any result other than OK leaves the strip in place for another try. After OK the strip is
    // hidden, and nothing here shows it again.
    if (frmLogin->showModal() != Dialog::kModalOk)
        return;
    PanelLogin->hide();
    PanelMenu->show();
    // frmLogin fills glDataBase and glUser only after every check passes.
    LabelDataBase->setText(dmCon->glDataBase);
    LabelUser->setText(QStringLiteral("User ") + dmCon->glUser);
}

void TfMenuIntrastat::ButtonIntrastatClick()
{
    // Each click shows the same form object that fIntrastat points to.
    fIntrastat->show();
}

void TfMenuIntrastat::Button1Click()
{
    fArticole->show();
}
