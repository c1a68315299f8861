#pragma once

/// Registers the visitors of cost items and the class; called once at start.
void RegisterKostenpostenVisitors();
