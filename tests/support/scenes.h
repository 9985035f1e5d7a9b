// Scene fixtures: worlds written to scene file bytes in memory and read back through the scene store's
// readers and writers, worlds that delete themselves, a test environment with the scene store and one module
// library loaded, and scene text compared without its type IDs.
#pragma once

#include "SceneStore/arcstdin.h"

#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quillomere
{
class CvxModuleSceneStore;
}

namespace Quillomere::Test
{

// The three forms of scene file: .qws, .qwb and .qwr.
enum class EvxForm
{
    Text,
    Binary,
    Release,
};

// The world written in one form, as the bytes of the file; throws std::runtime_error when the writer fails.
std::string Save(CvxWorld& world, EvxForm form);

// A reader over the bytes, of the text or the binary form.
std::unique_ptr<CvxArchiveStdIn> Reader(const std::string& strBytes, bool fBinary);

// Deletes the world at the end of a scope.
struct SvxWorldDeleter
{
    void operator()(CvxWorld* p) const { CvxWorld::Delete(p); }
};
using CvxWorldPtr = std::unique_ptr<CvxWorld, SvxWorldDeleter>;

CvxWorldPtr NewWorld(const char16_t* pszName = u"");

// A new world read from the bytes; what the reader throws is left to the caller.
CvxWorldPtr Load(const std::string& strBytes, bool fBinary);

// The module library as a library node of the world's module tree, loaded, registered and acquired.
void AddModuleLibrary(CvxWorld& world, const char16_t* pszName, const char16_t* pszLocation);

// The core with the scene store's descriptions and "LibPath" set to the module folder, and a world that keeps
// one module library loaded for the whole program, so that its types keep their IDs while the tests make and
// delete worlds.
class CvxSceneStoreEnvironment : public ::testing::Environment
{
public:
    CvxSceneStoreEnvironment(std::string strModuleFolder, std::u16string strModuleName,
                             std::u16string strModuleLocation);
    void SetUp() override;
    void TearDown() override;

private:
    std::string m_strModuleFolder;
    std::u16string m_strModuleName;
    std::u16string m_strModuleLocation;
    CvxModuleSceneStore* m_pStore = nullptr;
    CvxWorld* m_pKeeper = nullptr;
};

// The scene text with every type ID after "Type: " replaced by "#": the IDs follow the registration order of
// the modules that were loaded, the content is the rest.
std::string WithoutTypeIDs(const std::string& strText);

} // namespace Quillomere::Test
