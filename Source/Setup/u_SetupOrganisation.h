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
// or hide a field. Files of version 1 hold "name=value" lines; they are still read. Every version
// keeps the magic, the version byte and the digest where these are: a version is named unknown
// only in a file whose digest holds, else it is damaged.
//
// The state of the master password a file carries is its count (Stand) and its digest: the
// count orders the states, and since a digest's salt is drawn anew at each change, the digest
// tells two states of the same count apart (a head office that restored a backup from before a
// change and changed again without the history of the database it replaced). A branch takes a
// file of a higher count, or of its own state again; an earlier count, or its count under
// another digest, only on purpose; and a state it left so on purpose (TOrganisationVerlauf marks
// it abandoned) only on purpose again, whatever its count. Builds that read the count alone take
// such a file.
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
/// only, and marks the own branch's row as the head office's, as the file names it. Raises
/// Exception at a branch (only the head office writes organisation files), when the
/// installation has no master password or the file cannot be written (an existing file is then
/// unchanged).
void SaveOrganisationFile(const QString &fileName, const QString &passphrase);
/// Reads and opens fileName; raises as OpenOrganisation or when the file cannot be read.
TOrganisation ReadOrganisationFile(const QString &fileName, const QString &passphrase);

/// Why the connected database cannot take over another organisation: what of its own data it
/// holds (EigeneDaten); empty when it holds none.
QString JoinRefusal();
/// Gives the connected database's installation the organisation's main OID and master
/// password, and the head office's branch (a row it holds of it already takes the file's
/// values, unless the file is older than its state); its own branch OID, name and address stay.
/// An installation of the organisation takes its (changed) master password over; the
/// installation is a branch from then on, and the state it leaves joins its history
/// (TOrganisationVerlauf), abandoned when the file's state is older. Raises Exception when the
/// organisation has no valid master password, when the file is not newer than the state the
/// installation holds (an earlier count, or the same count under another master password) or its
/// state is one the installation abandoned (either unless olderAllowed), when the installation is the
/// head office the file comes from, with JoinRefusal when the database holds data of its own and
/// belongs to another organisation, or when the change fails (nothing is changed then).
void JoinOrganisation(const TOrganisation &organisation, bool olderAllowed = false);

class TFbDatabase;
/// What of a school's own data the database holds, each named for a person ("Preislisten: 1"):
/// a master password set, an organisation joined, and the rows of every exchanged table and of
/// the plans. Rows the program makes itself are none: those the set-up, the first-run wizard and
/// the standard reports bring (their OIDs begin with "DEF00000", which no generated OID does)
/// and the own branch's row. Empty for a new installation; a table or column that the database
/// of an earlier build lacks holds nothing.
QStringList EigeneDaten(TFbDatabase &db);
