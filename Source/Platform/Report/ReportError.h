#pragma once
// Errors of the report layer: a faulty template, an expression that cannot be
// evaluated, a device that cannot be written. The message is German and says
// what failed; the context names the template element or expression.
#include "Platform/Rtl/Exception.h"

class EReportError : public Exception
{
public:
    using Exception::Exception;
};
