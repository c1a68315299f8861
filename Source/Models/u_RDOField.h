#pragma once
// The published field of a report data object: a property Name with the getter Name(),
// the plain setter SetName() and the field FName (value-initialised: 0, False, empty).
// Report data objects live for one print only, so setters mark nothing.
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"

/// Leaves the class at "private:".
// clang-format off
#define LZ_RDO_FIELD(Type, Name)                                                            \
    Q_PROPERTY(Type Name READ Name WRITE Set##Name)                                          \
public:                                                                                      \
    Type Name() const { return F##Name; }                                                    \
    void Set##Name(const Type &value) { F##Name = value; }                                   \
                                                                                             \
private:                                                                                     \
    Type F##Name{};
// clang-format on
