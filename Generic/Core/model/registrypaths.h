// RegistryPaths: the registry's paths as named constants, one per row of registrypaths.def, in UTF-16 for the
// registry's strings and (RegistryPaths::Narrow) as 8-bit text for the tables that hold narrow paths.
// Each library keeps its own copy of the texts it uses (hidden visibility), so that its tables point into the
// library itself: an exported inline array is one object for the whole process, which the dynamic linker
// looks up by name for every library that refers to it when the library is loaded. Nothing compares the
// constants' addresses; their texts are what counts.
#pragma once

#include <cstddef>

namespace Quillomere
{

class CvxConstantString;

namespace RegistryPaths
{

#define VX_REGISTRY_PATH(owner, name, path)                                                                  \
    [[gnu::visibility("hidden")]] inline constexpr char16_t name[] = u"" path;
#define VX_REGISTRY_PREFIX VX_REGISTRY_PATH
#include "Core/model/registrypaths.def"
#undef VX_REGISTRY_PREFIX
#undef VX_REGISTRY_PATH

namespace Narrow
{
#define VX_REGISTRY_PATH(owner, name, path) [[gnu::visibility("hidden")]] inline constexpr char name[] = path;
#define VX_REGISTRY_PREFIX VX_REGISTRY_PATH
#include "Core/model/registrypaths.def"
#undef VX_REGISTRY_PREFIX
#undef VX_REGISTRY_PATH
} // namespace Narrow

// One row of the table: the module that registers the path (its module name, "core" or "host"), the path,
// and whether it is the start of paths rather than one entry.
struct SvxRow
{
    const char* pszOwner;
    const char16_t* pszPath;
    bool fPrefix;
};

#define VX_REGISTRY_PATH(owner, name, path) {#owner, name, false},
#define VX_REGISTRY_PREFIX(owner, name, path) {#owner, name, true},
[[gnu::visibility("hidden")]] inline constexpr SvxRow kRows[] = {
#include "Core/model/registrypaths.def"
};
#undef VX_REGISTRY_PREFIX
#undef VX_REGISTRY_PATH

// kPublicSymbols as the core's one string object, whose hash is worked out once: the look-ups of the symbols'
// root by name (the registry's own, the symbols' statics, the modules' caches of what hangs below it) hand
// it to the index, which then hashes nothing for it.
const CvxConstantString& PublicSymbolsName() noexcept;

} // namespace RegistryPaths

} // namespace Quillomere
