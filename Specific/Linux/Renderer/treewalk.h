// A depth-first walk of an entity and its descendants in child order, without nesting calls, so that a tree
// of any depth from a file is walked on a small stack.
#pragma once

#include "Core/model/dagnode.h"
#include "Core/model/entity.h"

#include <vector>

namespace Quillomere
{

// Calls enter (entity) before an entity's children and leave () after them.
template <class Enter, class Leave>
void WalkEntityTree(CvxEntity* pEntity, Enter&& enter, Leave&& leave)
{
    struct SvxLevel
    {
        IvxChildren children;
        bool fStarted;
    };
    std::vector<SvxLevel> aLevels;
    CvxEntity* p = pEntity;
    while (true)
    {
        if (p != nullptr)
        {
            enter(p);
            aLevels.push_back(SvxLevel{IvxChildren(p), false});
        }
        if (aLevels.empty())
            return;
        SvxLevel& level = aLevels.back();
        CvxDAGNode* pChild = level.fStarted ? level.children.Next() : level.children.This();
        level.fStarted = true;
        if (pChild == nullptr)
        {
            aLevels.pop_back();
            leave();
            p = nullptr;
        }
        else
            p = NodeCast<CvxEntity>(pChild);
    }
}

} // namespace Quillomere
