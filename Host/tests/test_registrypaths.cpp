// The table of registry paths against the registry nivrel prints: each path of a module's rows is there once
// that module is loaded and not before, and each path of the core's, the host's and the scene store's rows is
// there from the start. A row whose path no module registers, or that names the wrong module, fails here.
#include "support/nivrel.h"

#include "Core/model/registrypaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{

using SvxRun = Quillomere::Test::SvxNivrelRun;
namespace RegistryPaths = Quillomere::RegistryPaths;

bool Has(const std::vector<std::string>& a, const std::string& s)
{
    return std::find(a.begin(), a.end(), s) != a.end();
}

// The table's paths are ASCII.
std::string Narrow(const char16_t* psz)
{
    std::string s;
    for (; *psz != 0; ++psz)
        s += static_cast<char>(*psz);
    return s;
}

// A point below "POI/World/" is a world's own: the registry holds it below each world, as
// "World/System/POI/World/OnCreate" for the system world.
bool Registered(const std::vector<std::string>& astrLines, const std::string& strPath)
{
    return Has(astrLines, strPath) || Has(astrLines, "World/System/" + strPath);
}

// The rows that name an entry, by owner; a prefix row names the start of paths, not one.
std::map<std::string, std::vector<std::string>> EntriesByOwner()
{
    std::map<std::string, std::vector<std::string>> owners;
    for (const RegistryPaths::SvxRow& row : RegistryPaths::kRows)
    {
        if (!row.fPrefix)
            owners[row.pszOwner].push_back(Narrow(row.pszPath));
    }
    return owners;
}

TEST(RegistryPaths, EveryRowIsRegisteredByItsOwner)
{
    const SvxRun bare = Quillomere::Test::RunNivrelIn("/", {"registry"});
    ASSERT_EQ(bare.iStatus, 0) << bare.strErr;
    const auto owners = EntriesByOwner();
    // Every module the host loads has rows, as do the core and the host.
    for (const char* pszOwner :
         {"core", "host", "geomdata", "shapegen", "scenestore", "rastercodecs", "executor", "compiler",
          "library", "blitrender", "hwrender", "widgetry", "vrmlnodes", "vrmlreader", "soundfiles"})
        EXPECT_TRUE(owners.count(pszOwner)) << pszOwner;
    for (const auto& [strOwner, astrPaths] : owners)
    {
        // What a component outside this tree registers is not there.
        if (strOwner == "outside")
        {
            for (const std::string& strPath : astrPaths)
                EXPECT_FALSE(Registered(bare.astrOutLines, strPath)) << strPath;
            continue;
        }
        // The host starts the scene store with the core.
        if (strOwner == "core" || strOwner == "host" || strOwner == "scenestore")
        {
            for (const std::string& strPath : astrPaths)
                EXPECT_TRUE(Registered(bare.astrOutLines, strPath)) << strOwner << ": " << strPath;
            continue;
        }
        const SvxRun loaded = Quillomere::Test::RunNivrelIn("/", {"registry", "--module", strOwner});
        ASSERT_EQ(loaded.iStatus, 0) << strOwner << ": " << loaded.strErr;
        for (const std::string& strPath : astrPaths)
        {
            EXPECT_TRUE(Registered(loaded.astrOutLines, strPath)) << strOwner << ": " << strPath;
            EXPECT_FALSE(Registered(bare.astrOutLines, strPath))
                << strOwner << " is not needed for " << strPath;
        }
    }
}

} // namespace
