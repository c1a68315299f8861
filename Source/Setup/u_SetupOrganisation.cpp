#include "Setup/u_SetupOrganisation.h"

#include "Models/u_ExportManager.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_InstallationBOM.h"
#include "Models/u_OrganisationKeys.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/System/SystemError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

constexpr char Magic[] = "LENZORA-ORGANISATION\n";
constexpr qsizetype MagicSize = sizeof Magic - 1;
constexpr char Version = 2;
// files of earlier builds: "name=value" lines
constexpr char LineVersion = 1;
constexpr quint32 Iterations = 200000;
constexpr int SaltSize = 16;
constexpr int DigestSize = 32;
// magic, version, turns, salt
constexpr qsizetype HeadSize = MagicSize + 1 + 4 + SaltSize;

constexpr auto SqlJoin = "update INSTALLATION set OID = :HAUPT_OID, MASTERPASSWORT = :MASTERPASSWORT, "
                         "ORGANISATION_STAND = :STAND, FILIALE = 'T', ORGANISATION_VERLAUF = :VERLAUF "
                         "where OID = :OID";

// What the program makes itself: the standard reports, and the rows of the set-up and the
// first-run wizard (administrator, training types, curriculum options).
constexpr auto ProgramOIDPrefix = "DEF00000";
// Planned lessons are not exchanged, but entered all the same.
constexpr struct
{
    const char *Table;
    const char16_t *Name;
} WeitereEigeneDaten[] = { { "PLANUNG", u"Planungen" } };

QString damagedText()
{
    return u"Die Organisationsdatei ist beschädigt oder unvollständig."_s;
}

/// The head office's branch of the organisation file; none in files of earlier builds.
std::unique_ptr<TFahrschule> headOfficeOf(const TOrganisation &organisation)
{
    if (organisation.Zentrale.isEmpty())
        return nullptr;
    try {
        return BranchFromRecord(organisation.Zentrale);
    } catch (const EReadError &) {
        throw Exception(damagedText());
    }
}

QByteArray recordOf(TFahrschule &branch)
{
    QByteArray record;
    TComponentWriter writer(record);
    branch.WriteObject(&writer);
    return record;
}

/// The head office's branch as a row of the branch, so that its export offers it as a
/// recipient. A row it holds already takes the file's values when update: the file is then the
/// newest state the branch has taken.
void takeHeadOffice(TFahrschule *zentrale, const QString &ownBranch, bool update)
{
    if (!zentrale || zentrale->OIDAsString() == ownBranch)
        return;
    TFahrschuleList branches;
    branches.Read();
    if (auto *row = qobject_cast<TFahrschule *>(branches.Find(zentrale->OIDAsString()));
        row && row->ObjectState() != posEmpty) {
        if (!update || recordOf(*row) == recordOf(*zentrale))
            return;
        zentrale->SetObjectState(posUpdate);
        zentrale->SetRecordVersion(row->RecordVersion());
    } else {
        zentrale->SetObjectState(posCreate);
    }
    zentrale->Save();
}

/// The own branch's row marked as the head office's, as the organisation file names it: the
/// rows the branches hold of it then equal its own.
void markHeadOffice(const QString &ownBranch)
{
    TFahrschuleList branches;
    branches.Read();
    auto *row = qobject_cast<TFahrschule *>(branches.Find(ownBranch));
    if (!row || row->ObjectState() == posEmpty || row->Zentrale())
        return;
    row->SetZentrale(true);
    row->Save();
}

/// True when record is a head office's branch record, as an organisation file carries it.
bool isHeadOfficeRecord(const QByteArray &record)
{
    try {
        return BranchFromRecord(record)->Zentrale();
    } catch (const EReadError &) {
        return false;
    }
}

QByteArray keyOf(const QString &passphrase, const QByteArray &salt, quint32 iterations)
{
    QByteArray bytes = passphrase.toUtf8();
    QByteArray key = Pbkdf2Sha256(bytes, salt, static_cast<int>(iterations));
    SecureClear(bytes);
    return key;
}

void appendField(QByteArray &out, const char *name, const QByteArray &value)
{
    const QByteArray n(name);
    out.append(static_cast<char>(n.size()));
    out.append(n);
    char length[4];
    qToBigEndian<quint32>(static_cast<quint32>(value.size()), length);
    out.append(length, 4);
    out.append(value);
}

// The fields of a version 2 identity; a field twice, or one cut off, is damage.
TOrganisation readFields(const QByteArray &plain)
{
    TOrganisation organisation;
    QSet<QByteArray> seen;
    qsizetype at = 0;
    while (at < plain.size()) {
        const auto nameLength = static_cast<quint8>(plain.at(at));
        if (plain.size() - at - 1 < qsizetype(nameLength) + 4)
            throw Exception(damagedText());
        const QByteArray name = plain.mid(at + 1, nameLength);
        at += 1 + nameLength;
        const quint32 length = qFromBigEndian<quint32>(plain.constData() + at);
        at += 4;
        if (length > quint32(plain.size() - at) || seen.contains(name))
            throw Exception(damagedText());
        seen.insert(name);
        const QByteArray value = plain.mid(at, length);
        at += length;
        if (name == "HauptOID")
            organisation.HauptOID = QString::fromUtf8(value);
        else if (name == "MasterPasswort")
            organisation.MasterPasswortHash = QString::fromUtf8(value);
        else if (name == "Fahrschule")
            organisation.Fahrschule = QString::fromUtf8(value);
        else if (name == "Zentrale")
            organisation.Zentrale = value;
        else if (name == "Stand") {
            bool ok = false;
            organisation.Stand = value.toInt(&ok);
            if (!ok || organisation.Stand < 0)
                throw Exception(damagedText());
        }
    }
    return organisation;
}

// The lines of a version 1 identity, by their place as that writer put them: the main OID,
// the digest, the name (which may hold line breaks of its own), and perhaps the head office's
// record last, in Base64; a line in the name never stands for another field, not even a last one
// that begins as the record's line but holds no head office's record.
TOrganisation readLines(const QByteArray &plain)
{
    QByteArrayList lines = plain.split('\n');
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.size() < 3 || !lines.at(0).startsWith("HauptOID=") || !lines.at(1).startsWith("MasterPasswort=")
        || !lines.at(2).startsWith("Fahrschule="))
        throw Exception(damagedText());
    TOrganisation organisation;
    organisation.HauptOID = QString::fromUtf8(lines.at(0).mid(9));
    organisation.MasterPasswortHash = QString::fromUtf8(lines.at(1).mid(15));
    lines[2] = lines.at(2).mid(11);
    if (lines.size() > 3 && lines.constLast().startsWith("Zentrale=")) {
        const auto decoded = QByteArray::fromBase64Encoding(
            lines.constLast().mid(9), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && isHeadOfficeRecord(*decoded)) {
            organisation.Zentrale = *decoded;
            lines.removeLast();
        }
    }
    organisation.Fahrschule = QString::fromUtf8(lines.mid(2).join('\n'));
    return organisation;
}

} // namespace

QByteArray SealOrganisation(const TOrganisation &organisation, const QString &passphrase)
{
    if (passphrase.size() < MinPassphraseLength)
        throw Exception(u"Die Passphrase muss mindestens %1 Zeichen lang sein."_s.arg(MinPassphraseLength));
    const QByteArray salt = RandomBytes(SaltSize);
    QByteArray plain;
    appendField(plain, "HauptOID", organisation.HauptOID.toUtf8());
    appendField(plain, "MasterPasswort", organisation.MasterPasswortHash.toUtf8());
    appendField(plain, "Fahrschule", organisation.Fahrschule.toUtf8());
    if (!organisation.Zentrale.isEmpty())
        appendField(plain, "Zentrale", organisation.Zentrale);
    appendField(plain, "Stand", QByteArray::number(organisation.Stand));
    QByteArray key = keyOf(passphrase, salt, Iterations);
    const QByteArray sealed = SealData(plain, key);
    SecureClear(plain);
    SecureClear(key);
    if (sealed.isEmpty())
        throw Exception(u"Die Organisationsdatei konnte nicht verschlüsselt werden."_s);
    QByteArray data(Magic, MagicSize);
    data.append(Version);
    char turns[4];
    qToBigEndian<quint32>(Iterations, turns);
    data.append(turns, 4);
    data.append(salt);
    data.append(sealed);
    data.append(Sha256(data));
    return data;
}

TOrganisation OpenOrganisation(const QByteArray &data, const QString &passphrase)
{
    if (!data.startsWith(QByteArray(Magic, MagicSize)))
        throw Exception(u"Die Datei ist keine Organisationsdatei von Lenzora."_s);
    if (data.size() < HeadSize + DigestSize)
        throw Exception(damagedText());
    // the version byte counts only in a whole file: one flipped bit makes 2 a 3
    const QByteArray body = data.left(data.size() - DigestSize);
    if (!ConstantTimeEquals(Sha256(body), data.right(DigestSize)))
        throw Exception(damagedText());
    const char version = data.at(MagicSize);
    if (version != Version && version != LineVersion)
        throw Exception(u"Die Organisationsdatei hat eine Version, die dieses Programm nicht kennt."_s);
    const quint32 iterations = qFromBigEndian<quint32>(body.constData() + MagicSize + 1);
    if (iterations == 0 || iterations > 10 * Iterations)
        throw Exception(damagedText());
    QByteArray key = keyOf(passphrase, body.mid(MagicSize + 5, SaltSize), iterations);
    QByteArray plain = OpenSealedData(body.mid(HeadSize), key);
    SecureClear(key);
    if (plain.isEmpty())
        throw Exception(
            u"Die Passphrase ist falsch: die Organisationsdatei lässt sich damit nicht öffnen."_s);
    const auto clear = qScopeGuard([&plain] { SecureClear(plain); });
    TOrganisation organisation = version == Version ? readFields(plain) : readLines(plain);
    if (!IsHexOID(organisation.HauptOID))
        throw Exception(damagedText());
    return organisation;
}

TOrganisation ReadOwnOrganisation()
{
    const TInstallationIdentity identity = ReadInstallationIdentity();
    return { identity.HauptOID, identity.MasterPasswortHash, identity.FahrschuleName,
        BranchRecord(identity.FahrschuleOID, true), identity.OrganisationStand };
}

void SaveOrganisationFile(const QString &fileName, const QString &passphrase)
{
    const TInstallationIdentity identity = ReadInstallationIdentity();
    // a branch's file would give its receiver the branch as the head office
    if (identity.Filiale)
        throw Exception(
            u"Diese Installation ist eine Filiale: Organisationsdateien schreibt nur die Zentrale, von der "
            "sie ihre Organisation übernommen hat. Eine neue Filiale erhält die Organisationsdatei der "
            "Zentrale (\"lenzora-setup --organisation-speichern\" dort)."_s);
    // without it a branch could exchange nothing
    if (!IsMasterPasswortDigest(identity.MasterPasswortHash))
        throw Exception(
            u"Für diese Installation ist kein Master-Passwort gesetzt. Bitte setzen Sie es zuerst "
            "mit \"lenzora-setup --master-passwort\": die Filialen tauschen ihre Daten unter "
            "einem Schlüssel aus, der aus ihm abgeleitet wird."_s);
    markHeadOffice(identity.FahrschuleOID);
    const QByteArray data = SealOrganisation(ReadOwnOrganisation(), passphrase);
    QSaveFile file(fileName);
    // the owner's alone before the identity goes in
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && file.write(data) == data.size() && file.commit())
        return;
    const int error = errno;
    throw Exception(u"Die Datei \"%1\" kann nicht geschrieben werden: %2."_s.arg(
        QDir::toNativeSeparators(fileName), FileErrorText(file, error)));
}

TOrganisation ReadOrganisationFile(const QString &fileName, const QString &passphrase)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        throw Exception(u"Die Datei \"%1\" kann nicht gelesen werden: %2."_s.arg(
            QDir::toNativeSeparators(fileName), FileErrorText(file, error)));
    }
    return OpenOrganisation(file.readAll(), passphrase);
}

QString JoinRefusal()
{
    TtiPerMgr &mgr = gTIPerMgr();
    TFbDatabase *db = mgr.LockConnection(mgr.DefaultDBConnectionName());
    const auto unlock = qScopeGuard([&] { mgr.UnlockConnection(db); });
    const QStringList found = EigeneDaten(*db);
    if (found.isEmpty())
        return {};
    return u"Diese Installation enthält schon eigene Daten (%1) und kann keiner anderen Organisation "
           "beitreten. Eine Filiale wird auf einer neuen Installation eingerichtet, bevor dort Daten "
           "erfasst werden."_s.arg(found.join(u", "_s));
}

void JoinOrganisation(const TOrganisation &organisation, bool olderAllowed)
{
    if (!IsMasterPasswortDigest(organisation.MasterPasswortHash))
        throw Exception(
            u"Die Organisationsdatei enthält kein gültiges Master-Passwort. Die Zentrale setzt es "
            "mit \"lenzora-setup --master-passwort\" und speichert die Organisation danach "
            "neu."_s);
    const TInstallationIdentity own = ReadInstallationIdentity();
    const std::unique_ptr<TFahrschule> zentrale = headOfficeOf(organisation);
    const bool sameOrganisation = organisation.HauptOID == own.HauptOID;
    const QByteArray mark = TOrganisationKeys::MarkOf(organisation.HauptOID, organisation.MasterPasswortHash);
    // Another organisation's states mean nothing here.
    TOrganisationVerlauf verlauf;
    if (sameOrganisation)
        verlauf = TOrganisationVerlauf::FromText(own.OrganisationVerlauf);
    bool older = false;
    if (sameOrganisation) {
        // the head office keeps its master password: it changes it, and no file rolls it back
        if (!own.Filiale && zentrale && zentrale->OIDAsString() == own.FahrschuleOID)
            throw Exception(
                u"Diese Installation ist die Zentrale, von der die Organisationsdatei stammt; sie "
                "übernimmt keine Organisationsdatei. Ihr Master-Passwort ändert sie mit \"Master-Passwort "
                "ändern...\" oder \"lenzora-setup --master-passwort\"."_s);
        const bool otherState = organisation.MasterPasswortHash != own.MasterPasswortHash;
        older = organisation.Stand < own.OrganisationStand
            || (organisation.Stand == own.OrganisationStand && otherState);
        if (older && !olderAllowed) {
            const QString abandoned
                = u"Soll sie trotzdem gelten (etwa weil die Zentrale ein Backup von vor einer Änderung des "
                  "Master-Passworts wiederhergestellt und es danach neu gesetzt hat), rufen Sie die "
                  "Einrichtung zusätzlich mit --aeltere-organisation auf."_s;
            if (organisation.Stand < own.OrganisationStand)
                throw Exception(
                    u"Die Organisationsdatei ist älter als die, die diese Installation schon übernommen hat "
                    "(Stand %1 des Master-Passworts, diese Installation hat Stand %2): Sie enthält ein "
                    "früheres Master-Passwort der Organisation und wird nicht übernommen.\nBitte lassen Sie "
                    "sich von der Zentrale ihre aktuelle Organisationsdatei geben. %3"_s
                        .arg(organisation.Stand)
                        .arg(own.OrganisationStand)
                        .arg(abandoned));
            throw Exception(
                u"Die Organisationsdatei ist nicht neuer als die, die diese Installation schon übernommen "
                "hat: Sie hat denselben Stand %1 des Master-Passworts, aber ein anderes Master-Passwort der "
                "Organisation, und wird nicht übernommen.\nBitte lassen Sie sich von der Zentrale ihre "
                "aktuelle Organisationsdatei geben. %2"_s.arg(organisation.Stand)
                    .arg(abandoned));
        }
        // A later count does not bring back a state left for an older one on purpose: the file
        // of a head office's old computer, say, after its branches followed the new one.
        if (otherState && verlauf.IsAbandoned(mark) && !olderAllowed)
            throw Exception(
                u"Die Organisationsdatei hat einen Stand des Master-Passworts (Stand %1), den diese "
                "Installation verlassen hat, als sie mit --aeltere-organisation eine andere "
                "Organisationsdatei übernahm: Ihr Master-Passwort gilt hier nicht mehr, und sie wird nicht "
                "übernommen.\nBitte lassen Sie sich von der Zentrale ihre aktuelle Organisationsdatei geben. "
                "Soll sie trotzdem wieder gelten, rufen Sie die Einrichtung zusätzlich mit "
                "--aeltere-organisation auf."_s.arg(organisation.Stand));
    } else if (const QString refusal = JoinRefusal(); !refusal.isEmpty()) {
        throw Exception(refusal);
    }
    // The state it leaves joins what it knows of the organisation: files of it are named as
    // earlier ones. An older state taken on purpose abandons every state of its count or later
    // that the installation knows, the one it leaves among them; a state taken so is no longer
    // abandoned.
    if (sameOrganisation) {
        if (!own.MasterPasswortHash.isEmpty() && own.MasterPasswortHash != organisation.MasterPasswortHash)
            verlauf.Add(
                own.OrganisationStand, TOrganisationKeys::MarkOf(own.HauptOID, own.MasterPasswortHash));
        if (older)
            verlauf.AbandonFrom(organisation.Stand, mark);
        verlauf.Resume(mark);
    }
    // first the row of the head office: a branch that has joined can always address it
    takeHeadOffice(zentrale.get(), own.FahrschuleOID, !older);
    TtiPerMgr &mgr = gTIPerMgr();
    TFbDatabase *db = mgr.LockConnection(mgr.DefaultDBConnectionName());
    const auto unlock = qScopeGuard([&] { mgr.UnlockConnection(db); });
    TFbTransaction transaction(*db);
    TFbQuery query(*db, transaction);
    query.SetSQLText(QString::fromLatin1(SqlJoin));
    query.ParamAsString(u"HAUPT_OID"_s, organisation.HauptOID);
    query.ParamAsString(u"MASTERPASSWORT"_s, organisation.MasterPasswortHash);
    query.ParamAsInteger(u"STAND"_s, organisation.Stand);
    query.ParamAsString(u"VERLAUF"_s, verlauf.ToText());
    query.ParamAsString(u"OID"_s, own.HauptOID);
    query.ExecSQL();
    if (query.RowsAffected() != 1)
        throw Exception(QString::fromUtf16(MsgNoInstallation));
    transaction.Commit();
    ApplyInstallationToOptions(ReadInstallationIdentity());
}

QStringList EigeneDaten(TFbDatabase &db)
{
    const QStringList tables = FbFirstColumn(
        db, u"select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"_s);
    const QStringList columns = FbFirstColumn(
        db, u"select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'INSTALLATION'"_s);
    TFbTransaction transaction(db);
    QStringList found;
    QString ownBranch;
    if (tables.contains(u"INSTALLATION"_s)) {
        TFbQuery query(db, transaction);
        query.SetSQLText(u"select FAHRSCHULE_OID, %1, %2 from INSTALLATION"_s.arg(
            columns.contains(u"MASTERPASSWORT"_s) ? u"MASTERPASSWORT"_s : u"''"_s,
            columns.contains(u"FILIALE"_s) ? u"FILIALE"_s : u"'F'"_s));
        query.Open();
        if (!query.Eof()) {
            ownBranch = query.FieldAsString(0).trimmed();
            if (!query.FieldAsString(1).trimmed().isEmpty())
                found << u"ein Master-Passwort"_s;
            if (query.FieldAsString(2).trimmed() == u"T"_s)
                found << u"die übernommene Organisation einer Zentrale"_s;
        }
    }
    QList<QPair<QString, QString>> kinds;
    const TExportManager exchanged;
    for (const TExportItem &item : exchanged.Items())
        kinds << qMakePair(item.Table(), item.Caption());
    for (const auto &weitere : WeitereEigeneDaten)
        kinds << qMakePair(QString::fromLatin1(weitere.Table), QString::fromUtf16(weitere.Name));
    for (const auto &[table, name] : std::as_const(kinds)) {
        if (!tables.contains(table))
            continue;
        TFbQuery query(db, transaction);
        query.SetSQLText(u"select count(*) from %1 where OID not starting with '%2' and OID <> :OWN"_s.arg(
            table, QLatin1String(ProgramOIDPrefix)));
        query.ParamAsString(u"OWN"_s, table == u"FAHRSCHULE"_s ? ownBranch : QString());
        query.Open();
        if (const qint64 count = query.FieldAsInteger(0); count > 0)
            found << u"%1: %2"_s.arg(name).arg(count);
    }
    return found;
}
