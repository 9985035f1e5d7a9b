// Copies of a node with everything it is made of: the entity subtree, and the nodes its fields name that
// hang nowhere (a Shape's Material, a geometry's Coordinate), which belong to it alone.
#pragma once

#include "Core/model/attribute.h"

#include <vector>

namespace Quillomere
{

class CvxEntity;
class CvxWorld;

// Appends the entities that the node's SFNode and MFNode fields name (null references included).
void AddNamedNodes(const CvxEntity& node, std::vector<CvxEntityID>& aid);

// A renumbered copy of the entity's subtree in the world, together with copies of the parentless nodes that
// the SFNode and MFNode fields of the subtree name (and of those that theirs name), so that the copy and its
// original share no node: a PROTO instance then carries its own values in every node of its body. The
// copies of the parentless nodes stay parentless. The caller holds the world's write lock; the copy is
// linked into nothing.
CvxEntity* CopyNodeTree(const CvxEntity& source, CvxWorld& world);

} // namespace Quillomere
