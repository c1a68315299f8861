#pragma once
// The shutdown mode of a database on a server: the server lets one attachment of its
// administrator in while the database is shut down for a single user, nobody else.
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Rtl/Exception.h"

/// The database could not be shut down: another attachment still has it open.
class EDatabaseStillAttached : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

/// Shuts params' database down for a single user, through the server's service manager, at once
/// and without ending any attachment: raises EDatabaseStillAttached while another attachment
/// (this process's too) has it open, EDatabaseError with a German reason on another failure
/// (the engine's text goes to the log).
void FbShutdownSingleUser(const TFbConnectParams &params);
/// Brings params' database, shut down before, back online for everyone.
void FbBringOnline(const TFbConnectParams &params);
/// Whether the server keeps params' database shut down (single user or full); asked through
/// the connection db that the caller holds.
bool FbDatabaseShutDown(TFbDatabase &db);
