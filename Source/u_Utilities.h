#pragma once
// General helpers used throughout the program.
#include <QString>

class TPerObjAbs;

// --- object identifiers -------------------------------------------------------

/// The null OID: 16 blanks.
QString NullOIDString();
/// True for an empty text or 16 blanks.
bool IsNullOID(const QString &oid);
/// True for any text of exactly 16 characters that is not 16 blanks.
bool IsValidOID(const QString &oid);
/// Case-sensitive exact equality; OID texts are compared with it.
bool EqualStr(const QString &s1, const QString &s2);
/// False when either object is missing; else EqualStr of their OID texts.
bool SameOID(const TPerObjAbs *a, const TPerObjAbs *b);

// --- lazy loading -------------------------------------------------------------

/// Reads obj when it is assigned and its state is posEmpty or posPK.
void EnsureRead(TPerObjAbs *obj);
