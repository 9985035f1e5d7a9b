// The object view's renderer over the engine: the object tree an item names is built, depth-ordered and
// drawn by the engine's own view pipeline, through the current window record turned for the moment into a
// camera on the item's box.
#pragma once

#include "Dialogs/objectview.h"
#include "View3D/depthsort.h"
#include "View3D/view3d.h"

namespace Quillomere
{

class EngineObjectViews : public ObjectViewRenderer
{
public:
    EngineObjectViews(EngineState& state, ViewPipeline& pipeline, DepthSorter& sorter)
        : m_state(state), m_pipeline(pipeline), m_sorter(sorter)
    {
    }
    // A head chunk (type 0) of an object the world index lists under the number it carries, with a child.
    bool IsObjectHead(uint32_t head) override;
    void DrawObject(uint32_t head, const ItemBox& box, uint16_t uPitch, uint16_t uHeading,
                    double rDistance) override;

    // The camera's offsets from the first child (in its coordinates) for a tree of the given size seen from
    // distance d under pitch b and heading c.
    static Point3 CameraOffsets(const Point3& size, uint16_t b, uint16_t c, double d);

private:
    EngineState& m_state;
    ViewPipeline& m_pipeline;
    DepthSorter& m_sorter;
};

} // namespace Quillomere
