#pragma once
#include "app/Dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class MemTable;
class LinkControlToField;
class PgQuery;
class Field;

// The sign-in form: company, user name and password; remembers the last company and
// user name in VykPelur.json.
class TfrmLogin : public Dialog {
public:
    TfrmLogin();

    void Button1Click();  // the sign-in sequence
    void FormShow();
    void SaveRememberedSignIn();

    QPushButton* Button1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    MemTable* dsLogin = nullptr;
    QLineEdit* Edit1 = nullptr;  // company
    QLineEdit* Edit2 = nullptr;  // user name
    QLineEdit* Edit3 = nullptr;  // password
    PgQuery* dsVykMobil = nullptr;
    LinkControlToField* LinkControlToField1 = nullptr;
    LinkControlToField* LinkControlToField2 = nullptr;
    Field* dsVykMobilnume_firma = nullptr;
    Field* dsVykMobilip = nullptr;
    Field* dsVykMobilport = nullptr;
    Field* dsVykMobildb_name = nullptr;
    Field* dsVykMobilactiv = nullptr;
    Field* dsVykMobilm_site = nullptr;
    Field* dsVykMobilpw_hash_type = nullptr;

private:
    void createControls();
    void createDirectoryQuery();
};

// The path of the remembered-sign-in file, composed afresh at each use.
QString rememberedSignInPath();

// The text sent as the password: the lowercase hexadecimal SHA-256 of its UTF-8 bytes
// when the company's hash type is exactly "HashSHA2", else the password as typed.
QString passwordSentToServer(const QString& password, const QString& hashType);

extern TfrmLogin* frmLogin;
