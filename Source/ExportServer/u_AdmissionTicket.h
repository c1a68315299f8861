#pragma once
// A connection as TConnectionAdmission sees it: where it comes from and how far its request
// has come. Its owner keeps the fields up to date and ends the connection when asked.
#include "ExportServer/u_SourceKey.h"

/// What a connection does, as far as its place is concerned.
enum class TAdmissionStage {
    Opening, ///< its TLS handshake or request head is on its way
    Idle, ///< waiting for its credentials' turn, or answered and closing
    AtWork ///< served or uploading
};

class TAdmissionTicket
{
public:
    TAdmissionTicket() = default;
    virtual ~TAdmissionTicket() = default;
    TAdmissionTicket(const TAdmissionTicket &) = delete;
    TAdmissionTicket &operator=(const TAdmissionTicket &) = delete;

    /// Ends the connection for a newcomer; the admission has let it go already.
    virtual void MakeWay() = 0;

    TSourceKey Address;
    TSourceKey Network;
    qint64 Started = 0; ///< ms on the caller's clock
    qint64 Progress = 0; ///< ms of the last step of its handshake or head
    bool Talked = false; ///< a byte of it has been read
    bool Trusted = false; ///< its address logged in a short while ago
    TAdmissionStage Stage = TAdmissionStage::Opening;
    /// The school whose credentials it carries, by its main OID as a number; set through
    /// TConnectionAdmission::Assign.
    quint64 School() const { return FSchool; }

private:
    friend class TConnectionAdmission;
    const int *AddressCount = nullptr;
    const int *NetworkCount = nullptr;
    quint64 FSchool = 0; ///< 0: none yet
};
