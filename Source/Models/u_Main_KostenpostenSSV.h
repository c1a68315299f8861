#pragma once

#include <QString>

/// Registers the visitors of cost items and the class; called once at start.
void RegisterKostenpostenVisitors();
/// Adds the create visitor of cost items to a group that saves them with other rows.
void RegisterKostenpostenCreateVisitor(const QString &groupName);
/// Creating, updating and deleting cost items, within a group that saves them with others.
void RegisterKostenpostenSaveVisitors(const QString &groupName);
