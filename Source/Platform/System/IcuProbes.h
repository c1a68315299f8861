#pragma once
// Firebird 3's engine finds the ICU library at its first database attach by trying names one
// version after the other: libicuuc.so.5, libicuuc.so.4, libicuuc.so.4_19, libicuuc.so.419, ...
// until the installed version (72 is reached as "7" and "2"). Each of these some 470 loader
// calls searches four folders and maps and unmaps the loader's cache; together they take most
// of the time of an attach.

/// From now on the loader answers an ICU probe of that kind (libicuuc.so.<version>,
/// libicui18n.so.<version>, a name without folder) at once with "not found" when no folder of
/// its search path, no entry of its cache and no library already loaded has that name. Every
/// other name, and every ICU name that can be found, is loaded as before, so the engine settles
/// on the same library as without, only sooner. Once per process, before the first attach.
void AnswerMissingIcuProbesAtOnce();

/// Whether name is an ICU probe that is answered at once (after AnswerMissingIcuProbesAtOnce).
bool IcuProbeAnsweredAtOnce(const char *name);
