// The object view (item type 17): a live 3D object drawn inside the item, turned and moved nearer or
// farther by dragging.
#pragma once

#include "Dialogs/drawing.h"

namespace Quillomere
{

// What draws the object of an object view: the engine's view pipeline, seen from a camera at a distance
// from the object's centre under a pitch and a heading (binary angles).
class ObjectViewRenderer
{
public:
    virtual ~ObjectViewRenderer() = default;
    // Whether a value names the head record of an object tree in the world index, with a child to draw.
    virtual bool IsObjectHead(uint32_t head) = 0;
    // Draws the object into the box (inclusive corners on the dialogs' surface).
    virtual void DrawObject(uint32_t head, const ItemBox& box, uint16_t uPitch, uint16_t uHeading,
                            double rDistance) = 0;
};

int32_t ObjectViewItem(DialogSystem& system, ItemMessage& msg);
void InstallObjectViewHandler(DialogSystem& system);

} // namespace Quillomere
