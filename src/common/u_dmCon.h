#pragma once
#include "grid/GridStyleSheet.h"

#include <QObject>
#include <QString>

class PgConnection;
class PgQuery;
class PgCommand;
class Field;
struct DeploymentSettings;

// The data module: the connections to the directory and company databases, the queries
// of the sign-in, the shared grid style sheet and the sign-in values. It has no
// behaviour of its own; the sign-in writes its values and the screens read them.
class TdmCon : public QObject {
    Q_OBJECT
public:
    TdmCon();
    ~TdmCon() override;

    // Components, in the order they are created.
    PgConnection* conVyk = nullptr;      // the company database; re-pointed by the sign-in
    PgConnection* conVykMob = nullptr;   // the directory database
    PgQuery* dsEmitent = nullptr;
    PgQuery* dsAplicatieMob = nullptr;
    PgQuery* dsEu = nullptr;
    GridTableViewStyleSheet GridTableViewStyleSheetDevExpress;  // of cxStyleRepository1
    PgQuery* dsAplicatieMobEmitent = nullptr;
    PgCommand* PgSQLInsertDocEmail = nullptr;
    PgCommand* o_gen_xml_efactura = nullptr;
    PgQuery* dsOauth2Emitent = nullptr;
    PgConnection* conVykGen = nullptr;
    PgQuery* dsDataList = nullptr;

    // The persistent fields the sign-in reads.
    Field* dsEmitenteu_punct_lucru = nullptr;
    Field* dsAplicatieMobEmitentrol = nullptr;
    Field* dsEujas_ip = nullptr;

    // Sign-in values.
    QString glNumeFirma;
    QString glUser;
    QString glUserPass;
    QString glDataBase;
    QString glUserRol;
    QString glEuPL;
    QString glJasIP;
    QString glJasProtocol;
    QString glUserDocsPath;

private:
    void createConnections(const DeploymentSettings& deployment);
    void createSignInQueries();
    void createStyleSheet();
    void createGrantQuery();
    void createUnusedComponents(const DeploymentSettings& deployment);
};

extern TdmCon* dmCon;
