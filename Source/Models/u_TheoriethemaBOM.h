#pragma once
// Theory topics: the school's own topics (table THEORIETHEMA) and the topics of the
// built-in framework curriculum, which the list read adds as the curriculum options say.
// The options live in the row DEF000001A000000 of the table, or locally in the settings.
#include "Core/RahmenplanOptionen.h"
#include "Models/u_BOMSupport.h"
#include "Models/u_CustomObjects.h"

#include <QList>

class TTheoriethema : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(QString Thema READ Thema WRITE SetThema)
    Q_PROPERTY(QString Praefix READ Praefix WRITE SetPraefix)
    Q_PROPERTY(int Klassen READ Klassen WRITE SetKlassen)
    Q_PROPERTY(int IdxNummer READ IdxNummer WRITE SetIdxNummer)
    Q_PROPERTY(QString Bemerkung READ Bemerkung WRITE SetBemerkung)
    Q_PROPERTY(QString KlassenAsString READ KlassenAsString)
public:
    /// Where a topic comes from: the table, or the built-in curriculum.
    static constexpr quint8 HerkunftTabelle = 0;
    static constexpr quint8 HerkunftRahmenplan = 1;
    /// The OID of the row that holds the curriculum options.
    static constexpr auto OptionenOID = u"DEF000001A000000";

    Q_INVOKABLE explicit TTheoriethema(QObject *owner = nullptr)
        : TCustomDBObject(owner)
    {
    }
    TTheoriethema(quint8 herkunft, QObject *owner)
        : TCustomDBObject(owner)
        , FHerkunft(herkunft)
    {
    }

    /// "Präfix: Thema" when the topic has a prefix and the settings show prefixes, else the title.
    QString Caption() const override;
    /// "Grundstoff" for no classes, else the class names in catalogue order.
    QString KlassenAsString() const;

    bool IsGrundstoff() const { return FKlassen == 0; }
    bool IsRahmenplanThema() const { return OIDAsString().startsWith(u"DEF000000A"); }
    bool IsOptionenZeile() const { return OIDAsString() == QStringView(OptionenOID); }
    quint8 Herkunft() const { return FHerkunft; }
    /// False while theory lessons or planned theory lessons name the topic, or when that
    /// cannot be counted; with showMessage says what uses it.
    bool CanDelete(bool showMessage) const;

    const QString &Thema() const { return FThema; }
    void SetThema(const QString &v) { SetDirtyField(*this, FThema, v); }
    const QString &Praefix() const { return FPraefix; }
    void SetPraefix(const QString &v) { SetDirtyField(*this, FPraefix, v); }
    int Klassen() const { return FKlassen; }
    void SetKlassen(int v) { SetDirtyField(*this, FKlassen, v); }
    int IdxNummer() const { return FIdxNummer; }
    void SetIdxNummer(int v) { SetDirtyField(*this, FIdxNummer, v); }
    const QString &Bemerkung() const { return FBemerkung; }
    void SetBemerkung(const QString &v) { SetDirtyField(*this, FBemerkung, v); }

private:
    QString FThema;
    QString FPraefix;
    int FKlassen = 0;
    int FIdxNummer = 1;
    QString FBemerkung;
    quint8 FHerkunft = HerkunftTabelle;
};

class TTheoriethemaList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTheoriethemaList(QObject *owner = nullptr)
        : TCustomDBObjectList(owner)
    {
    }

    TTheoriethema *GetItems(int index) const { return ItemAs<TTheoriethema>(index); }
    const QMetaObject *GetItemClass() const override { return &TTheoriethema::staticMetaObject; }
    QString GetVersionName() const override { return QStringLiteral("THEORIETHEMA"); }

    /// The table's topics first, then the curriculum's; each by caption, ignoring case.
    void SortByHerkunft();
    /// Appends the curriculum topics that the options take (posClean, in curriculum order):
    /// the basic material with Grundstoff, the others when they share a class with Klassen.
    void AddRahmenplanThemen(const TRahmenplanOptionen &options);
};

/// A topic of the built-in framework curriculum as the program's resource holds it.
struct TRahmenplanThema
{
    QString OID;
    QString Thema;
    QString Praefix;
    int Klassen = 0;
    int IdxNummer = 0;
    QString Bemerkung;
};
/// Every topic of the curriculum in curriculum order, whatever the curriculum options take;
/// read once. Lessons keep their topic when the options change, so what counts a lesson by
/// its topic's classes asks this list, not the cached topics.
const QList<TRahmenplanThema> &RahmenplanThemen();
/// The curriculum topic with oid as a topic object, whatever the curriculum options take, so
/// that a lesson keeps showing the topic it was stored with; nullptr for any other oid. The
/// objects live as long as the program.
TTheoriethema *FindRahmenplanThema(const QString &oid);

// Settings of the theory topics (section "Theoriethemen").
bool ShowThemaPrefix();
bool UseLocalRahmenplanOptions();
TRahmenplanOptionen LocalRahmenplanOptions();
