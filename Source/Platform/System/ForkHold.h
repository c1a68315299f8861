#pragma once
// A child process holds a copy of every file its parent had open from its fork until it
// executes its program or ends, and with the copy the parent's locks on the file (flock).
// The embedded database engine closes a database file during the attach and opens it again
// (to write synchronously); a child forked meanwhile by another thread (D-Bus starting its
// daemon beside the program's start, for example) still holds the engine's first lock, and
// the engine then refuses its own database as opened by another engine.

/// While an object lives, fork() in another thread of the process waits until it is gone
/// (a fork already under way is finished first). Objects of several threads may live at once.
class TForkHold
{
public:
    TForkHold();
    ~TForkHold();
    TForkHold(const TForkHold &) = delete;
    TForkHold &operator=(const TForkHold &) = delete;
};
