#include "Models/u_LeitfadenBOM.h"

#include "Platform/Rtl/Ansi.h"

using namespace Qt::StringLiterals;

QByteArray TLeitfaden::LayoutSourceBytes() const
{
    return ToAnsi(FLayoutSource);
}

void TLeitfaden::SetLayoutSourceBytes(const QByteArray &bytes)
{
    SetLayoutSource(FromAnsi(bytes));
}

QString TLeitfaden::GetLayoutSourceEncoded() const
{
    return FLayoutSource.isEmpty() ? QString() : EncodeBase64Lines(LayoutSourceBytes());
}

void TLeitfaden::SetLayoutSourceEncoded(const QString &text)
{
    SetLayoutSourceBytes(DecodeBase64Lenient(text));
}

void TLeitfaden::ReadLayoutSource()
{
    ExecuteVisitorGroup(u"ReadLeitfadenLayoutSource"_s, this);
}

void TLeitfaden::UpdateLayoutSource()
{
    ExecuteVisitorGroup(u"UpdateLeitfadenLayoutSource"_s, this);
}
