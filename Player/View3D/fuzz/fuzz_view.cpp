// libFuzzer target of the view pipeline over any world block that indexes: view building with clipping,
// lights, labels and every editing box on, depth ordering, relighting and drawing must keep inside the
// display list and the world block (AddressSanitizer watches the arena's pages) and end.
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/shapes.h"
#include "Engine/world.h"
#include "View3D/depthsort.h"
#include "View3D/view3d.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Quillomere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cSize)
{
    static EngineState* pState = []
    {
        auto* p = new EngineState(256 * 1024 * 1024);
        p->SetDefaultConfiguration(320, 200);
        p->SelectWindowRecord(0);
        p->uEngineFlags |= kEngineFlagDefaultShape;
        if (BuildShapeTable(*p) != kEngineOk)
            std::abort();
        return p;
    }();
    static ViewPipeline* pPipeline = new ViewPipeline(*pState);
    static DepthSorter* pSorter = new DepthSorter(*pState);
    EngineState& state = *pState;
    if (cSize > 1 << 20 || cSize < 1)
        return 0;
    EAddr world = EngineAlloc(state.arena, static_cast<uint32_t>(cSize));
    if (world == kNullAddr)
        std::abort();
    std::memcpy(state.arena.Host(world), pData, cSize);
    state.world.block = world;
    state.world.cbData = static_cast<uint32_t>(cSize);
    if (InitWorld(state, world, static_cast<uint32_t>(cSize)) == kEngineOk)
    {
        // The input's last byte picks the options: lights, the boxes, colour 0 drawn, the sort mode.
        uint8_t o = pData[cSize - 1];
        state.uEngineFlags = kEngineFlagDefaultShape | kEngineFlagLights | 0x800 | 0x1000 | 0x2000 |
                             0x800000 | kEngineFlagShowHidden | ((o & 1) ? kEngineFlagDrawZeroColour : 0);
        state.views.uRunMode = (o & 2) ? 0x20 : 0x10;
        state.views.iVertexSize = (o & 4) ? 10 : 4;
        pPipeline->iLinkTarget = pData[0];
        pSorter->iSortMode = (o >> 3) & 3;
        for (size_t i = 0; i < pPipeline->aEditColours.size(); ++i)
            pPipeline->aEditColours[i] = static_cast<uint8_t>(i + 1);
        EAddr root = state.ObjectHead(0);
        if (o & 0x20)
            pPipeline->RelightWorld(root, (o & 0x40) != 0);
        pPipeline->BuildView(root);
        EAddr end = state.views.displayList + state.views.cbDisplayList;
        if (pPipeline->WritePosition() > end)
            std::abort();
        pSorter->DepthSortView(pPipeline->Eye());
        pPipeline->DrawView();
        DumpDisplayList(state, state.views.displayList);
    }
    state.world.block = kNullAddr;
    EngineFree(state.arena, world);
    return 0;
}
