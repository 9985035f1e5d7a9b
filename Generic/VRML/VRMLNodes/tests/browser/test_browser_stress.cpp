// The cascade under threads: two threads post records while a third raises the browsing world's updates;
// every value reaches its node once and onward along its route, in the order it was posted.
#include "VRMLNodes/tests/browser/browser_fixture.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace Quillomere::Test
{
namespace
{

constexpr int32_t kPerThread = 2000;

class BrowserStress : public BrowserTest
{
protected:
    // A node whose exposedField "x" of type T routes on to a probe's "a"; the probe.
    template <class T>
    CvxAttrTestProbe* NewRelay(int32_t& idRelay)
    {
        CvxAttrTestProbe* pProbe = NewProbedNode();
        CvxAttrEventInfo* pRelay = NewNode();
        Add<CvxVRMLExposedField<T>>(pRelay, u"x")->AddRoute(pProbe->Entity()->ID(), PublicID(u"a"));
        idRelay = EntityOf(pRelay);
        return pProbe;
    }
    // Posts kPerThread records of type T to the relay's "x", each later than the one before.
    template <class T, class F>
    void PostAll(int32_t idRelay, F fnValue)
    {
        const CvxVRMLDestination<T> destination(idRelay, PublicID(u"x"));
        for (int32_t k = 0; k < kPerThread; ++k)
            m_pBrowser->PostEvent(
                new CvxVRMLEventPending<T>(destination, fnValue(k), 1.0 + k * 1.0e-4, m_pWorld));
    }
};

TEST_F(BrowserStress, TwoThreadsPostWhileAThirdUpdatesAndEveryValueArrivesOnceInOrder)
{
    m_pBrowser->BindWorld(m_pWorld);
    int32_t idInts = 0;
    int32_t idTexts = 0;
    CvxAttrTestProbe* pInts = NewRelay<SvxVRMLSFInt32>(idInts);
    CvxAttrTestProbe* pTexts = NewRelay<SvxVRMLSFString>(idTexts);

    std::atomic<int32_t> cPostersDone{0};
    std::thread updater(
        [&]
        {
            while (cPostersDone.load() < 2)
            {
                RaiseUpdate(m_pWorld);
                std::this_thread::yield();
            }
            RaiseUpdate(m_pWorld);
        });
    std::thread intPoster(
        [&]
        {
            PostAll<SvxVRMLSFInt32>(idInts, [](int32_t k) { return SvxVRMLSFInt32{k}; });
            ++cPostersDone;
        });
    std::thread textPoster(
        [&]
        {
            PostAll<SvxVRMLSFString>(idTexts,
                                     [](int32_t k) { return Text(("s" + std::to_string(k)).c_str()); });
            ++cPostersDone;
        });
    intPoster.join();
    textPoster.join();
    updater.join();

    EXPECT_EQ(m_pBrowser->cPendingEvents(), 0);
    std::vector<int32_t> aiInts;
    for (const SvxDelivery& d : pInts->m_aDeliveries)
        if (d.idPublic == PublicID(u"a"))
        {
            int32_t i = 0;
            std::memcpy(&i, &d.f, sizeof(i));
            aiInts.push_back(i);
        }
    std::vector<std::string> astrTexts;
    for (const SvxDelivery& d : pTexts->m_aDeliveries)
        if (d.idPublic == PublicID(u"a"))
            astrTexts.push_back(d.strText);
    ASSERT_EQ(aiInts.size(), static_cast<size_t>(kPerThread));
    ASSERT_EQ(astrTexts.size(), static_cast<size_t>(kPerThread));
    for (int32_t k = 0; k < kPerThread; ++k)
    {
        EXPECT_EQ(aiInts[static_cast<size_t>(k)], k);
        EXPECT_EQ(astrTexts[static_cast<size_t>(k)], "s" + std::to_string(k));
    }
}

} // namespace
} // namespace Quillomere::Test
