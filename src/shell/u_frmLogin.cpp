/*
 * Signs the user in. The company and user name are remembered between runs in a JSON file, and
 * Login looks the company up in the directory database and points dmCon's company connection at
 * that company's server. It then checks the password, the application and the user's grant for it.
 * Only when every check passes are dmCon's session values set and the dialog closed with OK; each
 * failure throws with a message.
 */
#include "u_frmLogin.h"

#include "common/u_dmCon.h"
#include "app/ApplicationTitle.h"
#include "app/Exception.h"
#include "app/Guard.h"
#include "db/Connection.h"
#include "db/PgQuery.h"
#include "desktop/Folders.h"
#include "storage/LinkControlToField.h"
#include "storage/MemTable.h"
#include "widgets/Appearance.h"
#include "widgets/PasswordBox.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

TfrmLogin* frmLogin = nullptr;

QString rememberedSignInPath()
{
    return joinPath(roamingAppDataFolder(), QStringLiteral("VykPelur.json"));
}

// Only the exact type "HashSHA2" changes the password, into the 64 lowercase hex digits of the
// SHA-256 of its UTF-8 bytes. Any other type, empty included, sends the typed text.
QString passwordSentToServer(const QString& password, const QString& hashType)
{
    if (hashType != QLatin1String("HashSHA2"))
        return password;
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

TfrmLogin::TfrmLogin()
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("frmLogin"));
    setClientSize(362, 158);
    setFont(makeFont(QStringLiteral("Tahoma"), 11));
    createControls();
    createDirectoryQuery();
    OnShow = [this] { FormShow(); };
}

void TfrmLogin::createControls()
{
    const QFont labelFont = makeFont(QStringLiteral("Tahoma"), 12);
    // Rows sit 30 pixels apart from y = 16 (16, 46, 76), with each label 3 pixels below its box.
    // The button goes under them at 16 + 90 + 6 = 112.
    const int boxLeft = 104, boxWidth = 233, rowHeight = 30, firstRow = 16;
    auto addRow = [&](QLabel*& label, const QString& text, QLineEdit*& box, int row) {
        label = new QLabel(text, this);
        label->setFont(labelFont);
        label->setGeometry(16, firstRow + row * rowHeight + 3, boxLeft - 24, 18);
        box = new QLineEdit(this);
        box->setMaxLength(std::numeric_limits<int>::max());  // Qt's default would cut the text
        box->setGeometry(boxLeft, firstRow + row * rowHeight, boxWidth, 22);
        label->setBuddy(box);
    };
    addRow(Label1, QStringLiteral("Company"), Edit1, 0);
    addRow(Label2, QStringLiteral("UserName"), Edit2, 1);
    addRow(Label3, QStringLiteral("Password"), Edit3, 2);
    showAsAsterisks(Edit3);

    Button1 = new QPushButton(QStringLiteral("Login"), this);
    Button1->setGeometry(boxLeft, firstRow + 3 * rowHeight + 6, 75, 25);
    Button1->setDefault(true);  // Enter in any box presses it
    bindClick(Button1, [this] { Button1Click(); });

    // The password box comes first: the form opens with the cursor in it.
    setTabOrder(Edit3, Button1);
    setTabOrder(Button1, Edit1);
    setTabOrder(Edit1, Edit2);
    Edit3->setFocus();

    // dsLogin is the in-memory table written to and read from the remembered sign-in file; the
    // links tie the company and user boxes to its two fields.
    dsLogin = new MemTable(this);
    dsLogin->addField(QStringLiteral("company"), 200);
    dsLogin->addField(QStringLiteral("username"), 200);
    // The password box has no link: the password never reaches the file.
    LinkControlToField1 = new LinkControlToField(Edit1, dsLogin, QStringLiteral("company"));
    LinkControlToField2 = new LinkControlToField(Edit2, dsLogin, QStringLiteral("username"));
}

void TfrmLogin::createDirectoryQuery()
{
    // Finds the company's row in m_firma over conVykMob. The field pointers kept here give
    // Button1Click the server, port, database and hash type.
    dsVykMobil = new PgQuery(QStringLiteral("dsVykMobil"), this);
    dsVykMobil->setConnection(dmCon->conVykMob);
    dsVykMobil->setSQL({"select *", "from m_firma", "where nume_firma = :pNumeFirma", ";"});
    dsVykMobil->addParam(QStringLiteral("pNumeFirma"), DataType::String);
    dsVykMobilnume_firma = &dsVykMobil->addField({QStringLiteral("nume_firma"), DataType::WideString, 200, true});
    dsVykMobilip = &dsVykMobil->addField({QStringLiteral("ip"), DataType::WideMemo});
    dsVykMobilport = &dsVykMobil->addField({QStringLiteral("port"), DataType::Integer});
    dsVykMobildb_name = &dsVykMobil->addField({QStringLiteral("db_name"), DataType::WideMemo});
    dsVykMobilactiv = &dsVykMobil->addField({QStringLiteral("activ"), DataType::Boolean});
    dsVykMobilm_site = &dsVykMobil->addField({QStringLiteral("m_site"), DataType::Boolean, 0, true});
    dsVykMobilpw_hash_type = &dsVykMobil->addField({QStringLiteral("pw_hash_type"), DataType::WideString, 23});
}

void TfrmLogin::FormShow()
{
    // Runs on every show, so the last saved company and user name are loaded again.
    if (fileExists(rememberedSignInPath()))
        dsLogin->loadFromFile(rememberedSignInPath());
    dsLogin->open();
}

void TfrmLogin::SaveRememberedSignIn()
{
    dsLogin->saveToFile(rememberedSignInPath());
}

void TfrmLogin::Button1Click()
{
    // Saving comes first, so the company and user name are remembered even when the sign-in then
    // fails.
    SaveRememberedSignIn();
    dmCon->glNumeFirma = Edit1->text();
    // The directory connection requires SSL, while the company connection set below only prefers
    // it.
    dmCon->conVykMob->setSslMode(SslMode::smRequire);
    dsVykMobil->paramByName(QStringLiteral("pNumeFirma")).setAsString(Edit1->text());
    dsVykMobil->open();

    // From here on the lookup queries are closed whatever happens; the grant query and
    // dsEu stay open.
    struct CloseLookups {
        TfrmLogin* form;
        ~CloseLookups()
        {
            if (dmCon->dsAplicatieMob->active())
                dmCon->dsAplicatieMob->close();
            if (dmCon->dsEmitent->active())
                dmCon->dsEmitent->close();
            form->dsVykMobil->close();
        }
    } closeLookups{this};

    if (dsVykMobil->recordCount() == 0)
        throw Exception(QStringLiteral("Companie inexistenta"));

    dmCon->conVyk->setServer(dsVykMobilip->asString());
    dmCon->conVyk->setPort(int(dsVykMobilport->asInteger()));
    dmCon->conVyk->setDatabase(dsVykMobildb_name->asString());
    dmCon->conVyk->setSslMode(SslMode::smPrefer);

    const QString title = applicationTitle();
    dmCon->dsEmitent->close();
    dmCon->dsEmitent->paramByName(QStringLiteral("pEmitent")).setAsString(Edit2->text());
    const QString hashType = dsVykMobilpw_hash_type->asString();
    // The password goes out hashed or plain, as the company's pw_hash_type decides.
    dmCon->dsEmitent->paramByName(QStringLiteral("pP")).setAsString(passwordSentToServer(Edit3->text(), hashType));
    dmCon->dsEmitent->open();
    if (dmCon->dsEmitent->recordCount() == 0)
        throw Exception(QStringLiteral("User, Password eronate"));

    dmCon->dsAplicatieMob->close();
    dmCon->dsAplicatieMob->paramByName(QStringLiteral("pAplicatieMob")).setAsString(title);
    dmCon->dsAplicatieMob->open();
    if (dmCon->dsAplicatieMob->recordCount() == 0)
        throw Exception(QStringLiteral("Aplicatia ") + title + QStringLiteral(" nu este disponibila"));

    dmCon->dsAplicatieMobEmitent->close();
    dmCon->dsAplicatieMobEmitent->paramByName(QStringLiteral("pEmitent")).setAsString(Edit2->text());
    dmCon->dsAplicatieMobEmitent->paramByName(QStringLiteral("pAplicatieMob")).setAsString(title);
    dmCon->dsAplicatieMobEmitent->open();
    if (dmCon->dsAplicatieMobEmitent->recordCount() == 0)
        throw Exception(QStringLiteral("Aplicatia ") + title + QStringLiteral(" nu este disponibila pentru user-ul ") + Edit2->text());

    // Reached only when all four queries returned rows. glUserPass keeps the typed password, not
    // the form sent to the server.
    dmCon->glUser = Edit2->text();
    dmCon->glUserPass = Edit3->text();
    dmCon->glDataBase = dsVykMobildb_name->asString();
    dmCon->glUserRol = dmCon->dsAplicatieMobEmitentrol->asString();
    dmCon->glEuPL = dmCon->dsEmitenteu_punct_lucru->asString();

    if (dmCon->dsEu->active())
        dmCon->dsEu->refresh();
    else
        dmCon->dsEu->open();
    dmCon->glJasIP = dmCon->dsEujas_ip->asString();
    // An address containing "8080" anywhere picks http; every other address gets https.
    dmCon->glJasProtocol = dmCon->glJasIP.contains(QLatin1String("8080")) ? QStringLiteral("http") : QStringLiteral("https");

    // The password box is emptied before the OK result that the menu's ButtonLoginClick waits for.
    Edit3->clear();
    setModalResult(kModalOk);
}
