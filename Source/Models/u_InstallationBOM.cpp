#include "Models/u_InstallationBOM.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_OrganisationKeys.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/Exception.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// 16 upper-case hexadecimal digits from the system's random source. The identity must not
// follow from anything an exchange file shows: records' OIDs come from a 31-bit generator
// seeded by the clock, whose next value is known from the one before. Never the prefix of
// the records that ship with the program.
QString randomOID()
{
    for (;;) {
        QString oid = QString::fromLatin1(RandomBytes(8).toHex().toUpper());
        if (!oid.startsWith(u"DEF"_s))
            return oid;
    }
}

} // namespace

TInstallation::TInstallation(QObject *owner)
    : TCustomDBObject(owner)
{
}

void TInstallation::SetMasterPasswort(const QString &password)
{
    QString hash;
    TBenutzer::CalcPasswortHash(password, hash);
    SetMasterPasswortHash(hash);
}

void TInstallation::InitNew()
{
    SetOIDAsString(randomOID());
    SetFahrschuleOID(randomOID());
    SetInstallationsDatum(Today());
    SetFahrschuleName(QString());
    SetFahrschuleCaption(QString());
    SetMasterPasswortHash(QString());
    SetObjectState(posCreate);
}

bool EnsureInstallation(TInstallation &installation)
{
    installation.Read();
    // a read without a row leaves the OID empty
    if (!installation.OID().IsNull())
        return false;
    installation.InitNew();
    // The own branch has its row from the start: the learners, trainings and accounts of the
    // installation name it before its name and address are entered.
    TFahrschule branch;
    branch.SetOIDAsString(installation.FahrschuleOID());
    branch.SetObjectState(posCreate);
    TVisitorBatch batch;
    installation.Save();
    branch.Save();
    batch.Commit();
    return true;
}

TInstallationIdentity ReadInstallationIdentity()
{
    TInstallation installation;
    installation.Read();
    if (installation.OID().IsNull())
        throw Exception(QString::fromUtf16(MsgNoInstallation));
    return { installation.HauptOID(), installation.FahrschuleOID(), installation.FahrschuleName(),
        installation.FahrschuleCaption(), installation.InstallationsDatum(),
        installation.MasterPasswortHash(), installation.OrganisationStand(), installation.Filiale(),
        installation.OrganisationVerlauf() };
}

void ApplyInstallationToOptions(const TInstallationIdentity &identity)
{
    TOptions &o = GetOptions();
    o.SetHauptOID(identity.HauptOID);
    o.SetFahrschuleOID(identity.FahrschuleOID);
    o.SetFahrschuleName(identity.FahrschuleName);
    o.SetFahrschuleCaption(identity.FahrschuleCaption);
    o.SetInstallationsDatum(identity.InstallationsDatum);
    o.SetMasterPasswort(identity.MasterPasswortHash);
    o.SetOrganisationStand(identity.OrganisationStand);
    o.SetFiliale(identity.Filiale);
    o.SetOrganisationVerlauf(identity.OrganisationVerlauf);
}

void LoadInstallationIntoOptions()
{
    ApplyInstallationToOptions(ReadInstallationIdentity());
}

bool CheckMasterPasswort(const QString &password)
{
    const QString &digest = GetOptions().MasterPasswort();
    if (digest.isEmpty() || password.isEmpty())
        return false;
    TBenutzer probe;
    probe.SetPasswortHash(digest);
    return probe.CheckPasswort(password);
}

bool IsMasterPasswortDigest(const QString &digest)
{
    return TBenutzer::PasswortHashRounds(digest) >= MinMasterPasswortRounds;
}

QStringList MasterPasswortProbleme(const QString &password, const QString &wiederholung)
{
    QStringList problems;
    if (password.size() < MinMasterPasswortLength)
        problems << u"Das Master-Passwort muss mindestens %1 Zeichen lang sein."_s.arg(
            MinMasterPasswortLength);
    if (password != wiederholung)
        problems << u"Das Master-Passwort und die Wiederholung unterscheiden sich."_s;
    return problems;
}

// --- the school's identity -----------------------------------------------------------------

namespace {

TInstallation &readInstallation(TInstallation &installation)
{
    installation.Read();
    if (installation.OID().IsNull())
        throw Exception(QString::fromUtf16(MsgNoInstallation));
    return installation;
}

/// The own branch: its row's entry, else a new one that its save inserts.
TFahrschule *ownBranch(TFahrschuleList &list, const QString &oid)
{
    list.Read();
    TFahrschule *branch = list.AddBranch(oid, {});
    if (branch->ObjectState() == posPK)
        branch->Read();
    return branch;
}

// Lengths as a column of the character set UTF8 counts them: in code points.
qsizetype codePoints(const QString &text)
{
    return QStringView(text).toUcs4().size();
}

bool hasControlCharacters(const QString &text)
{
    const QList<uint> ucs4 = QStringView(text).toUcs4();
    return std::any_of(ucs4.cbegin(), ucs4.cend(), [](uint c) { return IstSteuerzeichen(char32_t(c)); });
}

QString leftCodePoints(const QString &text, qsizetype count)
{
    const QList<uint> ucs4 = QStringView(text).toUcs4();
    return QString::fromUcs4(
        reinterpret_cast<const char32_t *>(ucs4.constData()), std::min(ucs4.size(), count));
}

} // namespace

TFahrschulIdentitaet TFahrschulIdentitaet::Trimmed() const
{
    return { Name.trimmed(), Strasse.trimmed(), PLZ.trimmed(), Ort.trimmed(), Telefon.trimmed(),
        EMail.trimmed() };
}

QStringList TFahrschulIdentitaet::Probleme() const
{
    const TFahrschulIdentitaet t = Trimmed();
    QStringList problems;
    if (t.Name.isEmpty())
        problems << u"Das Eingabefeld \"Name\" darf nicht leer sein."_s;
    const struct
    {
        const char16_t *Feld;
        const QString &Wert;
        int Max;
    } laengen[] = {
        { u"Name", t.Name, MaxName },
        { u"Straße", t.Strasse, MaxStrasse },
        { u"Ort", t.Ort, MaxOrt },
        { u"Telefon", t.Telefon, MaxTelefon },
        { u"E-Mail", t.EMail, MaxEMail },
    };
    for (const auto &l : laengen)
        if (hasControlCharacters(l.Wert))
            problems << u"Das Eingabefeld \"%1\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s
                            .arg(QString::fromUtf16(l.Feld));
    for (const auto &l : laengen)
        if (codePoints(l.Wert) > l.Max)
            problems << u"Das Eingabefeld \"%1\" darf höchstens %2 Zeichen lang sein."_s
                            .arg(QString::fromUtf16(l.Feld))
                            .arg(l.Max);
    if (!t.PLZ.isEmpty() && !IsValidPLZ(t.PLZ))
        problems << u"Das Eingabefeld \"PLZ\" muß einen Wert zwischen 1000 und 99999 haben."_s;
    static const QRegularExpression mail(u"^[^@\\s]+@[^@\\s]+$"_s);
    if (!t.EMail.isEmpty() && !mail.match(t.EMail).hasMatch())
        problems << u"Das Eingabefeld \"E-Mail\" enthält keine gültige E-Mail-Adresse."_s;
    return problems;
}

QString TFahrschulIdentitaet::Caption() const
{
    // without postcode and town no empty brackets follow the name
    if (PLZ.trimmed().isEmpty() && Ort.trimmed().isEmpty())
        return Name;
    TFahrschule branch;
    branch.SetName(Name);
    branch.SetPLZ(PLZ);
    branch.SetOrt(Ort);
    return branch.Caption();
}

TFahrschulIdentitaet ReadFahrschulIdentitaet()
{
    TInstallation installation;
    readInstallation(installation);
    TFahrschuleList list;
    const TFahrschule *branch = ownBranch(list, installation.FahrschuleOID());
    TFahrschulIdentitaet identitaet { installation.FahrschuleName(), branch->Strasse(), branch->PLZ(),
        branch->Ort(), branch->Telefon1(), branch->EMail() };
    return identitaet;
}

void SaveFahrschulIdentitaet(const TFahrschulIdentitaet &identitaet)
{
    const TFahrschulIdentitaet werte = identitaet.Trimmed();
    if (const QStringList problems = werte.Probleme(); !problems.isEmpty())
        throw Exception(problems.join(u'\n'));
    TVisitorBatch batch; // installation and branch together, or neither
    TInstallation installation;
    readInstallation(installation);
    // The caption is only shown in the title: a long one is cut to its column.
    installation.SetFahrschuleName(werte.Name);
    installation.SetFahrschuleCaption(leftCodePoints(werte.Caption(), 100));
    installation.Save();
    TFahrschuleList list;
    TFahrschule *branch = ownBranch(list, installation.FahrschuleOID());
    branch->SetName(werte.Name);
    branch->SetStrasse(werte.Strasse);
    branch->SetPLZ(werte.PLZ);
    branch->SetOrt(werte.Ort);
    branch->SetTelefon1(werte.Telefon);
    branch->SetEMail(werte.EMail);
    if (branch->ObjectState() == posEmpty)
        branch->SetObjectState(posCreate); // the entry only stood in for the row
    branch->Save();
    batch.Commit();
}

void SaveMasterPasswort(const QString &password)
{
    if (const QStringList problems = MasterPasswortProbleme(password, password); !problems.isEmpty())
        throw Exception(problems.join(u'\n'));
    TInstallation installation;
    readInstallation(installation);
    if (installation.Filiale())
        throw Exception(QString::fromUtf16(MsgMasterPasswortNurZentrale));
    // A change, not the first one: the branches' files of the earlier one become older. The
    // state it replaces joins the history, and the new one counts above every state the history
    // holds: after a restore of a backup from before a change the count goes past what the
    // replaced database had, so no count of the organisation comes twice.
    TOrganisationVerlauf verlauf = TOrganisationVerlauf::FromText(installation.OrganisationVerlauf());
    if (!installation.MasterPasswortHash().isEmpty())
        verlauf.Add(installation.OrganisationStand(),
            TOrganisationKeys::MarkOf(installation.HauptOID(), installation.MasterPasswortHash()));
    installation.SetOrganisationStand(verlauf.NextStand(installation.OrganisationStand()));
    installation.SetOrganisationVerlauf(verlauf.ToText());
    installation.SetMasterPasswort(password);
    installation.Save();
    GetOptions().SetMasterPasswort(installation.MasterPasswortHash());
    GetOptions().SetOrganisationStand(installation.OrganisationStand());
    GetOptions().SetOrganisationVerlauf(installation.OrganisationVerlauf());
}

bool IsFilialeInstallation()
{
    return GetOptions().Filiale();
}

bool IstSteuerzeichen(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}
