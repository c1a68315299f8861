#pragma once
// The setter step every business object shares: store a changed value and mark the
// object dirty, so that its next save writes it.
#include "Platform/Persistence/PerObj.h"

/// Stores value in field and marks obj dirty when it differs; true when it changed.
template <class T, class U> bool ChangeField(TPerObjAbs &obj, T &field, const U &value)
{
    if (field == value)
        return false;
    field = value;
    obj.SetDirty(true);
    return true;
}
