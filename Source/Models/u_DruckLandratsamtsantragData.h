#pragma once
// The choices of the authority-application print and the rules that preset them and turn
// them into the form's report data.
#include "Platform/Persistence/PerObj.h"

#include <QStringList>

class TAusbildung;
class TFahrschueler;
class TKlasseVorhandenList;
class TRDOLandratsamtsantrag;

class TDruckLandratsamtsantragData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungCaption MEMBER AusbildungCaption)
    Q_PROPERTY(int Klassen MEMBER Klassen)
    Q_PROPERTY(int VKlassen MEMBER VKlassen)
    Q_PROPERTY(QString Antragsart MEMBER Antragsart)
    Q_PROPERTY(QString DoppelklasseArt MEMBER DoppelklasseArt)
    Q_PROPERTY(QString DoppelklasseKlasse1 MEMBER DoppelklasseKlasse1)
    Q_PROPERTY(QString DoppelklasseKlasse2 MEMBER DoppelklasseKlasse2)
    Q_PROPERTY(bool Sehhilfe MEMBER Sehhilfe)
    Q_PROPERTY(bool KKGMaengel MEMBER KKGMaengel)
    Q_PROPERTY(QString KGMaengelText MEMBER KGMaengelText)
    Q_PROPERTY(bool PruefungAutomatik MEMBER PruefungAutomatik)
    Q_PROPERTY(QString Pruefungsort MEMBER Pruefungsort)
    Q_PROPERTY(QString PruefungsortText MEMBER PruefungsortText)
    Q_PROPERTY(bool IsLichtbild MEMBER IsLichtbild)
    Q_PROPERTY(bool IsUnterschrift MEMBER IsUnterschrift)
    Q_PROPERTY(bool IsSehtestbescheinigung MEMBER IsSehtestbescheinigung)
    Q_PROPERTY(bool IsSehtestzeugnis1 MEMBER IsSehtestzeugnis1)
    Q_PROPERTY(bool IsSehtestzeugnis2 MEMBER IsSehtestzeugnis2)
    Q_PROPERTY(bool IsEignungszeugnis MEMBER IsEignungszeugnis)
    Q_PROPERTY(bool IsBetriebMedGutachten MEMBER IsBetriebMedGutachten)
    Q_PROPERTY(bool IsSofortmassnahmen MEMBER IsSofortmassnahmen)
    Q_PROPERTY(bool IsErsteHilfe MEMBER IsErsteHilfe)
    Q_PROPERTY(bool IsDienstfahrerlaubnis MEMBER IsDienstfahrerlaubnis)
    Q_PROPERTY(bool IsPass MEMBER IsPass)
    Q_PROPERTY(bool IsAusland_Gueltigkeit MEMBER IsAusland_Gueltigkeit)
    Q_PROPERTY(bool IsAusland_Wohnsitznachweis MEMBER IsAusland_Wohnsitznachweis)
    Q_PROPERTY(bool IsAuslandFuehrerschein_Uebersetzung MEMBER IsAuslandFuehrerschein_Uebersetzung)
    Q_PROPERTY(bool IsAuslandFuehrerschein_Original MEMBER IsAuslandFuehrerschein_Original)
public:
    Q_INVOKABLE explicit TDruckLandratsamtsantragData(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }

    QString AusbildungCaption;
    int Klassen = 0;
    int VKlassen = 0;
    QString Antragsart;
    QString DoppelklasseArt;
    QString DoppelklasseKlasse1;
    QString DoppelklasseKlasse2;
    bool Sehhilfe = false;
    bool KKGMaengel = false;
    QString KGMaengelText;
    bool PruefungAutomatik = false;
    QString Pruefungsort;
    QString PruefungsortText;
    bool IsLichtbild = false;
    bool IsUnterschrift = false;
    bool IsSehtestbescheinigung = false;
    bool IsSehtestzeugnis1 = false;
    bool IsSehtestzeugnis2 = false;
    bool IsEignungszeugnis = false;
    bool IsBetriebMedGutachten = false;
    bool IsSofortmassnahmen = false;
    bool IsErsteHilfe = false;
    bool IsDienstfahrerlaubnis = false;
    bool IsPass = false;
    bool IsAusland_Gueltigkeit = false;
    bool IsAusland_Wohnsitznachweis = false;
    bool IsAuslandFuehrerschein_Uebersetzung = false;
    bool IsAuslandFuehrerschein_Original = false;

    // The training of the application and its learner, in the cached lists.
    TAusbildung *Ausbildung = nullptr;
    TFahrschueler *Fahrschueler = nullptr;
};

namespace LandratsamtsantragDruck {

/// AM, A1, A2, A, B, BE, L, T, S.
inline constexpr int KlassenGruppe1 = 0x3807E;
/// C1, C1E, C, CE, D1, D1E, D, DE.
inline constexpr int KlassenGruppe2 = 0x7F80;
/// D1, D1E, D, DE.
inline constexpr int KlassenBus = 0x7800;

/// The kinds of application; the position is the number in the dialog's list.
const QStringList &Antragsarten();
enum { AntragErstmalig, AntragErweiterung, AntragWiedererteilung, AntragDienst, AntragAusland };
/// The kinds of issue for two classes.
const QStringList &DoppelklasseArten();
enum { DoppelAlle, DoppelGesondert, DoppelBefristet };

/// The presets of the choices for the classes applied for, the training and its learner;
/// heldClasses: the learner holds at least one class.
void SetPresets(TDruckLandratsamtsantragData &data, int klassen, bool sehtest, bool lichtbild, bool sehhilfe,
    bool heldClasses);

/// Which editors a kind of application (its number, -1 without one) enables and sets.
struct TAntragsartRegel
{
    bool VKlassenEnabled = false;
    bool AuslandEnabled = false;
    bool Dienstfahrerlaubnis = false;
    bool Ausland = false;
};
TAntragsartRegel AntragsartRegel(int antragsart);

/// Which double-class editors are enabled for the applied classes and the kind of issue
/// (its number, -1 without one).
struct TDoppelklasseRegel
{
    bool ArtEnabled = false;
    bool Klasse1Enabled = false;
    bool Klasse2Enabled = false;
};
TDoppelklasseRegel DoppelklasseRegel(int klassen, int art);

/// At most two held classes are printed: checking one more is allowed while fewer than
/// two of checked are set.
bool KannVKlasseAnhaken(int checked);

/// The ordinals of held, in ascending order, that have an entry in list; at most two.
QList<int> VKlassenZumDruck(int held, const TKlasseVorhandenList &list);

/// The report data of the form: the learner's address block, the choices and up to two
/// held classes from the learner's list.
void FillReportData(
    TRDOLandratsamtsantrag &rdo, const TDruckLandratsamtsantragData &data, TFahrschueler &schueler);

} // namespace LandratsamtsantragDruck
