#pragma once
// Notes: a subject and a free text. Lists carry only the subject and dates; the text is
// read when a note is opened.
#include "Models/u_CustomObjects.h"
#include "Models/u_DirtyField.h"

class TNotiz : public TCustomDBObject
{
    Q_OBJECT
    // Declaration order is the order of exchange records.
    Q_PROPERTY(QString SelfOID READ SelfOID)
    Q_PROPERTY(QString Betreff READ Betreff WRITE SetBetreff)
    Q_PROPERTY(QString Notiztext READ Notiztext WRITE SetNotiztext)
    Q_PROPERTY(TDateTime ErstelltAm READ ErstelltAm WRITE SetErstelltAm)
    Q_PROPERTY(TDateTime GeaendertAm READ GeaendertAm WRITE SetGeaendertAm)
public:
    /// Created and changed now.
    Q_INVOKABLE explicit TNotiz(QObject *owner = nullptr);

    QString SelfOID() const { return OIDAsString(); }
    const QString &Betreff() const { return FBetreff; }
    void SetBetreff(const QString &value) { SetDirtyField(*this, FBetreff, value); }
    const QString &Notiztext() const { return FNotiztext; }
    void SetNotiztext(const QString &value);
    TDateTime ErstelltAm() const { return FErstelltAm; }
    void SetErstelltAm(TDateTime value) { SetDirtyField(*this, FErstelltAm, value); }
    TDateTime GeaendertAm() const { return FGeaendertAm; }
    void SetGeaendertAm(TDateTime value) { SetDirtyField(*this, FGeaendertAm, value); }

    QString Caption() const override { return FBetreff; }
    /// Copies the published properties; the text only as far as source holds it.
    void Assign(const TPerObjAbs &source) override;

    /// False for a note of the list that was never opened: its text is not in memory,
    /// and a save must leave the stored text alone.
    bool IsNotiztextLoaded() const { return FNotiztextLoaded; }
    /// The text as read from the table.
    void LoadNotiztext(const QString &text);
    /// Marks the text as not read (list reads).
    void SetNotiztextUnloaded() { FNotiztextLoaded = false; }

private:
    QString FBetreff;
    QString FNotiztext;
    TDateTime FErstelltAm;
    TDateTime FGeaendertAm;
    bool FNotiztextLoaded = true;
};

class TNotizList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TNotizList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }
    TNotiz *GetItems(int index) const { return ItemAs<TNotiz>(index); }
    void Add(TNotiz *item) { TCustomDBObjectList::Add(item); }
    const QMetaObject *GetItemClass() const override { return &TNotiz::staticMetaObject; }
    /// Followed, so that a refresh brings the notes of other workstations and lets those
    /// deleted there leave.
    QString GetVersionName() const override { return QStringLiteral("NOTIZ"); }
};
