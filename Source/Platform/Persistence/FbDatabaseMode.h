#pragma once
// The shutdown mode of a database (gfix -shut), which holds a database on a server for one
// attachment alone. Shut down, a database lets in only SYSDBA and its owner: in single-user mode
// one attachment, in multi-user mode any number, in full shutdown none but an attach that brings
// it online. Firebird 3 changes the mode only in the parameters of an attach (TFbAttachMode), and
// takes no attach at all while the single user's place is taken: not even one that brings the
// database online. So an attach that shuts the database down stays its one attachment, and no one
// comes in between; at the end the holder must let go before the database can go online, and a
// SYSDBA attach can take the place in that moment. A workstation of this program lets go at once
// when it finds a database shut down (TFbAttachMode::Workstation), and FbBringOnline waits for it.
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Exception.h"

#include <chrono>

/// MON$SHUTDOWN_MODE.
enum class TFbShutdownMode { Online = 0, Multi = 1, Single = 2, Full = 3 };

/// An attach that the database's shutdown refused or let go, or a change of the mode that the
/// engine refused.
class EDatabaseShutDown : public EDatabaseError
{
public:
    enum class TKind {
        /// Shut down: the attach was not let in, or (a workstation) let go at once.
        Refused,
        /// A shutdown refused because another attachment is there; nothing changed.
        StillAttached,
        /// The database is in that mode already (online already, for one that brings it online).
        SameMode,
        /// The account may not change the mode (only SYSDBA and the database's owner may); nothing
        /// changed.
        NotPermitted,
    };
    EDatabaseShutDown(const QString &message, TKind kind, const QString &context = {})
        : EDatabaseError(message, context)
        , FKind(kind)
    {
    }
    TKind Kind() const { return FKind; }

private:
    TKind FKind;
};

/// The shutdown mode of db's database, as its own attachment reads it.
TFbShutdownMode FbShutdownMode(TFbDatabase &db);

/// The shutdown mode that the header of params' database records, read by the service manager
/// (gstat -h): also while another attachment holds the single user's place, and in full shutdown.
/// Raises EDatabaseError with a German reason when the service fails.
TFbShutdownMode FbHeaderShutdownMode(const TFbConnectParams &params);

/// What the person at the screen is told of databaseName shut down in mode. Online: of an attach
/// that the shutdown refused, whose mode it cannot read.
QString FbShutDownText(TFbShutdownMode mode, const QString &databaseName);

/// What the person at the screen is told of an attach to params' database that its shutdown
/// refused: on a server by the mode its header records, where it can be read.
QString FbShutDownRefusalText(const TFbConnectParams &params);

/// Attaches db to params' database and shuts the database down for a single user in the same
/// call (gfix -shut single -attach 0): from then on db is its one attachment, and no other comes in
/// between. Raises EDatabaseShutDown (StillAttached) with nothing changed while another attachment
/// is there, (Refused) while another holds the single user's place, (SameMode) when it is shut
/// down for a single user already, (NotPermitted) when the account may not; EDatabaseError with a
/// German reason on another failure. A server that fell silent meanwhile may or may not have shut
/// it down: the caller reads it back.
void FbAttachAlone(TFbDatabase &db, const TFbConnectParams &params);

/// How long FbBringOnline waits for the single user's place by default: a workstation that took it
/// lets it go within a few answers of its server.
inline constexpr std::chrono::seconds OnlinePatience { 20 };

/// Brings params' database online; one that is online already is left so. While another attachment
/// holds the single user's place, the attach is tried again until patience has passed. Raises
/// EDatabaseShutDown (Refused) when the place stays taken, (NotPermitted) when the account may not
/// bring it online, EDatabaseError with a German reason on another failure (the engine's text goes
/// to the log).
void FbBringOnline(const TFbConnectParams &params, std::chrono::milliseconds patience = OnlinePatience);
