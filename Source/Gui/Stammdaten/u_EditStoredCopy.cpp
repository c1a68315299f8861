#include "Gui/Stammdaten/u_EditStoredCopy.h"

#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/PublishedProperties.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <memory>

namespace {

std::unique_ptr<TPerObjAbs> storedCopyOf(const TPerObjAbs &obj)
{
    std::unique_ptr<TPerObjAbs> copy(ClonePerObj(obj));
    copy->setParent(obj.parent()); // the dialog finds the record's owner as for the record
    copy->SetObjectState(obj.ObjectState());
    return copy;
}

} // namespace

TEditStoredCopy EditStoredCopy(TPerObjAbs *obj, const std::function<bool(TPerObjAbs *copy)> &edit,
    const std::function<TPerObjAbs *()> &reload)
{
    std::unique_ptr<TPerObjAbs> work = storedCopyOf(*obj);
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
            obj = reload();
            if (!obj) {
                ShowMessageDlg(QString::fromUtf16(RecordGoneMessage), mtError, mbOK);
                return TEditStoredCopy::Refused;
            }
            work = storedCopyOf(*obj); // the dialog opens again with what is stored
            continue;
        } catch (const Exception &e) {
            refused = true;
            ShowMessageDlg(e.Message(), mtError, mbOK);
            continue;
        }
        if (auto *row = qobject_cast<TCustomDBObject *>(obj))
            row->AssignRow(*work);
        else
            obj->Assign(*work);
        obj->SetObjectState(posClean);
        return TEditStoredCopy::Stored;
    }
    return refused ? TEditStoredCopy::Refused : TEditStoredCopy::Cancelled;
}
