/*
 * Holds a VAT rate as a number and converts it to and from the text of a settings list. A new item
 * starts with the default rate, which ReadFields then replaces when the item is read from text.
 */
#include "Models/u_MwStSatzBOM.h"

#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/Format.h"

using namespace Qt::StringLiterals;

double DefaultMwStSatz()
{
    return GetOptions().GetDefaultMwStSatz();
}

TMwStSatz::TMwStSatz(QObject *owner)
    : TCustomStrStreamableObject(owner)
    , FMwStSatz(DefaultMwStSatz())
{
}

QString TMwStSatz::Caption() const
{
    return MwStSatzAsString() + u" %"_s;
}

QString TMwStSatz::MwStSatzAsString() const
{
    return FloatToStr(FMwStSatz);
}

// The field is assigned last, so text that is no number, or a rate CheckMwStSatz rejects by
// raising, leaves the old rate in place. The assignment bypasses SetMwStSatz and thus
// SetDirtyField.
void TMwStSatz::ReadFields(const QString &text, int)
{
    QString value;
    UnquoteValue(text, value);
    double rate = 0;
    if (!TryStrToFloat(value, rate))
        throw EConvertError(u"'%1' ist kein gültiger Gleitkommawert"_s.arg(value));
    CheckMwStSatz(rate);
    FMwStSatz = rate;
}

void TMwStSatz::WriteFields(QString &text) const
{
    JoinQuotedValues({ MwStSatzAsString() }, text);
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
