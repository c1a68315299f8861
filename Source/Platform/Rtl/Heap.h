#pragma once
// The process's heap settings.

/// Keeps freed heap memory in the process for the next allocations, up to a limit, instead of
/// returning it to the system at once. Lists of thousands of objects are read, freed and read
/// again; without it every read faults its memory in anew. Call first thing in main.
void KeepFreedHeap();
