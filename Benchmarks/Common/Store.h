#pragma once
// Master data of a benchmark's school, made through the program's own save.
#include <QString>
#include <functional>

namespace Bench {

/// A new object of T, filled by fill and saved; its OID.
template <class T> QString Store(const std::function<void(T &)> &fill)
{
    T obj;
    fill(obj);
    obj.Save();
    return obj.OIDAsString();
}

} // namespace Bench
