#pragma once
// The guide layout: the stored byte form of a guide's tree of stages and points, the
// stream format of a tree view (version 2) whose nodes each carry one node record. The
// codec knows no widget; the guide forms build their trees from what it reads.
#include "Platform/Rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// A stage (Knotentyp 0) or a training point (Knotentyp 1) of a guide.
struct TLeitfadenLayoutNode
{
    enum : quint16 {
        StateInitialized = 1 << 0,
        StateDisabled = 1 << 3,
        StateExpanded = 1 << 5,
        StateHasChildren = 1 << 6,
        StateVisible = 1 << 7,
        StateSelected = 1 << 8,
    };
    /// The node record: absent for a node that carries none.
    bool HasRecord = true;
    QString OID;
    int Knotentyp = 0;
    QString Name;
    QString Bemerkung;

    // The tree's own values of the node.
    quint32 Hoehe = 18;
    quint16 States = StateVisible;
    quint8 Alignment = 50;
    quint8 CheckState = 0;
    quint8 CheckType = 0;

    QList<TLeitfadenLayoutNode> Children;

    bool operator==(const TLeitfadenLayoutNode &other) const;
};

/// A stream the codec cannot read; the message names what is wrong.
class ELeitfadenLayoutError : public Exception
{
public:
    using Exception::Exception;
};

class TLeitfadenLayout
{
public:
    /// The current version of the stream, which Write writes.
    static constexpr quint16 Version = 2;
    /// The deepest nesting that is read and written; the top-level nodes are level 1. A
    /// guide uses two (stages and their points).
    static constexpr int MaxDepth = 64;

    /// The layout of the top-level nodes, their children inside them. withCaptions adds
    /// each node's non-empty Name as caption chunk (the designer's tree does). The transient
    /// state bits are written as 0. Raises ELeitfadenLayoutError for nodes nested deeper
    /// than MaxDepth.
    static QByteArray Write(const QList<TLeitfadenLayoutNode> &nodes, bool withCaptions);

    /// The top-level nodes of a layout of version 1 or 2; caption chunks and chunks of
    /// unknown type are skipped. A node record of another version than 1 gives a node
    /// with empty values. Raises ELeitfadenLayoutError for a damaged stream and for one
    /// nested deeper than MaxDepth.
    static QList<TLeitfadenLayoutNode> Read(const QByteArray &data);
};
