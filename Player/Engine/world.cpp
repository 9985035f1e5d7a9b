// InitWorld and the object index, the program reset, world chunk look-ups and world editing.
#include "Engine/world.h"

#include "Rxl/bytecode.h"

#include "Engine/block.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/configrecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace Quillomere
{

namespace
{

// One object as gathered from the world block: its head chunk and the sub-records that follow it.
// Offsets count from the start of the block, where the block header lies, so no chunk has offset 0
// and 0 can mean none.
struct ObjectGroup
{
    uint32_t offHead = 0;
    uint16_t uNumber = 0;
    // Sets the length of the object's table, which runs from 0 to iHighest with gaps included:
    // sub-records 6 and 8 give iHighest 8 and nine entries.
    int16_t iHighest = 0;
    std::array<uint32_t, kHighestSubRecord + 1> aoffSub{}; // 0: absent
    uint32_t offParent = 0;                                // 0: none
    bool bReached = false;
};

std::string ObjectName(const ObjectGroup& g)
{
    return "object " + std::to_string(g.uNumber) + " (head at offset " + std::to_string(g.offHead) + ")";
}

// The least length a sub-record needs for the fields read at fixed places, with its counted list; 0 when it
// fits, else a description of the fault.
std::string CheckSubRecord(const uint8_t* pb, int16_t type, uint16_t cb)
{
    // cbNeed is 64 bits wide so that a large count times its entry size is compared whole with cb,
    // which ends at 65535.
    auto needs = [&](uint64_t cbNeed, const char* pszWhat) -> std::string
    {
        if (cbNeed <= cb)
            return {};
        return std::string("sub-record ") + std::to_string(type) + " (" + pszWhat + ") needs " +
               std::to_string(cbNeed) + " bytes but its chunk holds " + std::to_string(cb);
    };
    switch (type)
    {
    case kSubPlacement:
        return needs(kPlacementLength, "placement");
    case kSubTriggerProgram:
    case kSubEventProgram:
        return needs(kProgramMaskedLength, "program mask");
    case kSubMotion:
        return needs(kMotionLength, "motion");
    case kSubInitialPosition:
        return needs(kInitialPositionLength, "initial position");
    case kSubBoundsOverride:
        return needs(kBoundsOverrideLength, "bounds override");
    case kSubFogAmbient:
        return needs(kFogAmbientLength, "fog and ambient light");
    case kSubProperties:
        // The count at offset 4 may be read once the fixed part is known to fit; the same order
        // holds for the counted lists below.
        if (cb < 8)
            return needs(8, "property list");
        return needs(8 + uint64_t{kPropertyEntry} * LoadU16(pb + 4), "property list");
    case kSubAutoSounds:
    {
        if (cb < 6)
            return needs(6, "automatic sounds");
        // The count is signed here: a negative one stands for an empty list and needs just the six
        // fixed bytes.
        int16_t c = LoadI16(pb + 4);
        return needs(6 + uint64_t{kAutoSoundEntry} * static_cast<uint64_t>(c < 0 ? 0 : c),
                     "automatic sounds");
    }
    case kSubSoundMap:
        if (cb < 6)
            return needs(6, "sound map");
        // Two bytes follow for each counted entry, so a count of 3 needs 6 + 2 * 3 = 12 bytes.
        return needs(6 + 2 * uint64_t{LoadU16(pb + 4)}, "sound map");
    case kSubMessages:
    {
        if (cb < 6)
            return needs(6, "message list");
        // Messages vary in length, so the needed size is found by stepping through them. Each
        // takes 4 bytes plus the length stored in its second word: two messages with lengths 5 and
        // 0 move off from 6 to 15 to 19.
        uint32_t off = 6;
        for (uint32_t i = 0, c = LoadU16(pb + 4); i < c; ++i)
        {
            // The length word must lie inside the chunk before it is read. A last message whose
            // own bytes run over passes this test and is caught by the final needs(off).
            if (off + 4u > cb)
                return needs(off + 4u, "message list");
            off += 4u + LoadU16(pb + off + 2);
        }
        return needs(off, "message list");
    }
    case kSubInstruments:
    {
        // This list has no count: entries run until a negative first word. When the chunk ends
        // before such a word, the loop stops with off + 2 above cb, and the check after it reports
        // the fault.
        uint32_t off = 4;
        while (off + 2 <= cb && LoadI16(pb + off) >= 0)
            off += kInstrumentEntry;
        return needs(off + 2, "instrument list");
    }
    default:
        return {};
    }
}

} // namespace

void ClearObjectIndex(EngineState& state)
{
    // The 0xFF bytes make each 16-bit entry -1, which is below the 0 that an object with nothing
    // but its head has.
    std::memset(state.arena.Host(state.world.indexHighest), 0xFF, kObjectLimit * 2);
    std::memset(state.arena.Host(state.world.indexTables), 0, kObjectLimit * 4);
    // All objects' tables share one allocation, so one free releases them. The address is then set
    // to null, so that clearing twice does not free twice.
    if (state.world.subTables != kNullAddr)
        EngineFree(state.arena, state.world.subTables);
    state.world.subTables = kNullAddr;
    state.world.fogAmbient = kNullAddr;
}

// Works in three stages: scan the chunks into groups, check and walk the links, then write the
// tables and head fields. Nothing is written to the world block before all checks have passed, and
// the index is cleared at the start, so a refusal leaves it empty.
int32_t BuildObjectIndex(EngineState& state, EAddr world, uint32_t cbData)
{
    ClearObjectIndex(state);
    auto refuse = [&](const std::string& str)
    {
        state.strError = "world refused: " + str;
        return kEngineBadWorld;
    };
    const uint8_t* pb = state.arena.Span(world, cbData);
    if (!pb || cbData < kBlockHeaderSize)
        return refuse("the world block is missing or shorter than its header");
    std::string strError;
    if (!CheckBlock(pb, cbData, strError))
        return refuse(strError);

    // The flat run of object groups.
    std::vector<ObjectGroup> groups;
    // Keyed by the exact offset of each head, so a link into the middle of a chunk or to a
    // sub-record finds no entry and is refused.
    std::map<uint32_t, size_t> byOffset;
    std::vector<int32_t> byNumber(kObjectLimit, -1);
    ChunkWalker walker(pb, cbData, kBlockHeaderSize);
    ChunkInfo chunk;
    while (walker.Next(chunk))
    {
        const uint8_t* pbChunk = pb + chunk.off;
        if (chunk.type == kSubHead)
        {
            // The length is checked before the object number is read from the head.
            if (chunk.cb < ObjectHead::kMinLength)
                return refuse("head at offset " + std::to_string(chunk.off) + " is " +
                              std::to_string(chunk.cb) + " bytes, shorter than an object head (68)");
            ObjectGroup g;
            g.offHead = chunk.off;
            g.uNumber = LoadU16(pbChunk + ObjectHead::kNumber);
            g.aoffSub[0] = chunk.off;
            // This test must come before byNumber is indexed, as that vector has kObjectLimit
            // entries.
            if (g.uNumber >= kObjectLimit)
                return refuse(ObjectName(g) + ": object numbers end at 32699");
            // Together with the duplicate check this makes groups[0] the one object 0, which the
            // tree walk and the fog look-up at the end rely on.
            if (groups.empty() && g.uNumber != 0)
                return refuse(ObjectName(g) + ": the first object must be the root, object 0");
            if (byNumber[g.uNumber] >= 0)
                return refuse(ObjectName(g) + ": duplicate object number (first at offset " +
                              std::to_string(groups[byNumber[g.uNumber]].offHead) + ")");
            byNumber[g.uNumber] = static_cast<int32_t>(groups.size());
            byOffset[chunk.off] = groups.size();
            groups.push_back(g);
            continue;
        }
        if (groups.empty())
            return refuse("the first chunk (type " + std::to_string(chunk.type) + ") is not an object head");
        // A sub-record has no object number of its own; it belongs to the nearest head before it.
        ObjectGroup& g = groups.back();
        // Keeps the type inside aoffSub, which the next lines index with it.
        if (chunk.type > kHighestSubRecord)
            return refuse(ObjectName(g) + ": unknown sub-record type " + std::to_string(chunk.type) +
                          " at offset " + std::to_string(chunk.off));
        if (g.aoffSub[chunk.type] != 0)
            return refuse(ObjectName(g) + ": sub-record " + std::to_string(chunk.type) + " appears twice");
        std::string strFault = CheckSubRecord(pbChunk, chunk.type, chunk.cb);
        if (!strFault.empty())
            return refuse(ObjectName(g) + ": " + strFault);
        g.aoffSub[chunk.type] = chunk.off;
        if (chunk.type > g.iHighest)
            g.iHighest = chunk.type;
    }
    // The loop also stops at a fault in the chunk list, so reaching the proper end has to be asked
    // for separately.
    if (!walker.End())
        return refuse(walker.Error());
    if (groups.empty())
        return refuse("the world holds no objects");

    // The tree: every link is checked first, heads that links reach are counted, and then the tree is walked
    // from the root, without recursion. Heads no link reaches start trees of their own (objects without a
    // parent), so that no head's links go unchecked: an edit may link such an object into the tree later.
    struct Visit
    {
        size_t iGroup;
        uint32_t uDepth;
        uint32_t offParent;
    };
    auto target = [&](size_t iFrom, uint32_t offField, const char* pszLink, size_t& iTo,
                      std::string& strFault) -> bool
    {
        const ObjectGroup& g = groups[iFrom];
        int32_t rel = LoadI32(pb + g.offHead + offField);
        // Links are signed distances from the start of the head that holds them: a head at 500
        // with link -300 leads to 200. The sum is made in 64 bits so that it cannot wrap back into
        // the block, and is narrowed after the range test.
        int64_t off = int64_t{g.offHead} + rel;
        if (off < kBlockHeaderSize || off >= int64_t{cbData})
        {
            strFault = ObjectName(g) + ": " + pszLink + " offset " + std::to_string(rel) +
                       " points outside the block";
            return false;
        }
        auto it = byOffset.find(static_cast<uint32_t>(off));
        if (it == byOffset.end())
        {
            strFault = ObjectName(g) + ": " + pszLink + " offset " + std::to_string(rel) +
                       " does not point at an object head";
            return false;
        }
        iTo = it->second;
        return true;
    };
    constexpr std::pair<uint32_t, const char*> kLinks[] = {{ObjectHead::kNextSibling, "next-sibling"},
                                                           {ObjectHead::kFirstChild, "first-child"}};
    // Counts the links that lead to each head. A head with none cannot be reached from another, so
    // it must start a walk itself.
    std::vector<uint32_t> incoming(groups.size(), 0);
    for (size_t i = 0; i < groups.size(); ++i)
        for (auto [offField, pszLink] : kLinks)
        {
            if (LoadI32(pb + groups[i].offHead + offField) == 0)
                continue;
            size_t iTo = 0;
            std::string strFault;
            if (!target(i, offField, pszLink, iTo, strFault))
                return refuse(strFault);
            ++incoming[iTo];
        }
    // Whether group i is a or one of a's ancestors.
    auto isAncestorOrSelf = [&](size_t i, size_t a)
    {
        // Climbs the parents that the walk has recorded so far. The result chooses the wording of
        // the refusal, not whether the world is refused; the step limit ends the climb in any
        // case.
        uint32_t off = groups[a].offHead;
        for (uint32_t n = 0; n <= kMaxTreeDepth + 1 && off != 0; ++n)
        {
            size_t j = byOffset.at(off);
            if (j == i)
                return true;
            off = groups[j].offParent;
        }
        return false;
    };
    // Walks the tree below a head; the fault of the first bad link, or empty.
    auto walk = [&](size_t iStart) -> std::string
    {
        groups[iStart].bReached = true;
        // The start has depth 0 and no parent, and its siblings inherit both, so the whole
        // top-level chain is parentless.
        std::vector<Visit> stack{{iStart, 0, 0}};
        while (!stack.empty())
        {
            Visit v = stack.back();
            stack.pop_back();
            ObjectGroup& g = groups[v.iGroup];
            g.bReached = true;
            g.offParent = v.offParent;
            // Depth counts child links alone. A chain of a thousand siblings stays on one level,
            // while each step to a first child adds one.
            if (v.uDepth > kMaxTreeDepth)
                return std::string(ObjectName(g) + ": the tree is deeper than " +
                                   std::to_string(kMaxTreeDepth) + " levels");
            for (auto [offField, pszLink, bChild] :
                 {std::tuple{ObjectHead::kNextSibling, "next-sibling", false},
                  std::tuple{ObjectHead::kFirstChild, "first-child", true}})
            {
                if (LoadI32(pb + g.offHead + offField) == 0)
                    continue;
                size_t iTo = 0;
                std::string strFault;
                if (!target(v.iGroup, offField, pszLink, iTo, strFault))
                    return strFault;
                // A sibling shares this object's parent; a first child has this object as its
                // parent.
                uint32_t offParent = bChild ? g.offHead : v.offParent;
                if (groups[iTo].bReached)
                {
                    // Every object of one parent hangs in that parent's one chain, so a sibling link back to
                    // an object of the same parent closes a loop too.
                    bool bCycle =
                        isAncestorOrSelf(iTo, v.iGroup) || (!bChild && groups[iTo].offParent == v.offParent);
                    return std::string(ObjectName(g) + ": " + pszLink + " link to " +
                                       ObjectName(groups[iTo]) +
                                       (bCycle ? " makes a cycle" : " reaches that object a second time"));
                }
                // Marked when pushed, not when popped, so that a second link to a head still
                // waiting on the stack is seen. If both links of one object lead to the same head,
                // the sibling link marks it and the child link is refused.
                groups[iTo].bReached = true;
                groups[iTo].offParent = offParent;
                stack.push_back({iTo, bChild ? v.uDepth + 1 : v.uDepth, offParent});
            }
        }
        return {};
    };
    // The root's tree goes first, then each head that no link leads to. If such a tree links into
    // one already walked, the target is marked as reached and the world is refused.
    std::string strFault = walk(0);
    for (size_t i = 1; i < groups.size() && strFault.empty(); ++i)
        if (!groups[i].bReached && incoming[i] == 0)
            strFault = walk(i);
    if (!strFault.empty())
        return refuse(strFault);
    // A head still unreached has an incoming link, but no walk came to it. Its linkers are
    // unreached too, so following them backwards ends in a loop, such as 5 to 7 and back to 5.
    for (const ObjectGroup& g : groups)
        if (!g.bReached)
            return refuse(ObjectName(g) + ": its links make a cycle that no object outside it reaches");

    // The index: one block holds every object's table of sub-record addresses.
    uint64_t cTable = 0;
    // Highest types 0, 6 and 9 give 1 + 7 + 10 = 18 entries, hence 72 bytes.
    for (const ObjectGroup& g : groups)
        cTable += uint64_t(g.iHighest) + 1;
    EAddr tables = EngineAlloc(state.arena, static_cast<uint32_t>(cTable * 4));
    if (tables == kNullAddr)
    {
        state.strError = "out of memory for the object index";
        return kEngineNoMemory;
    }
    // Recorded at once, so that the next ClearObjectIndex frees the block.
    state.world.subTables = tables;
    uint8_t* pbWorld = state.arena.Host(world);
    EAddr table = tables;
    for (const ObjectGroup& g : groups)
    {
        // Turns block offsets into arena addresses. Types the object lacks keep a null entry, so a
        // table can be indexed directly by type up to iHighest.
        for (int k = 0; k <= g.iHighest; ++k)
            StoreU32(state.arena.Host(table + 4 * k), g.aoffSub[k] ? world + g.aoffSub[k] : kNullAddr);
        uint8_t* pbHead = pbWorld + g.offHead;
        // These three head fields belong to the run time: whatever the loaded block held there is
        // overwritten. Unlike the sibling and child links, the parent is an arena address, not a
        // distance.
        StoreU32(pbHead + ObjectHead::kParent, g.offParent ? world + g.offParent : kNullAddr);
        StoreU32(pbHead + ObjectHead::kSubTable, table);
        StoreI16(pbHead + ObjectHead::kHighestType, g.iHighest);
        StoreI16(state.arena.Host(state.world.indexHighest) + 2 * g.uNumber, g.iHighest);
        StoreU32(state.arena.Host(state.world.indexTables) + 4 * g.uNumber, table);
        // Steps over this object's entries to where the next table starts: 28 bytes for iHighest
        // 6.
        table += 4 * (g.iHighest + 1);
    }
    // The root's record alone sets this address; without one it stays null from ClearObjectIndex.
    if (groups[0].aoffSub[kSubFogAmbient])
        state.world.fogAmbient = world + groups[0].aoffSub[kSubFogAmbient];
    return kEngineOk;
}

int32_t InitWorld(EngineState& state, EAddr world, uint32_t cbData)
{
    // The result is held back until the clearing below is done; a refused world then skips the
    // program resets and the hooks.
    int32_t r = BuildObjectIndex(state, world, cbData);
    // Counters and hidden layers are cleared whatever the outcome; the markers survive a world start.
    std::memset(state.arena.Host(state.cells.counters), 0, kCounterCount * 4);
    std::memset(state.arena.Host(state.cells.hiddenLayers), 0, kHiddenLayerBytes);
    std::memset(state.arena.Host(state.cells.objectBytes), 0xFF, kObjectLimit);
    if (r != kEngineOk)
        return r;
    // Looks programs up through the index just built, so it cannot run before BuildObjectIndex has
    // succeeded.
    for (uint32_t n = 0; n < kObjectLimit; ++n)
    {
        for (int k : {kSubMainProgram, kSubTriggerProgram, kSubEventProgram})
        {
            EAddr program = state.SubRecord(n, k);
            if (program != kNullAddr)
                ResetObjectProgram(state, program);
        }
    }
    WorldStartHooks& hooks = state.worldStart;
    // Each hook may be unset and is then skipped; those present run in the order listed.
    for (const auto* pHook : {&hooks.closeFileSlots, &hooks.resetMessagePool, &hooks.closeDdeConversations})
        if (*pHook)
            (*pHook)();
    if ((state.uEngineFlags & 0x100) && hooks.relightWorld)
        hooks.relightWorld(state.ObjectHead(0), 0);
    if (state.views.uRunMode == kRunModeRunning && hooks.closeFocusDialogChain)
        hooks.closeFocusDialogChain();
    return kEngineOk;
}

int32_t ResetObjectProgram(EngineState& state, EAddr program)
{
    uint8_t* pbChunk = state.arena.Span(program, kChunkHead);
    if (!pbChunk)
        return -1;
    const int16_t type = LoadI16(pbChunk);
    const uint16_t cbChunk = LoadU16(pbChunk + 2);
    // A main program's code follows the 4-byte chunk head directly; the other two kinds have two
    // more bytes in front of it.
    const uint32_t offCode = type == kSubMainProgram ? 4 : 6;
    // The first span covered the chunk head alone. The length read from it must reach the code and
    // stay within the arena block before the whole chunk is handed on.
    if (cbChunk < offCode || !state.arena.Contains(program, cbChunk))
        return -1;
    RxlResetProgram(std::span<uint8_t>(pbChunk, cbChunk), offCode);
    return 0;
}

EAddr FindWorldChunk(const EngineState& state, uint16_t id, int16_t type)
{
    // Tested before the header size is added, since the sum would no longer look null.
    if (state.world.block == kNullAddr)
        return kNullAddr;
    return FindChunk(state.arena, id, type, state.world.block + kBlockHeaderSize);
}

EAddr FindShapeChunk(const EngineState& state, uint16_t id, int16_t type)
{
    if (state.world.shapes == kNullAddr)
        return kNullAddr;
    return FindChunk(state.arena, id, type, state.world.shapes + kBlockHeaderSize);
}

int32_t MoveBlockBytes(EngineState& state, EAddr position, uint32_t cbInsert, uint32_t cbRemove,
                       EAddr blockEnd, EAddr source, uint32_t cbAfter)
{
    // The value is -32768, so the result is negative as a 32-bit number and has bit 15 set in its
    // low word as well.
    constexpr int32_t kNoRoom = static_cast<int16_t>(0x8000);
    ArenaBlock block;
    if (!state.arena.Find(position, block) || blockEnd < position)
        return kNoRoom;
    // The room ends at blockEnd, and never past the block itself.
    uint64_t room = std::min<uint64_t>(blockEnd, uint64_t{block.addr} + block.cb);
    // The tail moves from position + cbRemove to position + cbInsert.
    if (uint64_t{position} + cbRemove + cbAfter > uint64_t{block.addr} + block.cb)
        return kNoRoom;
    // With 10 bytes inserted, 4 removed and 100 after them, the tail moves from position + 4 to
    // position + 10, and 110 bytes must fit before the room ends. The sums are 64-bit so that high
    // addresses do not wrap.
    if (uint64_t{position} + cbInsert + cbAfter > room)
        return kNoRoom;
    const uint8_t* pbSource = nullptr;
    if (source != kNullAddr)
    {
        // An unreadable source is turned down here, before any byte has moved.
        pbSource = state.arena.Span(source, cbInsert);
        if (!pbSource)
            return kNoRoom;
    }
    uint8_t* pb = state.arena.Host(position);
    // The source may lie inside the range that moves.
    std::vector<uint8_t> abInsert;
    if (pbSource)
        abInsert.assign(pbSource, pbSource + cbInsert);
    // Old and new place of the tail may overlap, hence memmove. It must run before the new bytes
    // are written, which could otherwise overwrite the start of the tail.
    std::memmove(pb + cbInsert, pb + cbRemove, cbAfter);
    if (pbSource)
        std::memcpy(pb, abInsert.data(), cbInsert);
    else
        std::memset(pb, 0, cbInsert);
    return static_cast<int32_t>(cbInsert + cbAfter);
}

namespace
{
bool IsIndexedHead(const EngineState& state, EAddr head, uint16_t& uNumber)
{
    const uint8_t* pb = state.arena.Span(head, ObjectHead::kMinLength);
    if (!pb || LoadI16(pb) != kSubHead)
        return false;
    uNumber = LoadU16(pb + ObjectHead::kNumber);
    // The index must lead back to this very address, so bytes that merely look like a head, such
    // as a copy of one, do not pass. uNumber is meaningful when the result is true.
    return state.ObjectHead(uNumber) == head;
}

// The head a link of a checked head leads to. Programs can write the link words, so the target is taken
// only when it is an indexed head.
EAddr Linked(const EngineState& state, EAddr head, uint32_t offField)
{
    // Reads the head without a check of its own, so callers pass one that IsIndexedHead has
    // accepted.
    int32_t rel = LoadI32(state.arena.Host(head) + offField);
    if (rel == 0)
        return kNullAddr;
    EAddr to = static_cast<EAddr>(int64_t{head} + rel);
    uint16_t uNumber = 0;
    return IsIndexedHead(state, to, uNumber) ? to : kNullAddr;
}

// Stores the distance from head to to, the form BuildObjectIndex reads: from 1000 to 1600 it is
// 600, and the other way -600. Zero is kept for no link.
void SetLink(EngineState& state, EAddr head, uint32_t offField, EAddr to)
{
    StoreI32(state.arena.Host(head) + offField,
             to == kNullAddr ? 0 : static_cast<int32_t>(int64_t{to} - head));
}
} // namespace

int32_t UnlinkObject(EngineState& state, EAddr head)
{
    uint16_t uNumber = 0;
    if (!IsIndexedHead(state, head, uNumber) || uNumber == 0)
        return -1;
    EAddr parent = LoadU32(state.arena.Host(head) + ObjectHead::kParent);
    uint16_t uOther = 0;
    if ((parent != kNullAddr && !IsIndexedHead(state, parent, uOther)) ||
        !IsIndexedHead(state, state.ObjectHead(0), uOther))
        return -1;
    // Fetched before anything changes, as the link word that holds it is cleared below.
    EAddr next = Linked(state, head, ObjectHead::kNextSibling);
    // The list it hangs in: the parent's children, or the top-level chain from the root.
    EAddr prev = kNullAddr;
    EAddr cursor = kNullAddr;
    // During the walk, offField in prev, or in parent while prev is null, names the link word that
    // led to cursor. That is the word to rewrite when cursor is the wanted head.
    uint32_t offField = ObjectHead::kFirstChild;
    if (parent != kNullAddr)
        cursor = Linked(state, parent, ObjectHead::kFirstChild);
    else
    {
        prev = state.ObjectHead(0);
        offField = ObjectHead::kNextSibling;
        cursor = Linked(state, prev, ObjectHead::kNextSibling);
    }
    // The tree was checked when it was indexed; the walk is bounded all the same.
    for (uint32_t n = 0; cursor != kNullAddr && cursor != head && n < kObjectLimit; ++n)
    {
        prev = cursor;
        offField = ObjectHead::kNextSibling;
        cursor = Linked(state, cursor, ObjectHead::kNextSibling);
    }
    // The head is not in the list its parent field names; nothing has been changed yet.
    if (cursor != head)
        return -1;
    // In a chain A, B, C under P, removing B makes A's next sibling C, while removing A makes P's
    // first child B. The removed object's own children stay attached, as its first-child link is
    // not touched.
    SetLink(state, prev != kNullAddr ? prev : parent, offField, next);
    SetLink(state, head, ObjectHead::kNextSibling, kNullAddr);
    StoreU32(state.arena.Host(head) + ObjectHead::kParent, kNullAddr);
    state.world.bModified = true;
    return 0;
}

int32_t RebaseObjectPosition(EngineState& state, int32_t, EAddr parent, EAddr head)
{
    uint16_t uNumber = 0, uParent = 0;
    if (!state.maths.objectToWorld || !state.maths.worldToObject || !IsIndexedHead(state, head, uNumber) ||
        (parent != kNullAddr && !IsIndexedHead(state, parent, uParent)))
        return -1;
    // Where the object's own origin lies in the world now...
    uint8_t* pb = state.arena.Host(head);
    int32_t x = 0, y = 0, z = 0;
    int16_t a = 0, b = 0, c = 0;
    // The point (0, 0, 0) in the object's own coordinates goes in, and its world coordinates come
    // back in the same variables.
    state.maths.objectToWorld(x, y, z, uNumber, 0, a, b, c);
    // ...is its position in the new parent's coordinates.
    if (parent != kNullAddr)
        state.maths.worldToObject(x, y, z, uParent);
    // Changes the position alone. The links and the parent field are left to the caller, which
    // relinks the object afterwards.
    StoreI32(pb + ObjectHead::kPosition, x);
    StoreI32(pb + ObjectHead::kPosition + 4, y);
    StoreI32(pb + ObjectHead::kPosition + 8, z);
    state.world.bModified = true;
    return 0;
}

int32_t LinkObjectIntoTree(EngineState& state, EAddr head)
{
    constexpr int32_t kMaxGroupDepth = 32;
    uint16_t uNumber = 0;
    if (!state.maths.objectToWorld || !state.maths.worldToObject || !IsIndexedHead(state, head, uNumber) ||
        uNumber == 0)
        return -1;
    auto origin = [&](uint16_t n, int64_t* ai)
    {
        int32_t x = 0, y = 0, z = 0;
        int16_t a = 0, b = 0, c = 0;
        state.maths.objectToWorld(x, y, z, n, 0, a, b, c);
        ai[0] = x;
        ai[1] = y;
        ai[2] = z;
    };
    int64_t aiObject[3];
    origin(uNumber, aiObject);
    EAddr best = kNullAddr;
    uint64_t uBestVolume = UINT64_MAX;
    // Starts at 1 because the root is the fallback, not a candidate.
    for (uint32_t n = 1; n < kObjectLimit; ++n)
    {
        EAddr candidate = state.ObjectHead(n);
        if (candidate == kNullAddr || candidate == head)
            continue;
        // A negative depth means the parent chain could not be followed. Passing this test also
        // makes the climb below sound, since ObjectDepth has checked each parent on the way up.
        int32_t depth = ObjectDepth(state, candidate);
        if (depth < 0 || depth >= kMaxGroupDepth)
            continue;
        bool bInside = false;
        // Climbs from the candidate towards the top. Meeting head on the way means the candidate
        // lies in its subtree, and linking there would close a loop.
        for (EAddr p = candidate; p != kNullAddr && !bInside;
             p = LoadU32(state.arena.Host(p) + ObjectHead::kParent))
            bInside = p == head;
        if (bInside)
            continue;
        const uint8_t* pb = state.arena.Host(candidate);
        int64_t aiCentre[3];
        origin(static_cast<uint16_t>(n), aiCentre);
        bool bHolds = true;
        uint64_t uVolume = 1;
        for (int axis = 0; axis < 3 && bHolds; ++axis)
        {
            // Widened before abs, because the lowest 32-bit value has no positive counterpart in
            // 32 bits. The borders count as inside: centre 100 and size 20 hold 80 to 120.
            int64_t half = std::abs(int64_t{LoadI32(pb + ObjectHead::kSize + 4 * axis)});
            bHolds = aiObject[axis] >= aiCentre[axis] - half && aiObject[axis] <= aiCentre[axis] + half;
            // Half sizes 10, 0 and 5 give 21 * 1 * 11 = 231; the + 1 keeps a flat box from having
            // volume 0. A product too large is held at the maximum, as a wrapped one could pass
            // for a small box.
            uVolume = uVolume > UINT64_MAX / (2 * uint64_t(half) + 1) ? UINT64_MAX
                                                                      : uVolume * (2 * uint64_t(half) + 1);
        }
        // The strict comparison lets the lower object number win between equal volumes.
        if (bHolds && uVolume < uBestVolume)
        {
            best = candidate;
            uBestVolume = uVolume;
        }
    }
    // The fallback is the root's head, not null: null would put the object in the top-level chain
    // instead of among the root's children.
    EAddr parent = best != kNullAddr ? best : state.ObjectHead(0);
    // Has to come before the relinking, while the old parent still determines where the object
    // lies in the world.
    if (RebaseObjectPosition(state, 0, parent, head) != 0)
        return -1;
    return LinkObjectUnder(state, head, parent);
}

int32_t InsertPrefsBytes(EngineState& state, uint32_t at, uint32_t cbInsert, uint32_t cbReplace,
                         const uint8_t* pbBytes)
{
    ArenaConfigBlock prefs = PreferencesBlock(state);
    return ConfigRecords(prefs).Splice(at, cbReplace, pbBytes, cbInsert) == ConfigEdit::Done ? 0 : -1;
}

int32_t ObjectDepth(const EngineState& state, EAddr head)
{
    uint16_t uNumber = 0;
    if (!IsIndexedHead(state, head, uNumber))
        return -1;
    int32_t depth = 0;
    for (EAddr p = LoadU32(state.arena.Host(head) + ObjectHead::kParent); p != kNullAddr;
         p = LoadU32(state.arena.Host(p) + ObjectHead::kParent))
    {
        // The count bounds the climb even if the parent fields form a loop, and each parent is
        // checked before its own parent field is read.
        if (++depth > static_cast<int32_t>(kMaxTreeDepth) || !IsIndexedHead(state, p, uNumber))
            return -1;
    }
    return depth;
}

int32_t LinkObjectUnder(EngineState& state, EAddr head, EAddr parent)
{
    uint16_t uNumber = 0;
    if (!IsIndexedHead(state, head, uNumber) || uNumber == 0)
        return -1;
    if (parent != kNullAddr)
    {
        // Also gives -1 for a parent that is not indexed, and ensures that the climb below ends.
        int32_t depth = ObjectDepth(state, parent);
        if (depth < 0 || depth + 1 > static_cast<int32_t>(kMaxTreeDepth))
            return -1;
        // Never under itself or its own subtree.
        for (EAddr p = parent; p != kNullAddr; p = LoadU32(state.arena.Host(p) + ObjectHead::kParent))
            if (p == head)
                return -1;
    }
    // An object that hangs in no list (one the tree did not reach) has nothing to unlink.
    UnlinkObject(state, head);
    EAddr list = parent != kNullAddr ? parent : state.ObjectHead(0);
    if (!IsIndexedHead(state, list, uNumber))
        return -1;
    uint32_t offField = parent != kNullAddr ? ObjectHead::kFirstChild : ObjectHead::kNextSibling;
    // Reads the list's first entry before the next line replaces it, or the rest of the list would
    // be lost. With A first under P, linking H gives P, H, A. The unlinking comes earlier so that
    // H, if it was first already, does not become its own sibling.
    SetLink(state, head, ObjectHead::kNextSibling, Linked(state, list, offField));
    SetLink(state, list, offField, head);
    StoreU32(state.arena.Host(head) + ObjectHead::kParent, parent);
    state.world.bModified = true;
    return 0;
}

} // namespace Quillomere
