#pragma once

/// Registers every visitor group and persistent class of the program. Idempotent: the
/// program and each test process call it once at start.
void RegisterAllVisitors();
