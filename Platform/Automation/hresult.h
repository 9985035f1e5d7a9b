// The status codes of automation calls: success, and the failures a call, a conversion or a dispatch reports,
// with the automation values so that a script engine or a host reads them as it would anywhere else.
#pragma once

#include <cstdint>

namespace Quillomere
{

enum EvxDispResult : uint32_t
{
    evxDispOk = 0,
    evxFalse = 1,
    evxNotImpl = 0x80004001,
    evxNoInterface = 0x80004002,
    evxPointer = 0x80004003,
    evxFail = 0x80004005,
    evxUnexpected = 0x8000FFFF,
    evxOutOfMemory = 0x8007000E,
    evxInvalidArg = 0x80070057,
    evxDispUnknownInterface = 0x80020001,
    evxDispMemberNotFound = 0x80020003,
    evxDispParamNotFound = 0x80020004,
    evxDispTypeMismatch = 0x80020005,
    evxDispUnknownName = 0x80020006,
    evxDispNoNamedArgs = 0x80020007,
    evxDispBadVarType = 0x80020008,
    evxDispException = 0x80020009,
    evxDispOverflow = 0x8002000A,
    evxDispBadIndex = 0x8002000B,
    evxDispBadParamCount = 0x8002000E,
};

constexpr bool Succeeded(EvxDispResult e) noexcept
{
    return (uint32_t(e) & 0x80000000u) == 0;
}

} // namespace Quillomere
