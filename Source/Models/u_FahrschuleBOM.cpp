/*
 * Builds branch texts, adds the installation's own branch to a list after its read, and turns one
 * branch into bytes and back. BranchRecord reads a fresh list, finds the branch and streams it;
 * BranchFromRecord takes the parts in the order they were written: list start, class name,
 * properties.
 */
#include "Models/u_FahrschuleBOM.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/ComponentStream.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

QString TFahrschule::Caption() const
{
    return u"%1 (%2 %3)"_s.arg(FName, FPLZ, FOrt);
}

QString TFahrschule::GetNameMitAnschrift() const
{
    QString text = FName + u", "_s;
    if (!FStrasse.isEmpty())
        text += FStrasseZusatz.isEmpty() ? FStrasse + u", "_s : u"%1 (%2), "_s.arg(FStrasse, FStrasseZusatz);
    // The trim covers a missing postcode or town. With both empty, "Muster, " loses its last two
    // characters and becomes "Muster".
    const QString ort = (FPLZ + u' ' + FOrt).trimmed();
    // without postcode and town no separator is left dangling at the end
    return ort.isEmpty() ? text.chopped(2) : text + ort;
}

void TFahrschuleList::Read()
{
    // The table comes first, so that AddBranch finds an existing row and adds no second entry.
    TCustomDBObjectList::Read();
    AddInstallationBranch();
}

TFahrschule *TFahrschuleList::AddBranch(const QString &oid, const QString &name)
{
    if (auto *existing = qobject_cast<TFahrschule *>(Find(oid)))
        return existing;
    auto *branch = new TFahrschule;
    branch->SetOIDAsString(oid);
    branch->SetName(name);
    // Comes after the setters, which run through SetDirtyField and could leave another state.
    branch->SetObjectState(posEmpty);
    Add(branch);
    return branch;
}

void TFahrschuleList::AddInstallationBranch()
{
    const TOptions &options = GetOptions();
    if (IsValidOID(options.FahrschuleOID()))
        AddBranch(options.FahrschuleOID(), options.FahrschuleName());
}

QByteArray BranchRecord(const QString &oid, bool zentrale)
{
    TFahrschuleList list;
    list.Read();
    auto *branch = qobject_cast<TFahrschule *>(list.Find(oid));
    if (!branch)
        return {};
    // Changes just the copy in this local list before it is streamed; false leaves the flag as
    // read.
    if (zentrale)
        branch->SetZentrale(true);
    QByteArray record;
    TComponentWriter writer(record);
    branch->WriteObject(&writer);
    return record;
}

std::unique_ptr<TFahrschule> BranchFromRecord(const QByteArray &record)
{
    auto branch = std::make_unique<TFahrschule>();
    TComponentReader reader(record);
    reader.ReadListBegin();
    // The class name is checked before any property is read into the object.
    const QString className = reader.ReadString();
    if (className != QLatin1String(TFahrschule::staticMetaObject.className()))
        throw EReadError(u"Klasse %1 nicht gefunden"_s.arg(className));
    branch->ReadObjectProperties(reader);
    if (!IsHexOID(branch->OIDAsString()))
        throw EReadError(u"Ungültige Objekt-ID in einem Datensatz von TFahrschule"_s);
    return branch;
}
