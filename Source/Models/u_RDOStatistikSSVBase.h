#pragma once
// What the statistics visitors share: the chosen OIDs in the SQL (one parameter per OID,
// never pasted text), the bases of the visitors by month and by branch, period and choice,
// and the learner columns of the training statistics.
#include "Core/u_Utilities.h"
#include "Models/u_RDOStatistikBase.h"
#include "Models/u_VisCustomSSV.h"

#include <QString>
#include <QStringList>

/// "(column in (:AUSWAHL_0, :AUSWAHL_1, …))", split into several lists joined by "or"
/// beyond the server's limit of a list; column is a constant of the program. Another prefix
/// names the parameters of a second list in the same statement.
QString AuswahlCondition(const QString &column, int count, const QString &prefix = QStringLiteral("AUSWAHL"));
/// Binds the chosen OIDs to the parameters of AuswahlCondition(column, oids.size(), prefix);
/// an empty choice binds one NULL, so that no row matches. An OID that is not 16 characters
/// long raises (the choice may come from an exchange file).
void BindAuswahl(TFbQuery &query, const QStringList &oids, const QString &prefix = QStringLiteral("AUSWAHL"));

/// Binds DATUM_JAHR and DATUM_MONAT from the list's Jahr and Monat.
template <class L, class T> class TVisCustomMonatRead : public TVisCustomReadList<L, T>
{
public:
    void SetupParams() override
    {
        const auto &list = this->template Visited<L>();
        this->Query().ParamAsInteger(QStringLiteral("DATUM_JAHR"), list.Jahr);
        this->Query().ParamAsInteger(QStringLiteral("DATUM_MONAT"), list.Monat);
    }
};

/// Binds FAHRSCHULE_OID, DATUM_VON, DATUM_BIS and the chosen OIDs; the statement is the
/// subclass's head, the condition on its chosen column, and its tail.
template <class L, class T> class TVisCustomAuswahlRead : public TVisCustomReadList<L, T>
{
public:
    void Init() override
    {
        this->SetSQL(QString::fromUtf8(Head())
            + AuswahlCondition(
                QString::fromUtf8(AuswahlColumn()), static_cast<int>(List().AuswahlOIDs.size()))
            + QString::fromUtf8(Tail()));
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

/// The training type's name and the learner's columns, read into the fields of the same
/// names of a training statistic's row.
template <class R> void MapAusbildungSchueler(const TFbQuery &q, R &row)
{
    row.Ausbildungsart = q.FieldAsString(QStringLiteral("AUSBILDUNGSART_NAME"));
    row.SchuelerVorname = q.FieldAsString(QStringLiteral("VORNAME"));
    row.SchuelerNachname = q.FieldAsString(QStringLiteral("NACHNAME"));
    row.SchuelerAnschrift = FormatAnschrift(q.FieldAsString(QStringLiteral("STRASSE")),
        q.FieldAsString(QStringLiteral("STRASSEZUSATZ")), q.FieldAsString(QStringLiteral("PLZ")),
        q.FieldAsString(QStringLiteral("ORT")));
    row.SchuelerGeburtsdatum = q.FieldAsDateTime(QStringLiteral("GEBURTSDATUM"));
    row.Anmeldedatum = q.FieldAsDateTime(QStringLiteral("ANMELDEDATUM"));
}
