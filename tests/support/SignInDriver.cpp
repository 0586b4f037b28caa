/*
 * Drives the sign-in form from inside its modal loop: it types the given company, user and
 * password, then submits with Enter.
 */
#include "support/SignInDriver.h"

#include "shell/u_frmLogin.h"
#include "support/DialogDriver.h"

#include <QLineEdit>
#include <QTest>

void whenSignInShows(const QString& company, const QString& user, const QString& password)
{
    whenModal([=] {
        // Each box is cleared with select-all and Delete before typing, so text left from an
        // earlier showing is replaced rather than appended to.
        for (auto [box, text] : {std::pair{frmLogin->Edit1, company}, {frmLogin->Edit2, user}, {frmLogin->Edit3, password}}) {
            if (text.isNull())
                continue;
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            typeInto(box, text);
        }
        QTest::keyClick(frmLogin->Edit3, Qt::Key_Return);
        // A failed sign-in leaves the form open; closing it ends the modal loop so the test can go
        // on.
        if (frmLogin->isVisible())
            frmLogin->close();
    });
}
