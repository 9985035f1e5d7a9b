// The script functions of the geometry interfaces (vertices, normals, texture coordinates, colours, facets,
// cull hints): their native bodies and their tables.
#include "Core/script/geomhxl.h"

#include "Core/interfaces/geominterfaces.h"
#include "Core/model/polyfacet.h"
#include "Core/script/hxlnative.h"

namespace Quillomere
{

namespace
{

using HxlNative::HandleValue;
using HxlNative::kArgsT;

// The argument blocks of the signatures below.
constexpr int32_t kArgsTT = 16;                 // (T,T)
// 12 bytes: 8 for the attribute ID and 4 for the int.
constexpr int32_t kArgsTI = HxlNative::kArgsTX; // (T,I)
// 8 + 4 + 4 bytes. It happens to equal the size of (T,T), but the two blocks are read differently,
// so each keeps its own constant.
constexpr int32_t kArgsTII = 16;                // (T,I,I)
// 8 + 4 + 4 + 4 bytes: a handle and a reference number each fill one 4-byte slot, whatever they
// name.
constexpr int32_t kArgsTJJRef = 20;             // (T,J,J,&f)

// The source names that the interfaces' errors carry.
constexpr const char* kGeometryFile = "ifgeometry";
constexpr const char* kColorFile = "ifcolor";
constexpr const char* kCullHintFile = "ifcullhint";

// The error of a missing attribute names the line of the function that resolved it.
#define VX_RESOLVE(I, id, file) HxlNative::ResolveAt<I>(pState, (id), (file), __LINE__)

// A new shared array whose elements are new shared values made from the elements of a, its handle pushed. The
// handle owns the array from the start, so nothing is left behind when memory runs out half-way.
template <class Value, class T>
void PushValueArray(CvxExecutorState* pState, const CvxContiguousArray<T>& a)
{
    auto* pArray = new CvxObjectDynArray<CvxObjectHandleBase>();
    CvxObjectHandleBase hArray(pArray);
    // The count is set even when it is 0, so a source without elements gives the program a handle
    // to an empty array and not the null handle.
    pArray->SetCount(a.Count());
    for (int32_t i = 0; i < a.Count(); ++i)
        pArray->Data()[i] = CvxObjectHandleBase(new Value(a.Data()[i]));
    // The push sets hArray to 0 and the stack's word takes over its reference, so the destructor
    // of hArray has nothing left to release. If the push throws because the stack is full, hArray
    // is still the owner.
    pState->PushObjectHandle(hArray);
}

// A new shared array of n ints copied from pai (empty when pai is null or n is not positive), its handle
// pushed.
void PushIntArray(CvxExecutorState* pState, const int32_t* pai, int32_t n)
{
    auto* pArray = new CvxObjectDynArray<int32_t>();
    CvxObjectHandleBase hArray(pArray);
    // A list can be missing although the facet has vertices: null with n = 3 gives an empty array,
    // not three zeros. The program still gets a handle it can ask for its count.
    if (pai != nullptr && n > 0)
    {
        pArray->SetCount(n);
        for (int32_t i = 0; i < n; ++i)
            pArray->Data()[i] = pai[i];
    }
    pState->PushObjectHandle(hArray);
}

// ---- vertices ---------------------------------------------------------------------------------------------

void VertexNumVertices(CvxExecutorState* pState)
{
    // The constructor takes the block off the stack before anything is pushed. With the top at 100
    // and an adjustment of 0, the 8 bytes from 92 are copied out, the top becomes 92 and the int
    // result is stored there.
    CvxExecutorArguments args(pState, kArgsT);
    CvxVertexInterface* pVertices = VX_RESOLVE(CvxVertexInterface, args.AttributeID(), kGeometryFile);
    // The count is that of the array VertexVertices hands out, because both ask the interface for
    // the same list without a context.
    pState->PushInt(pVertices->Vertices(nullptr).Count());
}

void VertexVertices(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsT);
    CvxVertexInterface* pVertices = VX_RESOLVE(CvxVertexInterface, args.AttributeID(), kGeometryFile);
    PushValueArray<CvxObjectVector>(pState, pVertices->Vertices(nullptr));
}

// ---- normals ----------------------------------------------------------------------------------------------

void NormalNumNormals(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsT);
    CvxNormalInterface* pNormals = VX_RESOLVE(CvxNormalInterface, args.AttributeID(), kGeometryFile);
    // The signature has no vertices to offer, so the interface is asked with an empty array. The
    // count need not match the array from NormalNormals, which passes real vertices.
    const CvxContiguousArray<CvxVector3D> avecNone;
    pState->PushInt(pNormals->Normals(avecNone, nullptr).Count());
}

void NormalNormals(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTT);
    // Both IDs are taken in statements of their own, in signature order. As arguments of one call
    // they could be read in either order, and the two attributes would be swapped.
    const CvxAttributeID idNormals = args.AttributeID();
    const CvxAttributeID idVertices = args.AttributeID();
    CvxNormalInterface* pNormals = VX_RESOLVE(CvxNormalInterface, idNormals, kGeometryFile);
    CvxVertexInterface* pVertices = VX_RESOLVE(CvxVertexInterface, idVertices, kGeometryFile);
    // The second attribute serves only to supply the vertices that the first one's normals are
    // asked for.
    PushValueArray<CvxObjectVector>(pState, pNormals->Normals(pVertices->Vertices(nullptr), nullptr));
}

// ---- texture coordinates ----------------------------------------------------------------------------------

void TexCoordNumCoordinates(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsT);
    CvxTexCoordInterface* pCoordinates = VX_RESOLVE(CvxTexCoordInterface, args.AttributeID(), kGeometryFile);
    pState->PushInt(pCoordinates->Coordinates(nullptr).Count());
}

void TexCoordCoordinates(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsT);
    CvxTexCoordInterface* pCoordinates = VX_RESOLVE(CvxTexCoordInterface, args.AttributeID(), kGeometryFile);
    PushValueArray<CvxObjectVector>(pState, pCoordinates->Coordinates(nullptr));
}

// ---- colours ----------------------------------------------------------------------------------------------

void ColorNumColors(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsT);
    CvxColorInterface* pColors = VX_RESOLVE(CvxColorInterface, args.AttributeID(), kColorFile);
    pState->PushInt(pColors->Colors(nullptr).Count());
}

void ColorColors(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsT);
    CvxColorInterface* pColors = VX_RESOLVE(CvxColorInterface, args.AttributeID(), kColorFile);
    PushValueArray<CvxObjectColor>(pState, pColors->Colors(nullptr));
}

void ColorColorChanged(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTI);
    const CvxAttributeID id = args.AttributeID();
    // Read after the ID, as the block is laid out; the stamp goes to the interface unchanged and
    // its answer is pushed as it comes.
    const int32_t iStamp = args.Int();
    CvxColorInterface* pColors = VX_RESOLVE(CvxColorInterface, id, kColorFile);
    pState->PushInt(pColors->ColorChanged(iStamp, nullptr));
}

// ---- facets -----------------------------------------------------------------------------------------------

void FacetNumFacets(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTI);
    const CvxAttributeID id = args.AttributeID();
    const int32_t iKind = args.Int();
    CvxFacetInterface* pFacets = VX_RESOLVE(CvxFacetInterface, id, kGeometryFile);
    pState->PushInt(pFacets->NumFacets(iKind, nullptr));
}

// The facet functions of the form (T,I,I): the attribute, the facet index and the list kind.
struct SvxFacetArguments
{
    // Borrowed for the length of one native call; the struct releases nothing.
    CvxFacetInterface* pFacets;
    int32_t h;
    int32_t iKind;
};

// Takes the whole 16-byte block, so a facet function calls it exactly once and afterwards only
// pushes its result. A second call would take 16 bytes more from the stack.
SvxFacetArguments TakeFacetArguments(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTII);
    const CvxAttributeID id = args.AttributeID();
    const int32_t h = args.Int();
    const int32_t iKind = args.Int();
    // The macro expands here, so a missing attribute is reported with this line whichever of the
    // facet functions was called.
    return {VX_RESOLVE(CvxFacetInterface, id, kGeometryFile), h, iKind};
}

void FacetNumVertices(CvxExecutorState* pState)
{
    const SvxFacetArguments a = TakeFacetArguments(pState);
    pState->PushInt(a.pFacets->NumVertices(a.h, a.iKind, nullptr));
}

// An index list of a facet: as many ints as the facet has vertices.
template <const int32_t* (CvxFacetInterface::*List)(int32_t, int32_t, CvxContextInterface*)>
void FacetIndexList(CvxExecutorState* pState)
{
    const SvxFacetArguments a = TakeFacetArguments(pState);
    // The interface returns a bare pointer without a length, so the count has to be asked for with
    // the same facet and kind as the list. A facet with 4 vertices gives 4 ints from each list it
    // has.
    const int32_t n = a.pFacets->NumVertices(a.h, a.iKind, nullptr);
    // List is a template argument, not a parameter, so each instance keeps the plain form of a
    // native function and can stand in the table.
    PushIntArray(pState, (a.pFacets->*List)(a.h, a.iKind, nullptr), n);
}

void FacetMaterialRef(CvxExecutorState* pState)
{
    const SvxFacetArguments a = TakeFacetArguments(pState);
    pState->PushInt(a.pFacets->MaterialRef(a.h, a.iKind, nullptr));
}

void FacetActivationTag(CvxExecutorState* pState)
{
    const SvxFacetArguments a = TakeFacetArguments(pState);
    pState->PushInt(a.pFacets->ActivationTag(a.h, a.iKind, nullptr));
}

// ---- cull hints -------------------------------------------------------------------------------------------

void CullHintIntersects(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, kArgsTJJRef);
    const CvxAttributeID id = args.AttributeID();
    // The local handles now own the references that the stack's words owned. They keep both
    // vectors alive during the test and release them on every way out, also when resolving the
    // attribute throws.
    const CvxObjectHandleBase hOrigin(args.Handle());
    const CvxObjectHandleBase hDirection(args.Handle());
    // Only a number, kept as such: the float is looked up and checked again at each access, and no
    // address is held across the call to the attribute.
    const uint32_t uDistance = args.Reference();
    CvxCullHintInterface* pHint = VX_RESOLVE(CvxCullHintInterface, id, kCullHintFile);
    // The attribute writes the distance into a float of ours, which goes to the referenced float afterwards;
    // a null reference receives nothing.
    float fDistance = uDistance != 0 ? pState->ReadFloat(uDistance) : 0.0f;
    // fDistance goes in with the program's own value. If that was 5.0 and the attribute leaves it
    // alone, 5.0 is written back and the program sees no change.
    const int32_t iHit =
        pHint->Intersects(HandleValue<CvxObjectVector>(hOrigin.Get()),
                          HandleValue<CvxObjectVector>(hDirection.Get()), &fDistance, nullptr);
    // Number 0 names no entry and writing through it would throw code 8, hence the test. The write
    // does not depend on iHit.
    if (uDistance != 0)
        pState->WriteFloat(uDistance, fDistance);
    pState->PushInt(iHit);
}

#undef VX_RESOLVE

// The signature and the handler must change together: the argument types have to add up to the
// block size the handler takes, and the result type has to match what it pushes.
constexpr SvxHxlFunction kVertexFunctions[] = {
    {"VertexInterface@NumVertices", "(T)i", &VertexNumVertices},
    {"VertexInterface@Vertices", "(T)!j", &VertexVertices},
};
constexpr SvxHxlFunction kNormalFunctions[] = {
    {"NormalInterface@NumNormals", "(T)i", &NormalNumNormals},
    {"NormalInterface@Normals", "(T,T)!j", &NormalNormals},
};
// NumFacets takes 12 bytes, the others 16 through TakeFacetArguments. The four list functions
// differ only in the member function they are instantiated with.
constexpr SvxHxlFunction kFacetFunctions[] = {
    {"FacetInterface@NumFacets", "(T,I)i", &FacetNumFacets},
    {"FacetInterface@NumVertices", "(T,I,I)i", &FacetNumVertices},
    {"FacetInterface@GetVertices", "(T,I,I)!i", &FacetIndexList<&CvxFacetInterface::GetVertices>},
    {"FacetInterface@GetNormals", "(T,I,I)!i", &FacetIndexList<&CvxFacetInterface::GetNormals>},
    {"FacetInterface@GetTexCoords", "(T,I,I)!i", &FacetIndexList<&CvxFacetInterface::GetTexCoords>},
    {"FacetInterface@GetColors", "(T,I,I)!i", &FacetIndexList<&CvxFacetInterface::GetColors>},
    {"FacetInterface@MaterialRef", "(T,I,I)i", &FacetMaterialRef},
    {"FacetInterface@ActivationTag", "(T,I,I)i", &FacetActivationTag},
};
constexpr SvxHxlFunction kTexCoordFunctions[] = {
    {"TexCoordInterface@NumCoordinates", "(T)i", &TexCoordNumCoordinates},
    {"TexCoordInterface@Coordinates", "(T)!j", &TexCoordCoordinates},
};
// Colors pushes an array of CvxObjectColor values, hence "!g" where the vector arrays have "!j".
constexpr SvxHxlFunction kColorFunctions[] = {
    {"ColorInterface@NumColors", "(T)i", &ColorNumColors},
    {"ColorInterface@Colors", "(T)!g", &ColorColors},
    {"ColorInterface@ColorChanged", "(T,I)i", &ColorColorChanged},
};
constexpr SvxHxlFunction kCullHintFunctions[] = {
    {"CullHintInterface@Intersects", "(T,J,J,&f)i", &CullHintIntersects},
};

} // namespace

// The span views the constant table without copying it; the table has static storage, so the
// caller may keep the span. The same holds for the functions below.
std::span<const SvxHxlFunction> VertexInterfaceHxlFunctions()
{
    return kVertexFunctions;
}

std::span<const SvxHxlFunction> NormalInterfaceHxlFunctions()
{
    return kNormalFunctions;
}

std::span<const SvxHxlFunction> TexCoordInterfaceHxlFunctions()
{
    return kTexCoordFunctions;
}

std::span<const SvxHxlFunction> ColorInterfaceHxlFunctions()
{
    return kColorFunctions;
}

std::span<const SvxHxlFunction> FacetInterfaceHxlFunctions()
{
    return kFacetFunctions;
}

std::span<const SvxHxlFunction> CullHintInterfaceHxlFunctions()
{
    return kCullHintFunctions;
}

} // namespace Quillomere
