#pragma once
// The base of the full-replication reads: while the exchange export's helper has a writer,
// every row of a table is written as one exchange record through a temporary object.
#include "Models/u_CustomObjects.h"

class TVisFullReplication : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override;
    /// The helper's state is not the run's business.
    void Final() override { }

protected:
    /// Writes obj's exchange record through the helper's writer.
    void WriteRecord(const TCustomDBObject &obj) const;
};
