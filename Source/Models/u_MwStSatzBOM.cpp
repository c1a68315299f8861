#include "Models/u_MwStSatzBOM.h"

#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Rtl/Format.h"
#include "dm_DataBase.h"

using namespace Qt::StringLiterals;

// The accounting section of the settings (DefaultMwStSatz) is not in the settings store yet:
// its catalogue default stands here until it is.
double DefaultMwStSatz()
{
    return 19.0;
}

TMwStSatz::TMwStSatz(QObject *owner) : TCustomStrStreamableObject(owner), FMwStSatz(DefaultMwStSatz()) {}

QString TMwStSatz::Caption() const
{
    return MwStSatzAsString() + u" %"_s;
}

QString TMwStSatz::MwStSatzAsString() const
{
    return FloatToStr(FMwStSatz);
}

void TMwStSatz::ReadFields(const QString &text, int)
{
    QString value;
    UnquoteValue(text, value);
    double rate = 0;
    if (!TryStrToFloat(value, rate))
        throw EConvertError(u"'%1' ist kein gültiger Gleitkommawert"_s.arg(value));
    FMwStSatz = rate;
}

void TMwStSatz::WriteFields(QString &text) const
{
    JoinQuotedValues({MwStSatzAsString()}, text);
}

TMwStSatz *TMwStSatzList::FindByMwStSatz(double rate) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItems(i)->MwStSatz() == rate)
            return GetItems(i);
    return nullptr;
}

void RegisterMwStSatzClasses()
{
    RegisterPerObjClass(&TMwStSatz::staticMetaObject);
    TdmDataBase::RegisterCachedList<TMwStSatzList>();
}
