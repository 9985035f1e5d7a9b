// EXTERNPROTO loading under load: worlds read on several threads at once that share a few libraries all end
// with every instance bound and no handler left.
#include "VRMLReader/tests/externproto_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// The libraries are on disk before any thread starts, and results are checked only after all
// threads have joined, so the reads are the only work that overlaps.
TEST_F(ExternProtoLoading, FiftyWorldsSharingFiveLibrariesOnFourThreadsAllBind)
{
    constexpr int kLibraries = 5;
    constexpr int kWorlds = 50;
    constexpr int kThreads = 4;
    for (int i = 0; i < kLibraries; ++i)
        Write("lib" + std::to_string(i) + ".wrl", kLibrary);
    // Sized up front so that each thread writes only its own elements: nothing reallocates and no
    // lock is needed.
    std::vector<CvxWorld*> apWorlds(kWorlds, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Thread 1 reads worlds 1, 5, 9, 13, 17, which use libraries 1, 0, 4, 3, 2. As 4
                // and 5 share no factor, every thread goes through all the libraries.
                for (int w = t; w < kWorlds; w += kThreads)
                {
                    const std::string strLibrary = "lib" + std::to_string(w % kLibraries) + ".wrl#E";
                    apWorlds[w] = &Read("main" + std::to_string(w) + ".wrl",
                                        std::string("#VRML V2.0 utf8\n") + kDeclaration + "\"" + strLibrary +
                                            "\"\nDEF e E { }\nDEF e2 E { }\n");
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int w = 0; w < kWorlds; ++w)
    {
        SCOPED_TRACE(w);
        // Stops the test here, since the next checks dereference the pointer.
        ASSERT_NE(apWorlds[w], nullptr);
        EXPECT_TRUE(fBound(*apWorlds[w]));
        // The second instance in the file needs a copy of the definition too.
        EXPECT_NE(EventsOf(LastChild(apWorlds[w]->FindEntity(CvxString(u"e2")))), nullptr);
    }
    EXPECT_TRUE(ErrorMessages().empty());
    EXPECT_TRUE(CvxExternProtoList::Instance().WaitAndCollect(kWaitLimit));
}

} // namespace
} // namespace Quillomere::Test
