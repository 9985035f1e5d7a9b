// Benchmarks of the send path, the hot loop of the event cascade: one eventOut sending one value along N
// routes to the eventIns of N nodes, delivered at once or through a queue, for a plain and a shared value.
#include "VRMLNodes/bench/vrml_bench.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/eventqueue.h"
#include "VRMLNodes/vrmlevents.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/regentry.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Quillomere
{
namespace
{

// Queued records, delivered in the order posted when the sender's step is over.
class CvxBenchQueue : public CvxVRMLEventQueue
{
public:
    void PostEvent(CvxVRMLEventPendingBase* pRecord) override { m_apRecords.push_back(pRecord); }
    void AddPendingECMAScriptEvent(CvxVRMLEvent*) override {}
    void DeliverAll()
    {
        const CvxVRMLDeliveryPass pass;
        for (CvxVRMLEventPendingBase* pRecord : m_apRecords)
        {
            pRecord->Deliver();
            delete pRecord;
        }
        m_apRecords.clear();
    }

private:
    std::vector<CvxVRMLEventPendingBase*> m_apRecords;
};

// A sender node with an eventOut of type T routed to the eventIn "value" of each of n target nodes.
template <class T>
struct SvxFan
{
    explicit SvxFan(int32_t n)
    {
        const int32_t idValue = BenchValueID();
        m_pWorld = new CvxWorld(CvxString(u"Benchmark"));
        auto* pSender = new CvxAttrEventInfo(new CvxEntity(m_pWorld->pentRoot()));
        m_pOut = new CvxVRMLEventOut<T>();
        (*pSender)[0] = m_pOut;
        for (int32_t i = 0; i < n; ++i)
        {
            auto* pTarget = new CvxAttrEventInfo(new CvxEntity(m_pWorld->pentRoot()));
            auto* pIn = new CvxVRMLEventIn<T>();
            pIn->SetPublicID(idValue);
            (*pTarget)[0] = pIn;
            m_pOut->AddRoute(pTarget->Entity()->ID(), idValue);
        }
    }
    ~SvxFan() { CvxWorld::Delete(m_pWorld); }

    CvxWorld* m_pWorld;
    CvxVRMLEventOut<T>* m_pOut;
};

template <class T>
void Send(benchmark::State& state, T value, bool fQueued)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    SvxFan<T> fan(n);
    CvxBenchQueue queue;
    CvxVRMLEventQueue* pPrevious = CvxVRMLEventQueue::SetTheQueue(&queue);
    double dTime = 1.0;
    for (auto _ : state)
    {
        fan.m_pOut->SetValue(&value, VRMLValueSize(TvxVRMLType<T>::kType), dTime, fan.m_pWorld,
                             fQueued ? 1 : 0, 0);
        queue.DeliverAll();
        dTime += 1.0;
    }
    CvxVRMLEventQueue::SetTheQueue(pPrevious);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_SendFloatAtOnce(benchmark::State& state)
{
    Send(state, SvxVRMLSFFloat{0.5f}, false);
}

void BM_SendFloatQueued(benchmark::State& state)
{
    Send(state, SvxVRMLSFFloat{0.5f}, true);
}

void BM_SendVec3fAtOnce(benchmark::State& state)
{
    Send(state, SvxVRMLSFVec3F(new CvxObjectVector(1.0f, 2.0f, 3.0f)), false);
}

void BM_SendVec3fQueued(benchmark::State& state)
{
    Send(state, SvxVRMLSFVec3F(new CvxObjectVector(1.0f, 2.0f, 3.0f)), true);
}

BENCHMARK(BM_SendFloatAtOnce)->Arg(1)->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(BM_SendFloatQueued)->Arg(1)->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(BM_SendVec3fAtOnce)->Arg(1)->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(BM_SendVec3fQueued)->Arg(1)->Arg(8)->Arg(64)->Arg(512);

} // namespace
} // namespace Quillomere
