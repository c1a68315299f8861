/*
 * Declares a dialog with one memo, which SetDataObject binds to the remark of the edited object's
 * copy.
 */
#pragma once
// The remark of a planned entry.
#include "Gui/Customs/frm_CustomSimpleDialog.h"

class TcxTIMemo;

class TfrmAttachementEditor : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmAttachementEditor(QWidget *owner = nullptr);
    void SetDataObject(QObject *value) override;

    TcxTIMemo *memBemerkung;

protected:
    void FormCreate() override;
};
