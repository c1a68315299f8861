/*
 * Starts the read of a day's proposals and folds rows that belong together. Read only runs the
 * named visitor group, so a caller that wants one row per training and class calls MergeDuplicates
 * afterwards.
 */
#include "Models/u_RDOPruefungsvorschlag.h"

#include "Core/u_Utilities.h"
#include "Models/u_VisitorTemplates.h"

QString TRDOPruefungsvorschlag::FahrschuelerName() const
{
    return FormatNameCaption(FFahrschuelerVorname, FFahrschuelerNachname, FFahrschuelerSpitzname);
}

TRDOPruefungsvorschlagList::TRDOPruefungsvorschlagList(QObject *owner)
    : TCustomDBObjectList(owner)
    , FDatum(Today())
{
}

void TRDOPruefungsvorschlagList::Read()
{
    ReadListByGroup(*this, QStringLiteral("RDOPruefungsvorschlag_Read"));
}

void TRDOPruefungsvorschlagList::MergeDuplicates()
{
    for (int i = 0; i < Count(); ++i) {
        TRDOPruefungsvorschlag *row = Items(i);
        // Walks backwards so that removing the row at j does not shift the ones still to be
        // compared. It also means that remarks A, B and C of three equal rows join as A, C, B.
        for (int j = Count() - 1; j > i; --j) {
            TRDOPruefungsvorschlag *dup = Items(j);
            if (dup->OID().AsString() != row->OID().AsString()
                || dup->Klasse().compare(row->Klasse(), Qt::CaseInsensitive) != 0)
                continue;
            row->SetIsTheoriepruefung(row->IsTheoriepruefung() || dup->IsTheoriepruefung());
            row->SetIsPraxispruefung(row->IsPraxispruefung() || dup->IsPraxispruefung());
            row->SetIsTeilpruefungPF(row->IsTeilpruefungPF() || dup->IsTeilpruefungPF());
            row->SetIsTeilpruefungAH(row->IsTeilpruefungAH() || dup->IsTeilpruefungAH());
            row->SetIsTeilpruefungVT(row->IsTeilpruefungVT() || dup->IsTeilpruefungVT());
            // Both remarks go into one arg call, so a percent sign typed in a remark is not taken
            // for a placeholder.
            if (!dup->Bemerkung().isEmpty())
                row->SetBemerkung(row->Bemerkung().isEmpty()
                        ? dup->Bemerkung()
                        : QStringLiteral("%1  ::  %2").arg(row->Bemerkung(), dup->Bemerkung()));
            Remove(dup);
        }
    }
}
