#include "Setup/u_SetupOrganisation.h"

#include "Models/Helper/u_DBHelper.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_InstallationBOM.h"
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
                         "ORGANISATION_STAND = :STAND, FILIALE = 'T' where OID = :OID";

/// The tables of a school's own data and how a refusal names them; what set-up and the
/// first-run wizard make (users, topics, training types, reports, the own branch) is none.
constexpr struct
{
    const char *Table;
    const char16_t *Name;
} EigeneDaten[] = {
    { "FAHRSCHUELER", u"Fahrschüler" },
    { "AUSBILDUNG", u"Ausbildungen" },
    { "FAHRLEHRER", u"Fahrlehrer" },
    { "FAHRZEUG", u"Fahrzeuge" },
    { "FAHRPRUEFER", u"Fahrprüfer" },
    { "THEORIEUNTERRICHT", u"Theorieunterricht" },
    { "PRAXISFAHRSTUNDE", u"Fahrstunden" },
    { "PRUEFUNGSTERMIN", u"Prüfungstermine" },
    { "KOSTENPOSTEN", u"Kostenposten" },
    { "RECHNUNG", u"Rechnungen" },
    { "JOURNAL", u"Buchungen" },
    { "PLANUNG", u"Planungen" },
    { "TERMIN", u"Termine" },
    { "AUFGABE", u"Aufgaben" },
    { "NOTIZ", u"Notizen" },
};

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

/// The head office's branch as a row of the branch, so that its export offers it as a
/// recipient; a row it has already stays as it is.
void addHeadOffice(TFahrschule *zentrale, const QString &ownBranch)
{
    if (!zentrale || zentrale->OIDAsString() == ownBranch)
        return;
    TFahrschuleList branches;
    branches.Read();
    if (const auto *row = qobject_cast<TFahrschule *>(branches.Find(zentrale->OIDAsString()));
        row && row->ObjectState() != posEmpty)
        return;
    zentrale->SetObjectState(posCreate);
    zentrale->Save();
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
// record last; a line in the name never stands for another field.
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
        const auto decoded = QByteArray::fromBase64Encoding(lines.constLast().mid(9));
        if (decoded) {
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
    const char version = data.at(MagicSize);
    if (version != Version && version != LineVersion)
        throw Exception(u"Die Organisationsdatei hat eine Version, die dieses Programm nicht kennt."_s);
    const QByteArray body = data.left(data.size() - DigestSize);
    if (!ConstantTimeEquals(Sha256(body), data.right(DigestSize)))
        throw Exception(damagedText());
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
    const TOrganisation own = ReadOwnOrganisation();
    // without it a branch could exchange nothing
    if (!IsMasterPasswortDigest(own.MasterPasswortHash))
        throw Exception(
            u"Für diese Installation ist kein Master-Passwort gesetzt. Bitte setzen Sie es zuerst "
            "mit \"lenzora-setup --master-passwort\": die Filialen tauschen ihre Daten unter "
            "einem Schlüssel aus, der aus ihm abgeleitet wird."_s);
    const QByteArray data = SealOrganisation(own, passphrase);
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
    QStringList found;
    for (const auto &daten : EigeneDaten)
        if (const int count = GetTableRowCount(QString::fromLatin1(daten.Table)); count > 0)
            found << u"%1: %2"_s.arg(QString::fromUtf16(daten.Name)).arg(count);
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
    if (organisation.HauptOID == own.HauptOID) {
        // the head office keeps its master password: it changes it, and no file rolls it back
        if (!own.Filiale && zentrale && zentrale->OIDAsString() == own.FahrschuleOID)
            throw Exception(
                u"Diese Installation ist die Zentrale, von der die Organisationsdatei stammt; sie "
                "übernimmt keine Organisationsdatei. Ihr Master-Passwort ändert sie mit \"Master-Passwort "
                "ändern...\" oder \"lenzora-setup --master-passwort\"."_s);
        if (organisation.Stand < own.OrganisationStand && !olderAllowed)
            throw Exception(
                u"Die Organisationsdatei ist älter als die, die diese Installation schon übernommen hat "
                "(Stand %1 des Master-Passworts, diese Installation hat Stand %2): Sie enthält ein "
                "früheres Master-Passwort der Organisation und wird nicht übernommen.\nBitte lassen Sie "
                "sich von der Zentrale ihre aktuelle Organisationsdatei geben. Soll die ältere Datei "
                "trotzdem gelten, rufen Sie die Einrichtung zusätzlich mit --aeltere-organisation auf."_s
                    .arg(organisation.Stand)
                    .arg(own.OrganisationStand));
    }
    // A branch of the organisation takes a changed master password over, whatever it holds.
    if (organisation.HauptOID != own.HauptOID)
        if (const QString refusal = JoinRefusal(); !refusal.isEmpty())
            throw Exception(refusal);
    // first the row of the head office: a branch that has joined can always address it
    addHeadOffice(zentrale.get(), own.FahrschuleOID);
    TtiPerMgr &mgr = gTIPerMgr();
    TFbDatabase *db = mgr.LockConnection(mgr.DefaultDBConnectionName());
    const auto unlock = qScopeGuard([&] { mgr.UnlockConnection(db); });
    TFbTransaction transaction(*db);
    TFbQuery query(*db, transaction);
    query.SetSQLText(QString::fromLatin1(SqlJoin));
    query.ParamAsString(u"HAUPT_OID"_s, organisation.HauptOID);
    query.ParamAsString(u"MASTERPASSWORT"_s, organisation.MasterPasswortHash);
    query.ParamAsInteger(u"STAND"_s, organisation.Stand);
    query.ParamAsString(u"OID"_s, own.HauptOID);
    query.ExecSQL();
    if (query.RowsAffected() != 1)
        throw Exception(QString::fromUtf16(MsgNoInstallation));
    transaction.Commit();
    ApplyInstallationToOptions(ReadInstallationIdentity());
}

QStringList EigeneDatenTabellen()
{
    QStringList tables;
    for (const auto &daten : EigeneDaten)
        tables << QString::fromLatin1(daten.Table);
    return tables;
}
