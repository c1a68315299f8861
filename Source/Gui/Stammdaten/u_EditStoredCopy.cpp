/*
 * Runs a dialog in a loop on a working copy and saves that copy, so the record itself changes just
 * after a successful save. Each refusal leads back to the dialog, either with the same copy or
 * with a fresh one made from the reloaded record; the loop ends when the user cancels, the save
 * succeeds or the row is gone.
 */
#include "Gui/Stammdaten/u_EditStoredCopy.h"

#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <memory>

TEditStoredCopy EditStoredCopy(TPerObjAbs *obj, const std::function<bool(TPerObjAbs *copy)> &edit,
    const std::function<TPerObjAbs *()> &reload)
{
    std::unique_ptr<TPerObjAbs> work = WorkingCopy(*obj);
    // Stays set after a reload too, so that a later cancel still makes the caller refresh its
    // view.
    bool refused = false;
    while (edit(work.get())) {
        try {
            work->Save();
        } catch (const ERecordChanged &e) {
            refused = true;
            if (ShowMessageBox(e.Message() + QString::fromUtf16(ReloadQuestion), mtConfirmation,
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
                != IDYES)
                continue; // the input stays in the dialog
            // The reloaded record may be another object, so obj is pointed at it and a later
            // successful save goes into that one.
            obj = reload();
            if (!obj) {
                ShowMessageDlg(QString::fromUtf16(RecordGoneMessage), mtError, mbOK);
                return TEditStoredCopy::Refused;
            }
            work = WorkingCopy(*obj); // the dialog opens again with what is stored
            continue;
        } catch (const Exception &e) {
            refused = true;
            ShowMessageDlg(e.Message(), mtError, mbOK);
            continue;
        }
        TakeStoredInput(*obj, *work, posClean);
        return TEditStoredCopy::Stored;
    }
    return refused ? TEditStoredCopy::Refused : TEditStoredCopy::Cancelled;
}
