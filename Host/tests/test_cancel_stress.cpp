// Loads given up by a thread that holds the world they would change: a VRML world whose ImageTexture (a
// 1024 x 1024 picture) sits in a field its node does not have, so the reader deletes the texture again while
// it holds the world's lock, and the picture's loader thread wants that lock to copy the pixels; and the same
// for a picture and a sub-world whose attribute is deleted while the deleting thread holds the world and the
// loader waits for it. Each case runs many times in a loop and never hangs.
#include "HostKit/bootstrap.h"
#include "HostKit/hostoptions.h"

#include "support/files.h"

#include "Core/io/archive.h"
#include "Core/io/fetch.h"
#include "Core/io/url.h"
#include "Core/io/urlloads.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace Quillomere
{
namespace
{

using Test::CvxTempFolder;

// How long one case may take before the test counts it as hung.
constexpr std::chrono::seconds kHangLimit(60);

// The host as nivrel starts it to read a VRML world, with the image readers.
class CvxCancelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SvxHostOptions options;
        options.strLibPath = NIVREL_MODULE_DIR;
        options.astrModules = {"rastercodecs", "geomdata", "shapegen", "vrmlnodes", "vrmlreader"};
        m_pHost = std::make_unique<CvxBootstrapHost>(options);
        m_pHost->StartUp();
        ASSERT_EQ(m_pHost->SceneStoreFailure(), "");
        for (const std::string& strModule : options.astrModules)
            m_pHost->LoadSystemModule(strModule);
    }
    void TearDown() override
    {
        CvxFileLoaderThread::WaitForAll(20000);
        m_pHost->ShutDown();
        m_pHost.reset();
    }

private:
    std::unique_ptr<CvxBootstrapHost> m_pHost;
};

::testing::Environment* const g_pEnvironment = ::testing::AddGlobalTestEnvironment(new CvxCancelEnvironment);

// Runs the case on a thread of its own; a case that does not end in time fails the test and ends the
// program, since a thread that waits for itself cannot be stopped.
template <class F>
void WithinTheLimit(const char* pszCase, int i, F fn)
{
    std::packaged_task<void()> task(fn);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(kHangLimit) != std::future_status::ready)
    {
        std::fprintf(stderr, "%s hung in run %d\n", pszCase, i);
        std::fflush(stderr);
        std::_Exit(1);
    }
    thread.join();
    done.get();
}

class CancelWhileHeld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CvxCore::arcError().Reset();
        // A picture big enough that its reading is still under way when the reader deletes its node.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 1024, image.height = 1024, image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> abPixels(size_t(1024) * 1024 * 3);
        for (size_t i = 0; i < abPixels.size(); ++i)
            abPixels[i] = uint8_t(i * 2654435761u >> 24);
        ASSERT_NE(
            png_image_write_to_file(&image, m_folder.File("big.png").c_str(), 0, abPixels.data(), 0, nullptr),
            0);
    }
    void TearDown() override
    {
        EXPECT_EQ(CvxFileLoaderThread::WaitForAll(60000), 1);
        CvxCore::arcError().Reset();
    }

    // Reads the VRML text into a new world as nivrel check does, then deletes the world.
    void ReadAndDelete(const std::string& strFile) const
    {
        CvxURL url(CvxString::FromUTF8(strFile));
        url.SetstrCacheFile(CvxString::FromUTF8(strFile));
        auto* pWorld = new CvxWorld(CvxString());
        {
            std::unique_ptr<CvxArchiveInput> pReader(
                CvxArchiveDescriptionInput::CreateFromExtension(CvxString::FromUTF8(strFile), url));
            ASSERT_NE(pReader, nullptr);
            pReader->Load(*pWorld);
        }
        CvxPendingLoads::Wait(pWorld->ID(), 60000);
        CvxWorld::Delete(pWorld);
    }

    CvxTempFolder m_folder;
};

// The case runs 1,000 times in the plain and the address-sanitizer builds; under the thread sanitizer, which
// slows each run about twentyfold, 300 runs keep the test well inside its time-out while still racing the
// reader against the loader many times.
#if defined(__SANITIZE_THREAD__)
constexpr int kTextureRuns = 300;
#else
constexpr int kTextureRuns = 1000;
#endif

TEST_F(CancelWhileHeld, AReaderDeletingALoadingTextureWhileItHoldsTheWorldNeverHangs)
{
    constexpr int kRuns = kTextureRuns;
    // A name of its own for each run (links to the one picture), so each run fetches and reads afresh.
    for (int i = 0; i < kRuns; ++i)
    {
        const std::string strPicture = "big" + std::to_string(i) + ".png";
        std::filesystem::create_symlink(m_folder.File("big.png"), m_folder.File(strPicture));
        const std::string strWorld = m_folder.File("hang" + std::to_string(i) + ".wrl");
        m_folder.Write("hang" + std::to_string(i) + ".wrl",
                       "#VRML V2.0 utf8\nGroup { foo ImageTexture { url \"" + strPicture + "\" } }\n");
        WithinTheLimit("the reader's deletion", i, [&] { ReadAndDelete(strWorld); });
        // Each run's two messages: the field that is not there, and the properties a script node takes.
        EXPECT_EQ(CvxCore::arcError().cErrors(), 2) << "run " << i;
        CvxCore::arcError().Reset();
    }
}

// The attribute of the description on a new entity below the world's scene root, its URL given.
CvxAttribute* LoadingAttribute(CvxWorld& world, const char16_t* pszDescription, const std::string& strURL)
{
    const auto* pDescription =
        dynamic_cast<const CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(pszDescription)));
    if (pDescription == nullptr)
        return nullptr;
    CvxEntity* pRoot = world.pentSceneRoot();
    if (pRoot == nullptr)
    {
        pRoot = new CvxEntity(&world, CvxString(u"SCENE_ROOT"));
        world.AddRoot(pRoot);
    }
    CvxAttribute* pAttribute = pDescription->Create(new CvxEntity(pRoot));
    if (pAttribute != nullptr)
        pAttribute->SetNamedPropertyValue(CvxString(u"URL"),
                                          CvxPropertyValueString(CvxString::FromUTF8(strURL)));
    return pAttribute;
}

TEST_F(CancelWhileHeld, AnAttributeDeletedByTheWorldsWriterWhileItsLoadWaitsForTheWorldNeverHangs)
{
    constexpr int kRuns = 100;
    m_folder.Write("sub.wrl", "#VRML V2.0 utf8\nShape { geometry Box { } }\n");
    struct Case
    {
        const char* pszCase;
        const char16_t* pszDescription;
        const char* pszFile;
    };
    const Case aCases[] = {
        {"a picture", u"Attributes/ColorMap/Inline", "big"},
        {"a sub-world", u"Attributes/Inline/Standard", "sub"},
    };
    for (const Case& c : aCases)
        for (int i = 0; i < kRuns; ++i)
        {
            const std::string strName = std::string(c.pszFile) + "_" + std::to_string(i) +
                                        (c.pszFile == std::string("big") ? ".png" : ".wrl");
            std::filesystem::create_symlink(
                m_folder.File(std::string(c.pszFile) + (c.pszFile == std::string("big") ? ".png" : ".wrl")),
                m_folder.File(strName));
            WithinTheLimit(c.pszCase, i,
                           [&]
                           {
                               auto* pWorld = new CvxWorld(CvxString());
                               {
                                   CvxWriteLock lock(&pWorld->Lock());
                                   CvxAttribute* pAttribute =
                                       LoadingAttribute(*pWorld, c.pszDescription, m_folder.File(strName));
                                   ASSERT_NE(pAttribute, nullptr) << c.pszCase;
                                   pAttribute->Initialize();
                                   // The load ends by wanting the world, which this thread holds.
                                   const auto end = std::chrono::steady_clock::now() + kHangLimit;
                                   while (pWorld->Lock().cWaitingWriters() == 0 &&
                                          CvxPendingLoads::cPending(pWorld->ID()) > 0 &&
                                          std::chrono::steady_clock::now() < end)
                                       std::this_thread::sleep_for(std::chrono::microseconds(200));
                                   delete pAttribute->Entity();
                               }
                               EXPECT_EQ(CvxPendingLoads::cPending(pWorld->ID()), 0) << c.pszCase;
                               CvxWorld::Delete(pWorld);
                           });
        }
}

} // namespace
} // namespace Quillomere
