#pragma once
// The organisation file: the head office writes its organisation's identity (the main OID and
// the digest of the master password, the inputs of the exchange file's key and of the export
// server's login) into a file sealed with a pass phrase, and a new branch takes it over, so
// that both exchange data. The branch keeps its own branch OID, name and address.
//
// File: "LENZORA-ORGANISATION\n", a version byte (2), the PBKDF2-HMAC-SHA256 turns (4 bytes,
// big-endian), 16 bytes of salt, the identity sealed with AES-256-GCM under the key derived
// from the pass phrase, and a SHA-256 of everything before, which tells a damaged file from a
// wrong pass phrase. The identity is a row of fields, each its name (a length byte and the
// name) and its value (4 bytes of length, big-endian, and the value), so that no value can add
// or hide a field. Files of version 1 hold "name=value" lines; they are still read.
#include <QString>
#include <QStringList>

struct TOrganisation
{
    QString HauptOID;
    /// The salted digest of the master password as the installation keeps it (may be empty).
    QString MasterPasswortHash;
    /// The head office's name, shown when a branch takes the file over.
    QString Fahrschule;
    /// The head office's branch record (BranchRecord), so that a branch can address it at once;
    /// empty in files of earlier builds.
    QByteArray Zentrale {};
    /// The state of the master password (TInstallation::OrganisationStand); 0 in files of
    /// earlier builds.
    int Stand = 0;
};

/// Shortest pass phrase that seals a file.
inline constexpr int MinPassphraseLength = 8;

/// The file's bytes. Raises Exception when the pass phrase is too short.
QByteArray SealOrganisation(const TOrganisation &organisation, const QString &passphrase);
/// The identity in data. Raises Exception with a German message when data is no organisation
/// file, is damaged, or passphrase is not the one it was sealed with.
TOrganisation OpenOrganisation(const QByteArray &data, const QString &passphrase);

/// The identity of the connected database's installation.
TOrganisation ReadOwnOrganisation();
/// Writes the sealed identity of the connected database into fileName, readable by its owner
/// only. Raises Exception when the installation has no master password or the file cannot be
/// written (an existing file is then unchanged).
void SaveOrganisationFile(const QString &fileName, const QString &passphrase);
/// Reads and opens fileName; raises as OpenOrganisation or when the file cannot be read.
TOrganisation ReadOrganisationFile(const QString &fileName, const QString &passphrase);

/// Why the connected database cannot take over an organisation: the kinds of data of its own
/// it holds, with their counts; empty when it holds none.
QString JoinRefusal();
/// Gives the connected database's installation the organisation's main OID and master
/// password, and the head office's branch when it has no row of it yet; its own branch OID,
/// name and address stay. An installation of the organisation
/// takes its (changed) master password over; the installation is a branch from then on. Raises
/// Exception when the organisation has no valid master password, when the file is older than
/// the state the installation holds (unless olderAllowed), when the installation is the head
/// office the file comes from, with JoinRefusal when the database holds data of its own and
/// belongs to another organisation, or when the change fails (nothing is changed then).
void JoinOrganisation(const TOrganisation &organisation, bool olderAllowed = false);

/// The tables whose rows are an installation's own data (learners, trainings, instructors, ...):
/// an installation without a row in any of them holds no data of its own.
QStringList EigeneDatenTabellen();
