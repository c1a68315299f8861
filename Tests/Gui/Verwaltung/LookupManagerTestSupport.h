#pragma once
// The "Lookupverwaltung" dialog as its tests read it: a page's node in the navigation tree and
// the page shown.
#include "../Stammdaten/StammdatenTestSupport.h"

#include "Gui/Verwaltung/frm_LookupManager.h"

#include <QTreeWidget>

class LookupManagerFixture : public StammdatenFixture
{
protected:
    static QTreeWidgetItem *node(const TfrmLookupManager &d, const QString &caption)
    {
        const QList<QTreeWidgetItem *> found = d.vstNavBar->findItems(caption, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QString activePage(const TfrmLookupManager &d)
    {
        const TModuleInfo *active = d.ModuleManager->ActiveModule();
        return active ? active->Caption : QString();
    }
};
