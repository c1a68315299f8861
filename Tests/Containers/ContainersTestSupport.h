#pragma once
// Helpers of the container tests: readable output for Qt texts, and the message of
// what an action raised.
#include "Platform/Rtl/Exception.h"
#include "TextPrinter.h"

#include <QString>
#include <functional>
#include <ostream>

/// The message of the Exception the action raised, "<none>" when it raised nothing.
inline QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<none>");
}
