#pragma once
// The setter step every business object shares: store a changed value and mark the
// object dirty, so that its next save writes it.
#include "Platform/Persistence/PerObj.h"

/// Stores value in field and marks object dirty when it differs; true when it changed.
template <class T, class V> bool SetDirtyField(TPerObjAbs &object, T &field, const V &value)
{
    if (field == value)
        return false;
    field = value;
    object.SetDirty(true);
    return true;
}
