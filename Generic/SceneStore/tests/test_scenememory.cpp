// The memory that reading a long string takes: the readers and the value codec hold a string of n characters
// (2n bytes once it is stored) at most twice over while they read it, never in a chain of needless copies.
// The program counts every allocation made through operator new, so it is a program of its own.
#include "SceneStore/tests/scene_fixture.h"

#include "Core/model/propvalue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include <unistd.h>

namespace
{

// The bytes allocated now and the most there were since the last reset; each block carries its size in a
// header in front of it.
std::atomic<int64_t> g_cCurrent{0};
std::atomic<int64_t> g_cPeak{0};
// Allocations of this many bytes or more fail, as they would in a process out of memory.
std::atomic<size_t> g_cFailFrom{SIZE_MAX};
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t cBytes)
{
    if (cBytes >= g_cFailFrom.load())
        throw std::bad_alloc();
    void* p = std::malloc(cBytes + kHeader);
    if (p == nullptr)
        throw std::bad_alloc();
    *static_cast<size_t*>(p) = cBytes;
    const int64_t cNow = g_cCurrent += static_cast<int64_t>(cBytes);
    for (int64_t cPeak = g_cPeak.load(); cNow > cPeak && !g_cPeak.compare_exchange_weak(cPeak, cNow);)
    {
    }
    return static_cast<char*>(p) + kHeader;
}

void Release(void* p) noexcept
{
    if (p == nullptr)
        return;
    char* pBlock = static_cast<char*>(p) - kHeader;
    g_cCurrent -= static_cast<int64_t>(*reinterpret_cast<size_t*>(pBlock));
    std::free(pBlock);
}

} // namespace

void* operator new(size_t cBytes)
{
    return Allocate(cBytes);
}
void* operator new[](size_t cBytes)
{
    return Allocate(cBytes);
}
void* operator new(size_t cBytes, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(cBytes);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](size_t cBytes, const std::nothrow_t& tag) noexcept
{
    return operator new(cBytes, tag);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}

namespace Quillomere::Test
{
namespace
{

using namespace SceneTest;

constexpr size_t kLength = size_t(4) << 20;

// A world whose one entity has a note of kLength characters, in the form asked for.
std::string NoteWorld(EvxForm form)
{
    CvxWorldPtr pWorld = NewWorld(u"Memory");
    CvxSceneEnvironment::AddTestModule(*pWorld);
    CvxEntity* pEntity = new CvxEntity(pWorld.get());
    pWorld->AddRoot(pEntity);
    const CvxString strRemark = CvxString::FromLatin1(std::string(kLength, 'r'));
    NewAttribute(pEntity, kNotePath)
        ->SetImmediatePropertyValue(CvxPropertyValueString(strRemark), {evxRemark});
    return Save(*pWorld, form);
}

TEST(SceneMemory, ALongStringIsHeldAtMostTwiceWhileItIsRead)
{
    for (EvxForm form : {EvxForm::Text, EvxForm::Binary})
    {
        SCOPED_TRACE(form == EvxForm::Text ? "text" : "binary");
        const std::string strFile = NoteWorld(form);
        CvxWorldPtr pWorld = NewWorld();
        std::unique_ptr<CvxArchiveStdIn> pReader = Reader(strFile, form != EvxForm::Text);
        const int64_t cBefore = g_cCurrent.load();
        g_cPeak = cBefore;
        pReader->Load(*pWorld);
        const int64_t cStored = 2 * static_cast<int64_t>(kLength);
        const int64_t cExtra = g_cPeak.load() - cBefore;
        // The stored string and one copy of it on its way in, with room for the world's small things.
        EXPECT_GE(cExtra, cStored);
        EXPECT_LT(cExtra, 2 * cStored + cStored / 4) << cExtra / double(kLength) << " bytes a character";
        // Once read, no buffer of the reader keeps a string's worth of memory.
        EXPECT_LT(g_cCurrent.load() - cBefore, cStored + cStored / 4);
    }
}

TEST(SceneMemory, AReaderThatCannotGetItsBuffersIsReportedAsOutOfMemory)
{
    const std::string strFile = "/tmp/scenememory-" + std::to_string(::getpid()) + ".qws";
    std::ofstream(strFile) << "World: { } \n";
    CvxURL url(CvxString::FromUTF8(strFile));
    url.SetstrCacheFile(CvxString::FromUTF8(strFile));
    int32_t iCode = -1;
    // The stream's read buffers are the largest things a reader makes.
    g_cFailFrom = 4096;
    try
    {
        delete CvxArchiveDescriptionInput::CreateFromExtension(CvxString(u"world.qws"), url);
    }
    catch (const XvxArchive& x)
    {
        iCode = x.Error();
    }
    g_cFailFrom = SIZE_MAX;
    std::remove(strFile.c_str());
    EXPECT_EQ(iCode, 19);
}

} // namespace
} // namespace Quillomere::Test
