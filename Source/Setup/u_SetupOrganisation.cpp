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
#include <QtEndian>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

constexpr char Magic[] = "LENZORA-ORGANISATION\n";
constexpr qsizetype MagicSize = sizeof Magic - 1;
constexpr char Version = 1;
constexpr quint32 Iterations = 200000;
constexpr int SaltSize = 16;
constexpr int DigestSize = 32;
// magic, version, turns, salt
constexpr qsizetype HeadSize = MagicSize + 1 + 4 + SaltSize;

constexpr auto SqlJoin = "update INSTALLATION set OID = :HAUPT_OID, MASTERPASSWORT = :MASTERPASSWORT "
                         "where OID = :OID";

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

} // namespace

QByteArray SealOrganisation(const TOrganisation &organisation, const QString &passphrase)
{
    if (passphrase.size() < MinPassphraseLength)
        throw Exception(u"Die Passphrase muss mindestens %1 Zeichen lang sein."_s.arg(MinPassphraseLength));
    const QByteArray salt = RandomBytes(SaltSize);
    QByteArray plain
        = u"HauptOID=%1\nMasterPasswort=%2\nFahrschule=%3\n"_s
              .arg(organisation.HauptOID, organisation.MasterPasswortHash, organisation.Fahrschule)
              .toUtf8();
    if (!organisation.Zentrale.isEmpty())
        plain += "Zentrale=" + organisation.Zentrale.toBase64() + '\n';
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
    if (data.at(MagicSize) != Version)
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
    TOrganisation organisation;
    for (const QByteArray &line : plain.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        const QByteArray name = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (name == "HauptOID")
            organisation.HauptOID = value;
        else if (name == "MasterPasswort")
            organisation.MasterPasswortHash = value;
        else if (name == "Fahrschule")
            organisation.Fahrschule = value;
        else if (name == "Zentrale")
            organisation.Zentrale = QByteArray::fromBase64(line.mid(equals + 1));
    }
    SecureClear(plain);
    if (!IsHexOID(organisation.HauptOID))
        throw Exception(damagedText());
    return organisation;
}

TOrganisation ReadOwnOrganisation()
{
    const TInstallationIdentity identity = ReadInstallationIdentity();
    return { identity.HauptOID, identity.MasterPasswortHash, identity.FahrschuleName,
        BranchRecord(identity.FahrschuleOID, true) };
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

void JoinOrganisation(const TOrganisation &organisation)
{
    if (!IsMasterPasswortDigest(organisation.MasterPasswortHash))
        throw Exception(
            u"Die Organisationsdatei enthält kein gültiges Master-Passwort. Die Zentrale setzt es "
            "mit \"lenzora-setup --master-passwort\" und speichert die Organisation danach "
            "neu."_s);
    const TInstallationIdentity own = ReadInstallationIdentity();
    // A branch of the organisation takes a changed master password over, whatever it holds.
    if (organisation.HauptOID != own.HauptOID)
        if (const QString refusal = JoinRefusal(); !refusal.isEmpty())
            throw Exception(refusal);
    // first the row of the head office: a branch that has joined can always address it
    addHeadOffice(headOfficeOf(organisation).get(), own.FahrschuleOID);
    TtiPerMgr &mgr = gTIPerMgr();
    TFbDatabase *db = mgr.LockConnection(mgr.DefaultDBConnectionName());
    const auto unlock = qScopeGuard([&] { mgr.UnlockConnection(db); });
    TFbTransaction transaction(*db);
    TFbQuery query(*db, transaction);
    query.SetSQLText(QString::fromLatin1(SqlJoin));
    query.ParamAsString(u"HAUPT_OID"_s, organisation.HauptOID);
    query.ParamAsString(u"MASTERPASSWORT"_s, organisation.MasterPasswortHash);
    query.ParamAsString(u"OID"_s, own.HauptOID);
    query.ExecSQL();
    if (query.RowsAffected() != 1)
        throw Exception(QString::fromUtf16(MsgNoInstallation));
    transaction.Commit();
}

QStringList EigeneDatenTabellen()
{
    QStringList tables;
    for (const auto &daten : EigeneDaten)
        tables << QString::fromLatin1(daten.Table);
    return tables;
}
