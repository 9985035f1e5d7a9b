/*
 * Creates one view pipeline and one depth sorter over the same engine state and routes that
 * state's stage callbacks to them.
 */
#include "View3D/viewbinding.h"

#include "Engine/bytes.h"

namespace Quillomere
{

ViewEngineBinding::ViewEngineBinding(EngineState& state)
    : m_state(state), m_pPipeline(std::make_unique<ViewPipeline>(state)),
      m_pSorter(std::make_unique<DepthSorter>(state))
{
    state.stages.buildView = [this]
    {
        // Object 0's head is looked up at each build rather than kept from installation.
        EAddr root = m_state.ObjectHead(0);
        m_pPipeline->BuildView(root);
    };
    // World start comes before the world's shapes and palette are in place: the relighting waits for the
    // next view building.
    state.worldStart.relightWorld = [this](EAddr, int32_t iMode) { m_pPipeline->RequestRelight(iMode != 0); };
    // Eye() holds the camera position left by the last BuildView, so sorting has to follow the
    // build.
    state.stages.depthSortView = [this] { return m_pSorter->DepthSortView(m_pPipeline->Eye()); };
    state.stages.drawBackground = [this] { m_pPipeline->DrawBackground(); };
    state.stages.drawView = [this] { m_pPipeline->DrawView(); };
    state.stages.drawWindowOverlays = [this] { m_pPipeline->DrawWindowOverlays(); };
}

// The callbacks capture this, so they are emptied before the members they call are destroyed; the
// state must outlive the binding.
ViewEngineBinding::~ViewEngineBinding()
{
    m_state.stages.buildView = nullptr;
    m_state.stages.depthSortView = nullptr;
    m_state.worldStart.relightWorld = nullptr;
    m_state.stages.drawBackground = nullptr;
    m_state.stages.drawView = nullptr;
    m_state.stages.drawWindowOverlays = nullptr;
}

} // namespace Quillomere
