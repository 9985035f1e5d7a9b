// An array of plain values asked for its elements by several threads at once: one making, seen by all.
#include "VRMLNodes/tests/vrml_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Builds one array from plain vectors and has six threads ask it for its element objects at the
// same moment, repeating this for five rounds with a fresh array each time. Each thread notes the
// handles it sees and counts wrong coordinates in slots of its own. The main thread judges these
// notes only after joining the workers, so no expectation runs inside a worker.
class VRMLPlainArrayThreads : public VRMLTest
{
};

TEST_F(VRMLPlainArrayThreads, ThreadsAskingAtOnceShareOneSetOfElements)
{
    constexpr int32_t kPoints = 2000;
    constexpr int kThreads = 6;
    for (int round = 0; round < 5; ++round)
    {
        CvxVRMLPlainArray<SvxVRMLSFVec3F>::CvxValues values;
        values.SetCount(kPoints);
        for (int32_t i = 0; i < kPoints; ++i)
            values.Data()[i] = CvxVector3D(float(i), float(round), 0.0f);
        const auto points = CvxVRMLMFValue<SvxVRMLSFVec3F>::FromPlain(std::move(values));

        std::atomic<int> cReady{0};
        // One slot per thread, sized before the threads start: they write to separate elements and
        // need no lock.
        std::vector<std::vector<int32_t>> aaHandles(kThreads);
        std::vector<int32_t> acWrong(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    // Each thread holds a handle of its own, as a script or a mirror does.
                    const CvxVRMLMFValue<SvxVRMLSFVec3F> mine = points;
                    cReady.fetch_add(1);
                    // Waiting until all six have arrived makes the first requests for elements
                    // overlap.
                    while (cReady.load() < kThreads)
                        std::this_thread::yield();
                    const auto* pArray = mine.pObject();
                    if (pArray == nullptr || pArray->Count() != kPoints)
                    {
                        // Minus one marks a missing array or a wrong length, apart from a count of
                        // wrong elements.
                        acWrong[t] = -1;
                        return;
                    }
                    for (int32_t i = 0; i < kPoints; ++i)
                    {
                        aaHandles[t].push_back(pArray->Data()[i].Get());
                        const CvxObjectVector* p = pArray->Data()[i].pObject();
                        if (p == nullptr || p->x() != float(i) || p->y() != float(round))
                            ++acWrong[t];
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
        {
            EXPECT_EQ(acWrong[t], 0) << "thread " << t;
            // Equal handles mean the same objects, not merely equal coordinates.
            EXPECT_EQ(aaHandles[t], aaHandles[0]) << "thread " << t << " saw other element objects";
        }
    }
}

} // namespace
} // namespace Quillomere::Test
