#pragma once
// Keeps a window's placement (position and size of its client area, maximised state) and
// named stored values (list-column widths, last choices) in one section of an ini file, the
// window-state file of the program. A restored window lies inside the available area of
// its screen.
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

class TFormStorage : public QObject
{
    Q_OBJECT
public:
    /// Owned by form.
    explicit TFormStorage(QWidget *form);

    QWidget *Form() const { return FForm; }
    QString IniFileName;
    QString IniSection;
    /// Written as "FormVersion" with the placement.
    int Version = 0;

    /// Active: the placement and the stored values are restored when the form is first
    /// shown and saved when it is hidden. Needs a file and a section.
    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }

    /// Declares a stored value (saved and restored with the placement).
    void AddStoredValue(const QString &name, const QString &value = {});
    bool HasStoredValue(const QString &name) const { return FValues.contains(name); }
    QString StoredValue(const QString &name) const { return FValues.value(name); }
    void SetStoredValue(const QString &name, const QString &value);
    QStringList StoredValueNames() const { return FNames; }

    /// The section holds "FormVersion" (a placement was saved before).
    bool PlacementStored() const;
    /// Placement, then stored values; nothing without file or section.
    void RestoreFormPlacement();
    /// "FormVersion", the placement and the stored values, written to the file at once.
    /// A file that cannot be written is logged; a window's placement is not worth an error.
    void SaveFormPlacement();
    void RestoreStoredValues();
    void SaveStoredValues();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool usable() const { return FForm && !IniFileName.isEmpty() && !IniSection.isEmpty(); }
    void restorePlacement();

    QPointer<QWidget> FForm;
    bool FActive = false;
    bool FRestored = false;
    QStringList FNames;
    QMap<QString, QString> FValues;
};
