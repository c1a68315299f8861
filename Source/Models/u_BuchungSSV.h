#pragma once

/// Registers the booking visitors (also the counter-account read "READ_GEGENKONTO"), the
/// class TBuchung and the cached booking list.
void RegisterBuchungVisitors();
