// Print of scalars, sleep and the clocks.
#include "Hxl/Library/execfunc.h"

#include "Core/base/numfmt.h"
#include "Core/model/core.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"

#include <iostream>
#include <sstream>

namespace Quillomere
{

namespace HxlLibrary
{

namespace
{

// The world with that ID, or null; IDs below 1 name none.
CvxWorld* WorldOf(int32_t idWorld)
{
    // The universe pointer may be null, so it is tested before the lookup; callers see the same
    // null as for an unknown ID.
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    return idWorld > 0 && pUniverse != nullptr ? pUniverse->FindWorld(idWorld) : nullptr;
}

// World 2 and ID 17 with the label "Ent " give "Ent 2:17".
std::string PairText(const char* pszLabel, const CvxAttributeID& id)
{
    return std::string(pszLabel) + std::to_string(id.WorldID()) + ":" + std::to_string(id.ID());
}

} // namespace

void WriteLine(const std::string& strLine)
{
    std::cout << strLine << std::endl;
}

void PrintInt(CvxExecutorState* pState)
{
    // The second constructor argument is the byte size of the argument block and must match what
    // is read from it: 4 for an int, float or world ID, 8 for a double or an ID pair, 2 for a
    // char.
    CvxLibraryArguments args(pState, 4);
    WriteLine(std::to_string(args.Int()));
}

void PrintFloat(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    WriteLine(CvxFormatG(static_cast<double>(args.Float()), 6));
}

void PrintDouble(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    WriteLine(CvxFormatG(args.Double(), 12));
}

void PrintChar(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 2);
    WriteLine(CvxFormatQuotedChar(args.Char()));
}

void PrintEntity(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    WriteLine(PairText("Ent ", args.EntityID()));
}

void PrintAttribute(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    WriteLine(PairText("Attr ", args.AttributeID()));
}

void PrintWorld(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const int32_t idWorld = args.WorldID();
    std::ostringstream line;
    line << "World " << idWorld;
    // An ID that names no world is not an error here: the line keeps the number and just lacks the
    // quoted name, as in "World 3".
    if (const CvxWorld* pWorld = WorldOf(idWorld))
        line << " '" << pWorld->strName() << "'";
    WriteLine(line.str());
}

void Sleep(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    pState->Sleep(args.Double());
}

// The three clocks without arguments differ in their source: Time asks the executor state,
// RealTime the core's system time and ElapsedTime the state's world.
void Time(CvxExecutorState* pState)
{
    GetArgument(pState);
    pState->PushDouble(pState->CurrentTime());
}

void RealTime(CvxExecutorState* pState)
{
    GetArgument(pState);
    pState->PushDouble(CvxCore::GetSystemTime());
}

void ElapsedTime(CvxExecutorState* pState)
{
    GetArgument(pState);
    CvxWorld* pWorld = pState->pWorld();
    // A state without a world yields 0.0, so a double is pushed either way.
    pState->PushDouble(pWorld != nullptr ? pWorld->GetElapsedTime() : 0.0);
}

void ElapsedTimeOfWorld(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    CvxWorld* pWorld = WorldOf(args.WorldID());
    // Unlike ElapsedTime, a missing world is an error here. Fail is relied on to leave the
    // handler, since pWorld is dereferenced right after.
    if (pWorld == nullptr)
        Fail(pState, evxExecNoAttribute, __LINE__, kFamilyFunc);
    pState->PushDouble(pWorld->GetElapsedTime());
}

} // namespace HxlLibrary

} // namespace Quillomere
