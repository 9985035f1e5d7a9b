// Test fixture for the scene store's readers and writers: a started core with the scene store's module object
// and its descriptions, the test attribute types loaded from the test module library, and the failures of
// reading damaged bytes (the scene fixtures of tests/support write worlds to memory and read them back).
#pragma once

#include "SceneStore/arcstdbin.h"
#include "SceneStore/arcstdin.h"
#include "SceneStore/arcstdout.h"
#include "SceneStore/scenestore.h"

#include "SceneStore/tests/modules/sceneattrids.h"
#include "support/scenes.h"

#include "Core/base/numfmt.h"
#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the folder of the test module library"
#endif

namespace Quillomere::Test
{

// The core, the scene store's descriptions and a world that keeps the test module loaded for the whole
// program, so that the test types keep their IDs while the tests make and delete worlds.
class CvxSceneEnvironment : public CvxSceneStoreEnvironment
{
public:
    CvxSceneEnvironment() : CvxSceneStoreEnvironment(NIVREL_MODULE_DIR, kModuleName, kModuleLocation) {}

    // The test module as a library node of the world's module tree, loaded, registered and acquired.
    static void AddTestModule(CvxWorld& world) { AddModuleLibrary(world, kModuleName, kModuleLocation); }

private:
    static constexpr const char16_t* kModuleName = u"SceneTest";
    static constexpr const char16_t* kModuleLocation = u"%LibPath%\\scenetestmodule.dll";
};

inline ::testing::Environment* const g_pSceneEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxSceneEnvironment);

struct SvxFailure
{
    int32_t iCode = -1;
    std::string strText;
};

// The XvxArchive that reading the bytes into a new world throws; code -1 when it reads.
inline SvxFailure LoadFailure(const std::string& strBytes, bool fBinary)
{
    SvxFailure failure;
    CvxWorldPtr pWorld = NewWorld();
    try
    {
        Reader(strBytes, fBinary)->Load(*pWorld);
    }
    catch (const XvxArchive& x)
    {
        failure.iCode = x.Error();
        failure.strText = x.strDescription().Latin1();
    }
    return failure;
}

// A file that a reader must refuse with that code and text (code -1: one that it must read).
struct SvxDamage
{
    const char* pszWhat;
    std::string strFile;
    int32_t iCode;
    std::string strText;
};

// Reads each file into a new world and checks its outcome.
template <class Cases>
void ExpectLoadFailures(const Cases& cases, bool fBinary)
{
    for (const SvxDamage& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const SvxFailure failure = LoadFailure(c.strFile, fBinary);
        EXPECT_EQ(failure.iCode, c.iCode);
        EXPECT_EQ(failure.strText, c.strText);
    }
}

inline std::string Hex(const std::string& s)
{
    std::string h;
    for (unsigned char c : s)
    {
        if (!h.empty())
            h += ' ';
        h += HexDigitUpper(c >> 4);
        h += HexDigitUpper(c);
    }
    return h;
}

// A test type's description, found in the registry (the types live in the test module library).
inline CvxDescription& Description(const char16_t* pszPath)
{
    CvxDescription* p = dynamic_cast<CvxDescription*>(CvxCore::Registry().Find(CvxString(pszPath)));
    if (p == nullptr)
        throw std::runtime_error("test type missing");
    return *p;
}

inline CvxAttributeDescription& AttributeType(const char16_t* pszPath)
{
    return dynamic_cast<CvxAttributeDescription&>(Description(pszPath));
}

// A new attribute of the test type on the entity.
inline CvxAttribute* NewAttribute(CvxEntity* pEntity, const char16_t* pszPath)
{
    return AttributeType(pszPath).Create(pEntity);
}

} // namespace Quillomere::Test
