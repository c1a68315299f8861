/*
 * Limits full-replication reads to a helper that has a writer, which WriteRecord then relies on
 * without checking again.
 */
#include "Models/u_FullReplicationVisitor.h"

#include "Core/u_ExportManager.h"

bool TVisFullReplication::AcceptVisitor()
{
    const auto *helper = qobject_cast<const TFullReplicationHelper *>(Visited());
    return helper && helper->Writer();
}

void TVisFullReplication::WriteRecord(const TCustomDBObject &obj) const
{
    obj.WriteObject(Visited<TFullReplicationHelper>().Writer());
}
