// What a test sees of the module in the registry: the entries it owns, and the three symbols and the host's
// point that its browser keeps from the module object's construction to its destruction.
#pragma once

#include "Core/model/core.h"
#include "Core/model/module.h"
#include "Core/model/registry.h"

#include <set>
#include <string>

namespace Quillomere::Test
{

// The full names of the registry entries the module owns (the module's own entry aside).
inline std::set<std::string> OwnedBy(const CvxModule* pModule)
{
    std::set<std::string> names;
    CvxRegistry& registry = CvxCore::Registry();
    CvxRegistryReadLock lock(&registry);
    IvxRegistryDepthFirst walk(registry.Root());
    for (CvxRegistryEntry* pEntry = walk.This(); pEntry != nullptr; pEntry = walk.Next())
        if (pEntry->pmodOwner() == pModule && pEntry != pModule)
            names.insert(pEntry->strFullName().UTF8());
    return names;
}

inline const std::set<std::string> kBrowserEntries = {"POI/VRML/Browser", "PublicSymbols/eventsProcessed/()v",
                                                      "PublicSymbols/initialize/()v",
                                                      "PublicSymbols/shutdown/()v"};

} // namespace Quillomere::Test
