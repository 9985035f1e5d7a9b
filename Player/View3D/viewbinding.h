// The view pipeline joined to an engine: it fills the frame's view-building and drawing stages.
#pragma once

#include "View3D/depthsort.h"
#include "View3D/view3d.h"

#include <memory>

namespace Quillomere
{

class ViewEngineBinding
{
public:
    // Installs the stages into state; they are removed again when the binding goes.
    explicit ViewEngineBinding(EngineState& state);
    ~ViewEngineBinding();
    ViewEngineBinding(const ViewEngineBinding&) = delete;
    ViewEngineBinding& operator=(const ViewEngineBinding&) = delete;

    ViewPipeline& Pipeline() { return *m_pPipeline; }
    DepthSorter& Sorter() { return *m_pSorter; }

private:
    EngineState& m_state;
    std::unique_ptr<ViewPipeline> m_pPipeline;
    std::unique_ptr<DepthSorter> m_pSorter;
};

} // namespace Quillomere
