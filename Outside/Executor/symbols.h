// The registry's public symbols by ID, gathered once for a piece of work that looks up many of them (the
// registry finds a symbol by its ID only by walking all of them).
#pragma once

#include "Core/base/ustring.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Quillomere
{

// Whether a value of the type is an object handle: strings, the struct value types, objects, lists and
// arrays, components.
bool HoldsHandle(const CvxConstantString& strType);

// Where a function's signature holds handles: the offsets of its handle arguments in the argument block
// (each value at its own alignment: a char at 2, a double at 8, every other at 4), and whether its result is
// one. An invalid signature holds none; arguments after one of unknown size are left out.
struct SvxHandleSlots
{
    std::vector<uint32_t> auArguments;
    bool fResult = false;

    static SvxHandleSlots Of(const CvxConstantString& strSignature);
};

class CvxSymbolIndex
{
public:
    struct SvxSymbol
    {
        CvxString strName;
        // The symbol entry's own name: a function's signature ("(i,i)i") or a variable's type.
        CvxString strType;

        bool IsFunction() const noexcept { return strType.Length() > 0 && strType[0] == u'('; }
    };

    // The symbol with that ID below "PublicSymbols", or null. The first call walks the symbols.
    const SvxSymbol* Find(int32_t idSymbol);

private:
    void Gather();

    bool m_fGathered = false;
    std::unordered_map<int32_t, SvxSymbol> m_symbols;
};

} // namespace Quillomere
