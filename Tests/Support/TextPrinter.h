#pragma once
// Failure messages show Qt texts as text (GoogleTest finds PrintTo by argument-dependent lookup).
#include <QString>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
