#pragma once
// "Konflikt Dialog": the local and the imported version of an object side by side, one row
// per published property under its German caption (Feldbezeichnung); the user keeps the
// local one (100) or takes the imported one (101).
#include <QByteArray>
#include <QDialog>
#include <QVariant>

class QLabel;
class QTreeWidget;
class TcxButton;
class TCustomDBObject;

inline constexpr int mrBeibehalten = 100;
inline constexpr int mrUebernehmen = 101;

class TfrmDBImportKonflikt : public QDialog
{
    Q_OBJECT
public:
    TfrmDBImportKonflikt(
        const TCustomDBObject &imported, const TCustomDBObject &local, QWidget *owner = nullptr);

    QLabel *lblHeaderText;
    QTreeWidget *vlvList;
    TcxButton *btnStay;
    TcxButton *btnTake;

    /// True when the user takes the imported version.
    static bool Execute(const TCustomDBObject &imported, const TCustomDBObject &local, QWidget *owner);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

/// A property value as the conflict dialog shows it, in its standard text form: Booleans as
/// "Ja"/"Nein", amounts as "1.234,56 €", a TDateTime (declaredType) as date, time or both,
/// numbers with a decimal comma.
QString ConflictValueText(const QVariant &value, const QByteArray &declaredType = {});
/// Whether a row is marked: its texts differ regardless of case, or its amounts differ.
bool ConflictValuesDiffer(
    const QVariant &local, const QVariant &imported, const QString &localText, const QString &importedText);
