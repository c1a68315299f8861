#pragma once
// The setter of a published property: stores a changed value and marks its object dirty.
#include "Platform/Persistence/PerObj.h"

template <class T, class V> void SetDirtyField(TPerObjAbs &object, T &field, const V &value)
{
    if (field == value)
        return;
    field = value;
    object.SetDirty(true);
}
