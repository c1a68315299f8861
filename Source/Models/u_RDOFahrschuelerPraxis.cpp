/*
 * Resolves the key of the kind of drive to its names on each read, so a changed key needs no
 * further update.
 */
#include "Models/u_RDOFahrschuelerPraxis.h"

#include "DataModules/dm_DataBase.h"

TRDOFahrschuelerPraxis::TRDOFahrschuelerPraxis(QObject *owner)
    : TPerObjAbs(owner)
{
}

QString TRDOFahrschuelerPraxis::FahrtartName() const
{
    QString name;
    // Without a data module the name stays empty instead of failing.
    if (const TdmDataBase *db = TdmDataBase::Instance())
        db->GetPraxisFahrtartName(FFahrtartKey, name);
    return name;
}

QString TRDOFahrschuelerPraxis::FahrtartKurzname() const
{
    QString name;
    if (const TdmDataBase *db = TdmDataBase::Instance())
        db->GetPraxisFahrtartShortName(FFahrtartKey, name);
    return name;
}
