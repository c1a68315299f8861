#pragma once
// The model behind the day and week plans: the planning items a plan shows, the conflict
// rules that refuse double bookings, and sunrise and sunset at the school's location. It
// shows no message and writes nothing; the plans ask it before they accept a change.
#include "Models/u_PlanungBOM.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/DateTime.h"

#include <QTimeZone>
#include <functional>

/// The refusal of an entry that double-books, in a plan and when its save finds the double
/// booking in the database.
inline constexpr auto MsgDoppelbelegung = u"Für diesen Termin gibt es schon einen Eintrag "
                                          u"(Doppelbelegung).\r\nDie Eingaben können nicht übernommen "
                                          u"werden...";

/// A proposed span: start (time of day) and length in minutes.
struct TPlanBaseInfo
{
    QString FahrlehrerOID;
    TDateTime Datum = 0;
    TDateTime Start = 0;
    int Dauer = 0;
};

/// A proposed placement of a practical lesson; Item is the lesson being moved or resized,
/// nullptr for a new one.
struct TPlanFahrstundeInfo
{
    TPlanungFahrstundeItem *Item = nullptr;
    QString FahrlehrerOID;
    QString AusbildungOID;
    QString FahrzeugOID;
    QString Fahrtart;
    TDateTime Datum = 0;
    TDateTime Start = 0;
    int Dauer = 0;
};

/// A proposed placement of a theory lesson; Item as in TPlanFahrstundeInfo.
struct TPlanUnterrichtInfo
{
    TPlanungUnterrichtItem *Item = nullptr;
    QString FahrlehrerOID;
    QString TheoriethemaOID;
    TDateTime Datum = 0;
    TDateTime Start = 0;
    int Dauer = 0;
};

class TCustomPlannerManager : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrschuleOID READ FahrschuleOID WRITE SetFahrschuleOID)
public:
    Q_INVOKABLE explicit TCustomPlannerManager(QObject *owner = nullptr);
    ~TCustomPlannerManager() override;

    /// The items the plan shows and checks against; owned.
    TPlanungItemList *PlanungItems() const { return FPlanungItems; }
    /// The branch the plan shows.
    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &value) { FFahrschuleOID = value; }

    /// The spans overlap by more than 5 seconds; only the times of day are compared.
    bool IsOverlapping(const TCustomPlanungItem *item, const TPlanBaseInfo &info) const;
    /// A new practical lesson would double-book its instructor, training or vehicle.
    bool HasFahrstundeConflict(const TPlanFahrstundeInfo &info) const;
    /// A new theory lesson would double-book its instructor or topic.
    bool HasUnterrichtConflict(const TPlanUnterrichtInfo &info) const;
    /// The lesson's placement as it stands; Item stays nullptr.
    static TPlanFahrstundeInfo InfoOf(const TPlanungFahrstundeItem &item);
    /// The entry, as it stands, would double-book the list's entries: HasFahrstundeConflict or
    /// HasUnterrichtConflict on its values. The list must not hold the entry itself.
    bool HasConflict(const TCustomPlanungItem &entry) const;
    /// The lesson may take the record's day, start and length: no other practical lesson of
    /// its training or vehicle overlaps (its own position is checked by the grid).
    bool CanMoveFahrstunde(const TPlanFahrstundeInfo &info) const;
    /// The same for a theory lesson and other lessons on its topic.
    bool CanMoveUnterricht(const TPlanUnterrichtInfo &info) const;
    /// The lesson may take the record's length: the length rule of the settings (not for
    /// exam drives or with Ctrl held), then, when it grows, CanMoveFahrstunde.
    bool CanResizeFahrstunde(const TPlanFahrstundeInfo &info) const;
    bool CanResizeUnterricht(const TPlanUnterrichtInfo &info) const;

    /// Local time of day of sunrise and sunset at the school's location (settings), in the
    /// machine's time zone with the offset that holds on that date; 0 when the sun does not
    /// rise or set that day.
    static TDateTime GetSunRise(TDateTime date);
    static TDateTime GetSunSet(TDateTime date);
    /// The same for a given place (decimal degrees, north and east positive) and zone.
    static TDateTime GetSunRiseAt(TDateTime date, double latitude, double longitude, const QTimeZone &zone);
    static TDateTime GetSunSetAt(TDateTime date, double latitude, double longitude, const QTimeZone &zone);

    /// Whether the Ctrl key is held down; replaceable for tests.
    static std::function<bool()> ControlKeyPressed;

private:
    /// Whether a candidate entry on the day overlaps the span; entries are walked in list order.
    bool AnyOverlap(TDateTime datum, TDateTime start, int dauer,
        const std::function<bool(const TCustomPlanungItem *)> &isCandidate) const;

    TPlanungItemList *FPlanungItems;
    QString FFahrschuleOID;
};
