#pragma once
// Editing a record of a list that is not one of the database module's cached lists (a
// training's cost item, a journal booking): the dialog works on a copy, and only a stored input
// reaches the record, so that a refused save leaves nothing in the list that a later save of
// the list would store again.
#include <functional>

class TPerObjAbs;

enum class TEditStoredCopy { Stored, Cancelled, Refused };

/// Opens edit on a copy of obj until the copy is stored (obj then takes it and is clean) or
/// the user cancels. A save refused because another workstation changed the record offers to
/// read it again ("Nein" the default): yes calls reload, which reads the record again and gives
/// it as stored (nullptr when its row is gone, said so), and the dialog opens on it; no opens the
/// dialog on the input. Any other refusal is shown and the dialog opens on the input. Refused:
/// a save was refused and the user then cancelled; obj is as stored or as read, never changed
/// by the input, and the caller shows what is stored.
TEditStoredCopy EditStoredCopy(TPerObjAbs *obj, const std::function<bool(TPerObjAbs *copy)> &edit,
    const std::function<TPerObjAbs *()> &reload);
