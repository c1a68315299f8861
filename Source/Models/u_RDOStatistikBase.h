#pragma once
// The bases of the statistics result lists: plain lists of flat result rows that a named
// visitor group fills. Their criteria are public fields, not published.
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/DateTime.h"

#include <QStringList>

class TRDOCustomStatistikList : public TPerObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOCustomStatistikList(QObject *owner = nullptr)
        : TPerObjList(owner)
    {
    }
    /// Frees the rows; the list is empty again, as its reading visitor requires.
    void Clear() override
    {
        TPerObjList::Clear();
        SetObjectState(posEmpty);
    }

protected:
    /// The row at index as T; nil outside the list.
    template <class T> T *RowAt(int index) const
    {
        return index >= 0 && index < Count() ? ItemAs<T>(index) : nullptr;
    }
};

/// A list over the trainings or lessons of one branch in a period, restricted by chosen OIDs.
class TRDOCustomAuswahlList : public TRDOCustomStatistikList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRDOCustomAuswahlList(QObject *owner = nullptr)
        : TRDOCustomStatistikList(owner)
    {
    }

    QString FahrschuleOID;
    /// The chosen training types or instructors; none chosen, nothing listed.
    QStringList AuswahlOIDs;
    TDateTime DatumVon = 0;
    TDateTime DatumBis = 0;
};
