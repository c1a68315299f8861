#pragma once
// Two installations of one organisation: branch A on the test's database, branch B on a
// second one; both share the main OID and the master password of the identity.
#include "Core/u_Options.h"
#include "DatabaseFixture.h"
#include "Models/u_ExportManager.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Rest/DBEProtocol.h"

#include <initializer_list>

class ExchangeFixture : public DatabaseFixture
{
public:
    static inline const QString MainOID = QStringLiteral("A000000000000001");
    static inline const QString BranchA = QStringLiteral("A00000000000000A");
    static inline const QString BranchB = QStringLiteral("A00000000000000B");
    /// The organisation's master password and its digest as the installations keep it
    /// (200,000 rounds of a fixed salt, so that no test pays for a new one).
    static inline const QString MasterPasswort = QStringLiteral("Sonnenschein-Zentrale 2026!");
    static inline const QString Master = QStringLiteral(
        "$pbkdf2-sha256$200000$U2FseiBkZXIgWmVudHJhbGU=$C9MU3AFHIKR55uOvpC65ZCxnf5UMYn3J0C1o/TcdDKA=");
    /// The organisation's keys.
    static TOrganisationKeys Keys() { return { MainOID, Master }; }
    /// A plain archive sealed as the organisation's exchange file.
    static QByteArray Sealed(const QByteArray &archive) { return SealExchangeArchive(archive, Keys()); }
    /// The archive inside an exchange file of the organisation; empty when it does not open.
    static QByteArray Opened(const QByteArray &file)
    {
        return OpenWithHead(file, file.startsWith("LZA2") ? 32 : 20, Keys().FileKey());
    }

protected:
    void SetUp() override;
    void TearDown() override;

    /// Learner, training with two lessons, a cost item, an instructor with umlauts.
    void FillBranchA();
    /// From here on the program, Exec and Scalar work on branch B.
    void SwitchToBranchB();
    void SwitchToBranchA();

    /// The file of the codes for branch B, valid for a week, from the current database.
    QByteArray ExportFrom(TExportManager &manager, std::initializer_list<int> codes);
    /// Imports as branch B.
    int Import(TExportManager &manager, const QByteArray &file);
    static void SelectAll(TExportManager &manager);
    /// Writes package as the program's own standard-report package of manager.
    void MakeOwnPackage(TExportManager &manager, const QByteArray &package);
    /// The entry that an export writes for the type code.
    static QByteArray FullEntry(int code);

private:
    QString FPathA;
    QString FPathB;
};
