/*
 * Fills an exception, keeping UTF-8 bytes for what() to return.
 */
#include "Platform/Rtl/Exception.h"

Exception::Exception(QString message, QString context)
    : FMessage(std::move(message))
    , FContext(std::move(context))
    , FUtf8(FMessage.toUtf8())
{
}
