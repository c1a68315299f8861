#pragma once
// What the ZIP reader and writer share: their exceptions (fixed English messages, all of
// them EContainerError), the compression options, entry names and DOS time stamps.
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

/// A fault of a container or of its compressed data.
class EContainerError : public Exception
{
public:
    using Exception::Exception;
};
class EEndOfStream : public EContainerError
{
public:
    using EContainerError::EContainerError;
};
class EInternalError : public EContainerError
{
public:
    using EContainerError::EContainerError;
};
class EInvalidRepository : public EContainerError
{
public:
    using EContainerError::EContainerError;
};
class EInvalidContainer : public EContainerError
{
public:
    using EContainerError::EContainerError;
};
class EInvalidContent : public EContainerError
{
public:
    using EContainerError::EContainerError;
};
class EInvalidCRC : public EContainerError
{
public:
    using EContainerError::EContainerError;
};
class EInvalidPassword : public EContainerError
{
public:
    using EContainerError::EContainerError;
};
class EInvalidIndex : public EContainerError
{
public:
    using EContainerError::EContainerError;
};
class EInvalidMagic : public EContainerError
{
public:
    using EContainerError::EContainerError;
};
class EInvalidCompressionMethod : public EContainerError
{
public:
    using EContainerError::EContainerError;
};
class EInvalidStream : public EContainerError
{
public:
    using EContainerError::EContainerError;
};

/// The ordinal is the ZIP method number; only cmStored and cmDeflated are handled.
enum TNanoCompressionMethod : uint16_t {
    cmStored = 0,
    cmShrunk = 1,
    cmReduced1 = 2,
    cmReduced2 = 3,
    cmReduced3 = 4,
    cmReduced4 = 5,
    cmImploded = 6,
    cmTokenized = 7,
    cmDeflated = 8,
    cmPkWareCustom = 9,
    cmDeflated64 = 10,
};

/// The ordinal goes to deflate unchanged as its level (so clDefault is level 0, a
/// deflate stream of stored blocks, and clNone level 9).
// Scoped: the colour constants clNone and clDefault share these names.
enum class TNanoCompressionLevel : uint8_t {
    clDefault = 0,
    clFastest = 1,
    clFaster = 2,
    clFast = 3,
    clFastish = 4,
    clNormal = 5,
    clTight = 6,
    clTighter = 7,
    clTightest = 8,
    clNone = 9,
};

/// The two compression bits of the general-purpose flags for a level: 6 for
/// clFastest, 4 for clFaster, 2 for clTightest, else 0.
uint16_t NanoLevelFlags(TNanoCompressionLevel level);

/// Raises EInvalidContent "Invalid Content name: <name>" for a control character or
/// one of * : ? (checked with "/" read as "\").
void NanoCheckContentName(const QString &name);
/// "\" → "/", the form both headers carry.
QString NanoStoredName(const QString &name);
/// "/" → "\", and the stored name "-" reads as empty.
QString NanoDisplayName(const QString &storedName);

/// Name and comment bytes: ASCII as it is, anything else as UTF-8 with the language
/// encoding flag (bit 11) set.
QByteArray NanoEncodeText(const QString &text, bool &utf8);
/// Bytes of a stored name or comment: UTF-8 when flagged (or, from Unix zip tools,
/// when they are valid UTF-8), else Windows-1252, the program's own code page.
QString NanoDecodeText(const QByteArray &bytes, bool utf8Flag, int hostSystem);
/// The name an Info-ZIP Unicode Path extra field (0x7075) gives for the raw name, or
/// an empty text when the field is missing or belongs to another name.
QString NanoUnicodePath(const QByteArray &extraField, const QByteArray &rawName);

/// The local date-time packed the DOS way (time in the low word); 0 outside 1980..2107.
uint32_t NanoDateTimeToDos(TDateTime value);
/// Unpacks and repairs a DOS stamp (day 0 → 1st, month 0 → January, minute 60 → 59,
/// ...); 24:00:00 gives the current date and time.
TDateTime NanoDosToDateTime(uint32_t stamp);
