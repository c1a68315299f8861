#include "dm_DataBase.h"

#include "Database/u_Schema.h"
#include "Models/Helper/u_DBHelper.h"
#include "Platform/Persistence/PerMgr.h"
#include "u_DatabasePath.h"

TdmDataBase::TdmDataBase(QObject *owner) : QObject(owner) {}

TdmDataBase::~TdmDataBase()
{
    Disconnect();
}

void TdmDataBase::Connect()
{
    gTIPerMgr().ConnectDatabase(QStringLiteral("IBX"),
                                {GetDatabaseFileName(), GetDatabaseUserName(), GetDatabasePassword()});
}

void TdmDataBase::Disconnect()
{
    gTIPerMgr().DisconnectDatabase(GetDatabaseFileName());
}

int TdmDataBase::GetDBVersion() const
{
    THelperDBVersion helper;
    try {
        return helper.Execute() ? helper.DBVersion() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

bool TdmDataBase::DBVersionOk() const
{
    return GetDBVersion() == SchemaVersion;
}
