/*
 * Keeps a learner's account in step with the learner and decides when an account may be deleted. A
 * learner account carries its learner's OID, so the same OID finds either one, in the account list
 * or in the cached learner list. SaveSchuelerMitKonto takes the create or the update path; both
 * name the account through BuildKontoname and return it unsaved, or nil when there is nothing to
 * save. The list has to be read before it is searched or extended, which is why these methods call
 * EnsureRead first.
 */
#include "Models/u_KontoBOM.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_MasterRowUses.h"
#include "Models/u_MwStSatzBOM.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/PublishedProperties.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QScopeGuard>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString FahrschuelerListClass = u"TFahrschuelerList"_s;

// The function-local static is constructed on first use, so installing a dialog does not depend on
// initialisation order. It stays empty until SetKontonameDialog fills it, hence the test before it
// is called.
TKontoList::TKontonameDialog &kontonameDialog()
{
    static TKontoList::TKontonameDialog dialog;
    return dialog;
}

// A learner's published values, read by name.
QString text(const TPerObjAbs *fahrschueler, const char *property)
{
    // QObject::property gives an invalid QVariant for an unknown name, which becomes an empty
    // string here: a misspelt property name raises no error.
    return fahrschueler->property(property).toString();
}

bool aktiv(const TPerObjAbs *fahrschueler)
{
    return fahrschueler->property("Aktiv").toBool();
}

} // namespace

TPerObjAbs *TKonto::GetFahrschueler() const
{
    const TdmDataBase *dm = TdmDataBase::Instance();
    return IsSchuelerkonto() && dm
        ? FoundOrNil([&] { return dm->FindCached(FahrschuelerListClass, OIDAsString()); })
        : nullptr;
}

QString TKonto::GetAktiveAusbildungOID() const
{
    TPerObjAbs *fahrschueler = GetFahrschueler();
    // Stays empty when there is no learner or the learner's class lacks the method. The direct
    // connection runs the call at once, so oid is filled before it is returned.
    QString oid;
    // the learner's unit offers it as an invokable method
    if (fahrschueler && fahrschueler->metaObject()->indexOfMethod("GetAktiveAusbildungOID()") >= 0)
        QMetaObject::invokeMethod(
            fahrschueler, "GetAktiveAusbildungOID", Qt::DirectConnection, Q_RETURN_ARG(QString, oid));
    return oid;
}

bool TKonto::CanDelete(bool showMessage) const
{
    const QString &heading = MasterKindOf(u"KONTO"_s).Heading;
    if (IsSchuelerkonto()) {
        const int learners = GuardCount(u"FAHRSCHUELER"_s, u"OID"_s, OIDAsString(), showMessage, heading);
        // A negative count means the learners could not be counted, and that refuses the deletion
        // just as an existing learner does. Only a count of 0 goes on to the general check below.
        if (learners < 0)
            return false;
        if (learners > 0)
            return RefuseDelete(
                showMessage, { heading, u"Schülerkonten werden vom Programm automatisch verwaltet."_s });
    }
    return CanDeleteMaster(u"KONTO"_s, OIDAsString(), showMessage);
}

void TKontoList::SetKontonameDialog(TKontonameDialog dialog)
{
    kontonameDialog() = std::move(dialog);
}

void TKontoList::BuildKontoname(const TPerObjAbs *fahrschueler, bool interaktiv, QString &name)
{
    if (!fahrschueler) {
        name.clear();
        return;
    }
    name = fahrschueler->Caption();
    if (name.size() <= MaxKontonameLength)
        return;
    // A cancelled dialog falls through to the automatic shortening, and whatever it wrote into
    // chosen is dropped.
    if (interaktiv && kontonameDialog()) {
        QString chosen;
        if (kontonameDialog()(fahrschueler, chosen)) {
            name = chosen;
            return;
        }
    }
    // The caption was too long, so the name is rebuilt from first and last name alone; the
    // nickname is added further down if space remains.
    name = FormatNameCaption(text(fahrschueler, "Vorname"), text(fahrschueler, "Nachname"), QString());
    if (name.size() > MaxKontonameLength) {
        name.truncate(MaxKontonameLength);
        return;
    }
    // room for " (" and ")" and at least one letter of the nickname
    const qsizetype room = MaxKontonameLength - 3 - name.size();
    // A 30-character name leaves 40 - 3 - 30 = 7 letters of the nickname, giving at most 30 + 2 +
    // 7 + 1 = 40. From 37 characters on, room is 0 or less and the nickname is left out.
    if (room > 0)
        name += u" ("_s + text(fahrschueler, "SpitzName").left(room) + u')';
}

TKonto *TKontoList::CreateSchuelerkonto(const TPerObjAbs *fahrschueler, bool interaktiv)
{
    if (!fahrschueler)
        return nullptr;
    // read first: a later first read would list the new account a second time
    EnsureRead(this);
    auto *konto = new TKonto;
    // UpdateSchuelerkonto, SaveSchuelerMitKonto and DeleteSchuelerkonto find the account by this
    // OID, so it must be the learner's and not a new one.
    konto->SetOIDAsString(fahrschueler->OID().AsString());
    konto->SetFahrschuleOID(text(fahrschueler, "FahrschuleOID"));
    konto->SetErstelldatum(Today());
    QString name;
    BuildKontoname(fahrschueler, interaktiv, name);
    konto->SetKontoname(name);
    konto->SetSteuersatz(DefaultMwStSatz());
    konto->SetKontotyp(u"S"_s);
    konto->SetAktiv(aktiv(fahrschueler));
    // Set after the setters, which run through SetDirtyField, so the account ends as posCreate
    // whatever they did to its state.
    konto->SetObjectState(posCreate);
    Add(konto);
    return konto;
}

TKonto *TKontoList::UpdateSchuelerkonto(
    const TPerObjAbs *fahrschueler, const TPerObjAbs *alterStand, bool interaktiv)
{
    if (!fahrschueler || !alterStand)
        return nullptr;
    bool nameChanged = false;
    // These are the values a shortened name is built from; a change in one of them rebuilds the
    // name.
    for (const char *property : { "Vorname", "Nachname", "SpitzName" })
        nameChanged = nameChanged || text(fahrschueler, property) != text(alterStand, property);
    const bool aktivChanged = aktiv(fahrschueler) != aktiv(alterStand);
    // Returning before EnsureRead spares reading the list when the edit does not touch the
    // account.
    if (!nameChanged && !aktivChanged)
        return nullptr;

    EnsureRead(this);
    // The cast yields nil for a nil result too, so a missing account continues below the block.
    if (auto *konto = qobject_cast<TKonto *>(Find(fahrschueler->OID().AsString()))) {
        if (nameChanged) {
            QString name;
            BuildKontoname(fahrschueler, interaktiv, name);
            konto->SetKontoname(name);
        }
        if (aktivChanged)
            konto->SetAktiv(aktiv(fahrschueler));
        return konto;
    }
    const QString fahrschuleOID = text(fahrschueler, "FahrschuleOID");
    // A missing account is made up for only when the learner belongs to this installation's own
    // branch; otherwise the user is told which branch has to create it.
    if (EqualStr(fahrschuleOID, GetOptions().FahrschuleOID()))
        return CreateSchuelerkonto(fahrschueler, interaktiv);

    const TdmDataBase *dm = TdmDataBase::Instance();
    const QString fahrschule
        = dm ? dm->CachedCaption(&TFahrschuleList::staticMetaObject, fahrschuleOID) : QString();
    ShowMessageDlg(QStringList { u"Es wurde kein Konto für diesen Fahrschüler gefunden!"_s,
                       u"Ein Konto kann nur auf dem Rechner (Filiale) erzeugt werden,"_s,
                       u"auf dem der Fahrschüler angelegt wurde. Sie müssen es hier"_s,
                       Format(u"%s anlegen."_s, { fahrschule }) }
                       .join(u"\r\n"_s),
        mtError, mbOK);
    return nullptr;
}

namespace {
// Accepts nil, so callers can pass on the result of the create or update step unchecked.
void markAndSave(TKonto *konto)
{
    if (!konto)
        return;
    konto->SetDirty(true);
    konto->Save();
}
} // namespace

void TKontoList::CreateSchuelerkontoAndSave(const TPerObjAbs *fahrschueler, bool interaktiv)
{
    markAndSave(CreateSchuelerkonto(fahrschueler, interaktiv));
}

TKonto *TKontoList::SaveSchuelerMitKonto(
    TKontoList *konten, TPerObjAbs *fahrschueler, const TPerObjAbs *alterStand, bool interaktiv)
{
    if (!fahrschueler)
        return nullptr;
    if (!konten) {
        fahrschueler->Save();
        return nullptr;
    }
    EnsureRead(konten);
    auto *bisher = qobject_cast<TKonto *>(konten->Find(fahrschueler->OID().AsString()));
    // UpdateSchuelerkonto changes the account in place, so its values and state must be copied
    // before that call for the undo to have something to restore.
    const std::unique_ptr<TPerObjAbs> kontoVorher(bisher ? ClonePerObj(*bisher) : nullptr);
    const TPerObjectState kontoState = bisher ? bisher->ObjectState() : posEmpty;
    const TPerObjectState state = fahrschueler->ObjectState();
    TKonto *konto = alterStand ? konten->UpdateSchuelerkonto(fahrschueler, alterStand, interaktiv)
                               : konten->CreateSchuelerkonto(fahrschueler, interaktiv);
    QList<TPerObjAbs *> objects { fahrschueler };
    if (konto) {
        konto->SetDirty(true);
        objects << konto;
    }
    // Runs when an exception leaves the function before dismiss. An account that was not in the
    // list before is removed again; an existing one gets its old values and then its old state, in
    // that order so that Assign cannot leave a different state behind. kontoVorher is set whenever
    // konto equals bisher.
    auto undo = qScopeGuard([&] {
        fahrschueler->SetObjectState(state);
        if (konto && konto != bisher)
            konten->Remove(konto);
        else if (konto) {
            konto->Assign(*kontoVorher);
            konto->SetObjectState(kontoState);
        }
    });
    // the learner first: the account names it
    const QString klasse = fahrschueler->ClassName();
    // For a class named TFahrschueler this joins TFahrschueler_Save and TKonto_Save under the name
    // TFahrschueler_SaveMitKonto.
    ExecuteVisitorGroup(
        CombinedVisitorGroup(klasse + u"_SaveMitKonto"_s, { klasse + u"_Save"_s, u"TKonto_Save"_s }),
        objects);
    undo.dismiss();
    return konto;
}

void TKontoList::UpdateSchuelerkontoAndSave(
    const TPerObjAbs *fahrschueler, const TPerObjAbs *alterStand, bool interaktiv)
{
    markAndSave(UpdateSchuelerkonto(fahrschueler, alterStand, interaktiv));
}

void TKontoList::DeleteSchuelerkonto(const QString &oid)
{
    if (IsNullOID(oid))
        return;
    EnsureRead(this);
    auto *konto = qobject_cast<TKonto *>(Find(oid));
    if (!konto || !konto->CanDelete(false))
        return;
    konto->SetDeleted(true);
    // Saved before it is removed, so an account whose save raises is still in the list.
    konto->Save();
    Remove(konto);
}
