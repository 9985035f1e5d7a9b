// The world, entity and attribute handlers: creating, loading, saving, resetting and destroying worlds;
// finding, creating, duplicating, linking and destroying entities and attributes; a world's roots.
#pragma once

#include "Hxl/Library/librarynative.h"

#include <cstdint>

namespace Quillomere
{

namespace HxlLibrary
{

// Declares native handlers that share one signature, taking only the executor state, so each can
// be the handler of a row in the registration table. Operations that come in variants are
// templates over an enum value or a bool, which fixes the choice at compile time and gives each
// variant a function address of its own. Relink, Link and WorldRoot are defined outside this
// header and declared extern here for every enumerator, while CompareIDs is defined in place.
// CompareIDs shows the usual path of data: operands are read from the argument block in signature
// order and the result is pushed on the executor's stack.
enum EvxRoot : int32_t
{
    evxRootTemplate,
    evxRootScene,
    evxRootUI,
    evxRootMaterial,
    evxRootImage,
    evxRootSound,
};

// Where a relink puts the entity: last child of the target, after or before the target among its first
// parent's children, or last parent of the target.
enum EvxRelink : int32_t
{
    evxRelinkChild,
    evxRelinkAfter,
    evxRelinkBefore,
    evxRelinkParent,
};

// The link functions, named after the core's link operations.
enum EvxLink : int32_t
{
    evxLinkFirstChild,
    evxLinkLastChild,
    evxLinkAfterChild,
    evxLinkBeforeChild,
    evxLinkFirstParent,
    evxLinkLastParent,
    evxLinkAfterParent,
    evxLinkBeforeParent,
};

void CreateWorld(CvxExecutorState* pState);
void LoadWorldByExtension(CvxExecutorState* pState);
void LoadWorldWithReader(CvxExecutorState* pState);
void DestroyWorld(CvxExecutorState* pState);
void SaveWorldByExtension(CvxExecutorState* pState);
void SaveWorldWithWriter(CvxExecutorState* pState);
void FindEntityByName(CvxExecutorState* pState);
void FindAttributeByName(CvxExecutorState* pState);
void WorldExists(CvxExecutorState* pState);
void ObjectExists(CvxExecutorState* pState);
void CreateEntity(CvxExecutorState* pState);
void CreateNamedEntity(CvxExecutorState* pState);
void CreateRootEntity(CvxExecutorState* pState);
void DestroyEntity(CvxExecutorState* pState);
void DuplicateEntity(CvxExecutorState* pState);
template <EvxRelink eRelink>
void Relink(CvxExecutorState* pState);
template <EvxLink eLink>
void Link(CvxExecutorState* pState);
void UnlinkEntity(CvxExecutorState* pState);
void CreateAttribute(CvxExecutorState* pState);
void CreateNamedAttribute(CvxExecutorState* pState);
void DestroyAttribute(CvxExecutorState* pState);
void DuplicateAttribute(CvxExecutorState* pState);
void ThisWorld(CvxExecutorState* pState);
void ThisEntity(CvxExecutorState* pState);
void WorldName(CvxExecutorState* pState);
void FindWorldByName(CvxExecutorState* pState);
template <EvxRoot eRoot>
void WorldRoot(CvxExecutorState* pState);
void ResetWorld(CvxExecutorState* pState);
void ResetEntity(CvxExecutorState* pState);
void ResetAttribute(CvxExecutorState* pState);
void LinkDerive(CvxExecutorState* pState);
void UnLinkDerive(CvxExecutorState* pState);

// "(E,E)i", "(T,T)i": both words equal (or not).
template <bool kEqual>
void CompareIDs(CvxExecutorState* pState)
{
    // Two IDs of 8 bytes at alignment 4 make 16 bytes, the second at offset 8 without padding. The
    // size has to match the signature, because the reader works out each argument's offset from
    // it.
    CvxLibraryArguments args(pState, 16);
    // Entity IDs are read as attribute IDs too: both kinds fill the same 8-byte slot, so one body
    // fits either signature.
    const CvxAttributeID a = args.AttributeID();
    const CvxAttributeID b = args.AttributeID();
    // With kEqual false the outcome flips: equal IDs give true == false and push 0, different IDs
    // push 1.
    pState->PushInt((a == b) == kEqual ? 1 : 0);
}

// These declarations suppress implicit instantiation, so every variant listed must be explicitly
// instantiated in one source file or its use fails at link time. A new enumerator in EvxRelink,
// EvxLink or EvxRoot needs a line here and an instantiation there.
extern template void Relink<evxRelinkChild>(CvxExecutorState*);
extern template void Relink<evxRelinkAfter>(CvxExecutorState*);
extern template void Relink<evxRelinkBefore>(CvxExecutorState*);
extern template void Relink<evxRelinkParent>(CvxExecutorState*);
extern template void Link<evxLinkFirstChild>(CvxExecutorState*);
extern template void Link<evxLinkLastChild>(CvxExecutorState*);
extern template void Link<evxLinkAfterChild>(CvxExecutorState*);
extern template void Link<evxLinkBeforeChild>(CvxExecutorState*);
extern template void Link<evxLinkFirstParent>(CvxExecutorState*);
extern template void Link<evxLinkLastParent>(CvxExecutorState*);
extern template void Link<evxLinkAfterParent>(CvxExecutorState*);
extern template void Link<evxLinkBeforeParent>(CvxExecutorState*);
extern template void WorldRoot<evxRootTemplate>(CvxExecutorState*);
extern template void WorldRoot<evxRootScene>(CvxExecutorState*);
extern template void WorldRoot<evxRootUI>(CvxExecutorState*);
extern template void WorldRoot<evxRootMaterial>(CvxExecutorState*);
extern template void WorldRoot<evxRootImage>(CvxExecutorState*);
extern template void WorldRoot<evxRootSound>(CvxExecutorState*);

} // namespace HxlLibrary

} // namespace Quillomere
