// Compiles raised on several threads at once take turns: each gets its own messages and result.
#include "Hxl/Compiler/tests/compiler_fixture.h"

#include "Hxl/Compiler/compile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Quillomere::Test
{
namespace
{

using CompileThreads = CompilerTest;

TEST_F(CompileThreads, ConcurrentCompilesKeepTheirOwnMessages)
{
    auto* pPoint = dynamic_cast<CvxCompilePoint*>(CvxCore::Registry().Find(CvxString(kCompilePoint)));
    ASSERT_NE(pPoint, nullptr);
    CvxWorldPtr pWorld(new CvxWorld(CvxString(u"Threads")));
    constexpr int kThreads = 4;
    struct SvxJob
    {
        CvxAttrHXLSource* pSource = nullptr;
        CvxAttrHXLObject* pObject = nullptr;
        CvxAttrHXLDebug* pDebug = nullptr;
        CvxErrorList errors;
        int32_t iResult = -1;
    };
    std::vector<SvxJob> aJobs(kThreads);
    for (int i = 0; i < kThreads; ++i)
    {
        // Thread i's source has its syntax error on line i + 1; the odd ones cannot be recovered from.
        const std::string strSource = std::string(static_cast<size_t>(i), '\n') + (i % 2 ? "1; )" : "1 + ;");
        const std::u16string text(strSource.begin(), strSource.end());
        aJobs[i].pSource = NewSource(*pWorld, text.c_str(), (u"T" + std::u16string(1, u'0' + i)).c_str());
        aJobs[i].pObject = new CvxAttrHXLObject(aJobs[i].pSource->Entity());
        aJobs[i].pDebug = new CvxAttrHXLDebug(aJobs[i].pSource->Entity());
    }
    // What each source gives compiled alone: the recovered ones their program's size, the others 30004.
    std::vector<int32_t> aiAlone(kThreads, -1);
    for (int i = 0; i < kThreads; ++i)
    {
        CvxErrorList errors;
        SvxCompileInterfaces interfaces{aJobs[i].pSource, aJobs[i].pObject, aJobs[i].pDebug, &errors};
        pPoint->Raise(interfaces, aiAlone[i]);
        ASSERT_EQ(aiAlone[i] == kCompileFatal, i % 2 == 1) << i;
    }
    std::vector<std::thread> aThreads;
    for (SvxJob& job : aJobs)
        aThreads.emplace_back(
            [&job, pPoint]
            {
                for (int k = 0; k < 20; ++k)
                {
                    job.errors.Reset();
                    SvxCompileInterfaces interfaces{job.pSource, job.pObject, job.pDebug, &job.errors};
                    pPoint->Raise(interfaces, job.iResult);
                }
            });
    for (std::thread& thread : aThreads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(aJobs[i].errors.Position(0), i + 1) << i;
        EXPECT_EQ(aJobs[i].errors.ErrorCode(0), 30001) << i;
        EXPECT_EQ(aJobs[i].iResult, aiAlone[i]) << i;
    }
}

} // namespace
} // namespace Quillomere::Test
