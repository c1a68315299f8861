#pragma once

/// Registers the examiner visitors, the class TFahrpruefer and the cached examiner list.
void RegisterFahrprueferVisitors();
