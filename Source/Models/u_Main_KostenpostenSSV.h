#pragma once

#include <QString>

/// Registers the visitors of cost items and the class; called once at start.
void RegisterKostenpostenVisitors();
/// Adds the create visitor of cost items to a group that saves them with other rows.
void RegisterKostenpostenCreateVisitor(const QString &groupName);
