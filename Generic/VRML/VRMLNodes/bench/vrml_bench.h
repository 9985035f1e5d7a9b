// What the benchmarks of the event model share: the core with the event table's and the event objects'
// descriptions, made once for the program.
#pragma once

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevents.h"

#include "Core/model/core.h"
#include "Core/model/regentry.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace Quillomere
{

// Starts the core and registers the descriptions and the symbol "value" "(f)v" on the first call; the
// symbol's public ID.
inline int32_t BenchValueID()
{
    static const int32_t s_idValue = []
    {
        CvxCore::RegisterResources();
        CvxAttrEventInfo::RegisterDescription();
        RegisterVRMLEventDescriptions();
        return CvxRegistrySymbol::Create(CvxString(u"value"), CvxString(u"(f)v"))->ID();
    }();
    return s_idValue;
}

// Sets a vector on the first exposedField of a chain once per iteration, queued at a rising time, and runs
// the frame (a function of that time) that passes it down the chain.
template <class F>
void RunChainFrames(benchmark::State& state, CvxVRMLEvent* pFirst, CvxWorld* pWorld, F frame)
{
    const SvxVRMLSFVec3F value(new CvxObjectVector(1.0f, 2.0f, 3.0f));
    double dTime = 1.0;
    for (auto _ : state)
    {
        SvxVRMLSFVec3F sent(value);
        pFirst->SetValue(&sent, 4, dTime, pWorld, 1, 0);
        frame(dTime);
        dTime += 1.0;
    }
}

} // namespace Quillomere
