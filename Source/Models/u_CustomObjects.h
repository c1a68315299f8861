#pragma once
// Base classes of all business objects and their lists, the visitor registration
// helpers, and the objects that store themselves as one text or binary value.
#include "Platform/Persistence/PerObj.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Rtl/ComponentStream.h"

#include <QStringList>
#include <memory>

class TCustomDBObject : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString OIDAsString READ OIDAsString)
public:
    Q_INVOKABLE explicit TCustomDBObject(QObject *owner = nullptr);

    QString OIDAsString() const { return OID().AsString(); }
    /// Sets the OID text with the length check.
    void SetOIDAsString(const QString &text) { OID().SetAsString(text); }

    /// Runs the group "<class>_Read"; a failed run raises and leaves the state as it was.
    void Read() override;
    /// Runs the group "<class>_Save"; a failed run raises and leaves the state as it was.
    void Save() override;

    /// Takes the values that a read of source's row gave, with its row version and text
    /// fingerprints; what the object owns beyond its row (child lists read on their own)
    /// stays. A part read apart from the row that source does not hold (a layout, the columns
    /// read when a record is opened) is dropped with the row it belonged to, never kept beside
    /// the new version. The state is not taken. Assign unless a class owns more than its row.
    virtual void AssignRow(const TPerObjAbs &source) { Assign(source); }
    /// Whether the object holds all of its record that a read of it gives: its row and the parts
    /// read apart from it. Not in posEmpty and posPK (a list's row whose other columns a read of
    /// the object brings); a class with a part of its own read apart says whether it holds it.
    virtual bool HoldsWholeRecord() const { return ObjectState() != posEmpty && ObjectState() != posPK; }
    /// Reads what HoldsWholeRecord misses; EnsureRead unless a class reads its parts otherwise. A
    /// failed read raises.
    virtual void ReadRestOfRecord();
    /// Takes the row a refresh of its list read (TCustomDBObjectList::Refresh) whole: the row
    /// (AssignRow) and its state, and, when the object held its whole record and the row does
    /// not bring it all, the rest read again at once. A row deleted meanwhile leaves the rest
    /// unread, for the next use to find it gone; any other failed read raises.
    void TakeRefreshedRow(const TPerObjAbs &row);
    /// The group that reads the whole row of the object's OID into an object in posEmpty, with
    /// its row version; empty for classes whose rows are read only with their lists.
    virtual QString RowReadGroup() const { return {}; }
    /// Reads the whole row of the object's OID through RowReadGroup: true when it was read,
    /// false when the row is gone. A failed run raises.
    bool ReadRow();

    /// The exchange record: list begin, class name, published properties, defined properties, list end.
    virtual void WriteObject(TComponentWriter *writer) const;
    /// The rest of an exchange record after its class name: property entries until the
    /// list end, which is read as well. A property that the record leaves out was written at
    /// its zero value and is read as that, not as the constructor's value. Names that are
    /// neither a published property nor a defined one raise EReadError. omittedAreZero: the
    /// caller has set those properties to zero already (TNewObjectReset).
    void ReadObjectProperties(TComponentReader &reader, bool omittedAreZero = false);

protected:
    /// The streamed, not published properties: "ObjectOID", then those of subclasses.
    virtual void WriteDefinedProperties(TComponentWriter &writer) const;
    /// Reads the value of a defined property; false when name is none of this class's.
    virtual bool ReadDefinedProperty(const QString &name, TComponentReader &reader);
};

/// A new, empty object of object's class with its OID (to read its row into); nil for a class
/// that cannot be created by name.
std::unique_ptr<TCustomDBObject> NewRowOf(const TCustomDBObject &object);

class TCustomDBObjectList : public TPerObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomDBObjectList(QObject *owner = nullptr);

    /// Runs "<list class>_Read". A failed run raises and removes the items it appended.
    void Read() override;
    /// Runs "<item class>_Save" over the list; nothing for a list without item class.
    void Save() override;
    /// Frees the items; the list becomes posEmpty and is read again on its next EnsureRead.
    void Clear() override;
    /// The class of the first item, nil for an empty list; lists with a fixed item class override it.
    virtual const QMetaObject *GetItemClass() const;
    /// The name of the table whose change counter the list follows; empty for none.
    virtual QString GetVersionName() const { return {}; }
    /// The table of the list's rows, which Refresh asks for rows the read did not bring; the
    /// counter's table unless a list reads rows without following the counter itself.
    virtual QString GetTableName() const { return GetVersionName(); }
    /// The current value of the counter "VER_<name>", -1 without name or when it cannot be read.
    int GetTableVersion() const;
    /// True when the table's counter moved since the last Read: this or another workstation
    /// stored rows of the table meanwhile. False without a counter or before a read.
    bool TableChangedSinceRead() const;
    /// The counter when the last Read or Refresh began; -1 without a counter or before a read.
    int ReadVersion() const { return FReadVersion; }

    /// Reads the list again and merges the rows into the items it holds, so that every pointer
    /// to an item stays valid: an item whose row changed takes the new values in place, new rows
    /// join, and items whose rows are gone leave the list but live on with it (screens may still
    /// show them) until the next Clear. The items end in the order of the read, followed by those
    /// the read does not bring but whose rows exist (added by hand, such as a former learner), and
    /// the new ones and those not read yet (posCreate, posEmpty: no row to look for). A failed
    /// read raises and changes nothing.
    /// Gives the OIDs of the items that left.
    ///
    /// An item takes a newer row whole or not at all: it gets the row's version only together
    /// with everything it holds of the row and of the parts read apart from it
    /// (TCustomDBObject::TakeRefreshedRow: a layout or the columns read when a record is opened
    /// are read again at once). An item with unsaved changes takes nothing and keeps the version
    /// it was read with, so that its save is refused rather than stored over the other's row;
    /// the screen that made the changes gives the stored row back after the refusal. A
    /// training's lessons, exams, cost items and invoices are rows of their own with versions of
    /// their own: they follow their tables apart (TAusbildung::RefreshDetails), and a check that
    /// decides on them reads the database in its save's transaction.
    QStringList Refresh();

protected:
    /// A new, empty list that reads the rows this one reads.
    virtual std::unique_ptr<TCustomDBObjectList> NewReadList() const;
    /// After Refresh changed the items.
    virtual void ItemsRefreshed() { }

private:
    /// Takes the row into item unless item has unsaved changes or already holds that version.
    static void takeRow(TPerObjAbs &item, const TPerObjAbs &row);
    int FReadVersion = -1; // the counter when the last Read began
    TPerObjList *FGone = nullptr; // items a Refresh took out, alive until Clear
};

// --- visitor registration ----------------------------------------------------------

void RegisterVisitor(const QString &groupName, const TVisitorClass *visitorClass);
void RegisterReadVisitor(const QMetaObject *objectClass, const TVisitorClass *visitorClass);
void RegisterSaveVisitor(const QMetaObject *objectClass, const TVisitorClass *visitorClass);
void RegisterFullReplicationVisitor(const QMetaObject *objectClass, const TVisitorClass *visitorClass);

template <class V> void RegisterVisitor(const QString &groupName)
{
    RegisterVisitor(groupName, VisitorClassOf<V>());
}
template <class O, class V> void RegisterReadVisitor()
{
    RegisterReadVisitor(&O::staticMetaObject, VisitorClassOf<V>());
}
template <class O, class V> void RegisterSaveVisitor()
{
    RegisterSaveVisitor(&O::staticMetaObject, VisitorClassOf<V>());
}
template <class O, class V> void RegisterFullReplicationVisitor()
{
    RegisterFullReplicationVisitor(&O::staticMetaObject, VisitorClassOf<V>());
}

/// Runs a named group over visited; a failed run raises.
void ExecuteVisitorGroup(const QString &groupName, TPerObjAbs *visited);
/// Runs a named group over the objects in one run, one transaction; a failed run raises
/// and nothing of it is stored.
void ExecuteVisitorGroup(const QString &groupName, const QList<TPerObjAbs *> &objects);
/// The group groupName made of the visitors of parts, in their order, so that one run (one
/// transaction) does what the parts do. The parts are registered at start; the combined
/// group is made at its first use.
QString CombinedVisitorGroup(const QString &groupName, const QStringList &parts);

// --- text-streamable objects ---------------------------------------------------------

/// Appends each value in double quotes, separated by commas.
void JoinQuotedValues(const QStringList &values, QString &text);
/// The pieces between commas, empty pieces kept; nothing for an empty text.
void SplitValues(const QString &text, QStringList &fields);
/// The trimmed, unquoted piece at index; text stays unchanged when there is none.
void GetFieldValue(const QStringList &fields, int index, QString &text);
void UnquoteValue(const QString &value, QString &text);

class TCustomStrStreamableObject : public TCustomDBObject
{
    Q_OBJECT
public:
    using TCustomDBObject::TCustomDBObject;
    virtual quint8 GetStreamVersion() const { return 1; }
    virtual void ReadFields(const QString &text, int version) = 0;
    virtual void WriteFields(QString &text) const = 0;
    virtual void SetAsString(const QString &text);
    virtual QString GetAsString();
};

/// The text form with the stream version and a colon in front.
class TCustomStrStreamableObjectEx : public TCustomStrStreamableObject
{
    Q_OBJECT
public:
    using TCustomStrStreamableObject::TCustomStrStreamableObject;
    void SetAsString(const QString &text) override;
    QString GetAsString() override;
};

/// Items joined with "|"; items with an empty text are left out.
class TCustomStrStreamableList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    using TCustomDBObjectList::TCustomDBObjectList;
    virtual TCustomStrStreamableObject *CreateItem() = 0;
    /// Leaves text unchanged for an empty list.
    void GetAsString(QString &text);
    QString AsString()
    {
        QString s;
        GetAsString(s);
        return s;
    }
    /// Nothing for an empty text; else the list is replaced by one item per piece.
    void SetAsString(const QString &text);
};

// --- binary-streamable objects -------------------------------------------------------

class TCustomBinStreamableObject : public TCustomDBObject
{
    Q_OBJECT
public:
    using TCustomDBObject::TCustomDBObject;
    virtual quint8 GetStreamVersion() const { return 1; }
    virtual void ReadFields(TComponentReader &reader, int version) = 0;
    virtual void WriteFields(TComponentWriter &writer) const = 0;
    virtual void ReadData(TComponentReader *reader);
    virtual void WriteData(TComponentWriter *writer);

    void SaveToStream(QByteArray &stream);
    void LoadFromStream(const QByteArray &stream);
    QByteArray GetAsBinString();
    void SetAsBinString(const QByteArray &data);
    QString GetAsEncodedString();
    void SetAsEncodedString(const QString &text);
};

class TCustomBinStreamableList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    using TCustomDBObjectList::TCustomDBObjectList;
    virtual TCustomBinStreamableObject *CreateItem() = 0;
    virtual void ReadData(TComponentReader *reader);
    virtual void WriteData(TComponentWriter *writer);

    void SaveToStream(QByteArray &stream);
    void LoadFromStream(const QByteArray &stream);
    QByteArray GetAsBinString();
    void SetAsBinString(const QByteArray &data);
    QString GetAsEncodedString();
    void SetAsEncodedString(const QString &text);
};
