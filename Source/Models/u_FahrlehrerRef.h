#pragma once
// An instructor named by OID and found in the data module's cached instructor list.
// The instructor class belongs to another unit: it is reached by its list's class name
// and its published properties.
#include "Platform/Persistence/PerObj.h"

#include <QPointer>

class TFahrlehrerRef
{
public:
    const QString &OID() const { return FOID; }
    /// A different OID drops the instructor found so far; true when the OID changed.
    bool SetOID(const QString &oid);
    /// Holds fahrlehrer itself and names it by its OID; nil only forgets the instructor
    /// found so far. True when the OID changed.
    bool SetFahrlehrer(TPerObjAbs *fahrlehrer);
    /// The cached instructor; nil for a null OID, one that is not cached, or no data module.
    TPerObjAbs *Fahrlehrer() const;
    /// The instructor's caption; empty when there is none.
    QString Caption() const;
    /// The instructor's name (surname, comma and blank, first name); empty when there is none.
    QString Name() const;

private:
    QString FOID;
    // guarded: the cached list may be cleared and read again meanwhile
    mutable QPointer<TPerObjAbs> FFahrlehrer;
};
