#pragma once
// The settings dialog on the settings of a temporary folder, shown without a modal loop,
// and helpers that act on its editors as a user does.
#include "Core/u_Options.h"
#include "Gui/Einstellungen/fm_CustomOptionFrame.h"
#include "Gui/Einstellungen/frm_Einstellungen.h"
#include "Platform/Rtl/IniFile.h"
#include "UserActions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <memory>

class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        freeOptions();
        setOptionsFileName(IniPath());
    }
    void TearDown() override
    {
        FDialog.reset();
        freeOptions();
        setOptionsFileName({});
    }
    QString IniPath() const { return FDir.filePath(QStringLiteral("Lenzora.ini")); }
    /// The sections of the settings file; empty when there is none.
    QStringList FileSections() const
    {
        if (!QFile::exists(IniPath()))
            return {};
        return TIniFile(IniPath()).ReadSections();
    }
    QString FileValue(const QString &section, const QString &key) const
    {
        return TIniFile(IniPath()).ReadString(section, key, QStringLiteral("<fehlt>"));
    }

    /// The dialog as the class-level execute makes it, shown without a modal loop, on the
    /// page "Optionen".
    TfrmEinstellungen &Open(bool readOnly = false)
    {
        FDialog.reset(TfrmCustomDialog::Create<TfrmEinstellungen>());
        FDialog->SetDataObject(nullptr);
        FDialog->SetReadOnly(readOnly);
        FDialog->show();
        QCoreApplication::processEvents();
        return *FDialog;
    }
    /// The n-th tree node (in tree order) whose page has that caption.
    QTreeWidgetItem *Node(const QString &caption, int occurrence = 0) const
    {
        for (QTreeWidgetItemIterator it(FDialog->vstNavBar); *it; ++it)
            if ((*it)->text(0) == caption && occurrence-- == 0)
                return *it;
        return nullptr;
    }
    /// Moves the tree to the page (the question of a changed page comes first) and shows it.
    template <class F> F *Show(const QString &caption, int occurrence = 0)
    {
        QTreeWidgetItem *node = Node(caption, occurrence);
        EXPECT_NE(node, nullptr) << caption.toStdString();
        if (!node)
            return nullptr;
        FDialog->vstNavBar->setCurrentItem(node);
        FDialog->ShowFocusedModule();
        QCoreApplication::processEvents();
        return qobject_cast<F *>(FDialog->ModuleManager->ActiveModule()->Frame.data());
    }
    /// Button state after the coalesced action update.
    bool TakeEnabled()
    {
        QCoreApplication::processEvents();
        FDialog->ActionList->UpdateActions();
        return FDialog->btnTake->isEnabled();
    }

    QTemporaryDir FDir;
    std::unique_ptr<TfrmEinstellungen> FDialog;
};
