#pragma once
// The chosen OIDs of a statistic in its SQL: one parameter per OID, never pasted text.
#include <QString>
#include <QStringList>

class TFbQuery;

/// "(column in (:AUSWAHL_0, :AUSWAHL_1, …))", split into several lists joined by "or"
/// beyond the server's limit of a list; column is a constant of the program.
QString AuswahlCondition(const QString &column, int count);
/// Binds the chosen OIDs to the parameters of AuswahlCondition(column, oids.size()); an
/// empty choice binds one NULL, so that no row matches. An OID that is not 16 characters
/// long raises (the choice may come from an exchange file).
void BindAuswahl(TFbQuery &query, const QStringList &oids);

// --- the visitors of the statistics over one branch, a period and chosen OIDs ----------

#include "Models/u_RDOStatistikBase.h"
#include "Models/u_VisCustomSSV.h"

/// Binds FAHRSCHULE_OID, DATUM_VON, DATUM_BIS and the chosen OIDs; the statement is the
/// subclass's head, the condition on its chosen column, and its tail.
template <class L, class T> class TVisCustomAuswahlRead : public TVisCustomReadList<L, T>
{
public:
    void Init() override
    {
        this->SetSQL(QString::fromUtf8(Head()) + AuswahlCondition(QString::fromUtf8(AuswahlColumn()),
                                                                  static_cast<int>(List().AuswahlOIDs.size())) +
                     QString::fromUtf8(Tail()));
    }
    void SetupParams() override
    {
        TFbQuery &q = this->Query();
        q.ParamAsString(QStringLiteral("FAHRSCHULE_OID"), List().FahrschuleOID);
        q.ParamAsDateTime(QStringLiteral("DATUM_VON"), List().DatumVon);
        q.ParamAsDateTime(QStringLiteral("DATUM_BIS"), List().DatumBis);
        BindAuswahl(q, List().AuswahlOIDs);
    }

protected:
    virtual const char *Head() const = 0;
    virtual const char *AuswahlColumn() const = 0;
    virtual const char *Tail() const = 0;
    const L &List() const { return this->template Visited<L>(); }
};
