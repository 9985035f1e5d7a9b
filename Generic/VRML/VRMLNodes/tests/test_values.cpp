// The VRML value types: codes, names and sizes, the defaults of new event objects, MF arrays (storage,
// copies, renumbering), the native-property writers of every type, and the rules of the native path.
#include "VRMLNodes/tests/vrml_fixture.h"

#include "Core/model/renumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// One expected row per event type: its code, its VRML name and the byte size that callers pass
// with a value of that type.
struct SvxTypeRow
{
    EvxEventType type;
    const char* pszName;
    int32_t cSize;
};

// The row position is the type code, so a new type has to go in at the index equal to its code.
// Only SFNode, a pair of IDs, and SFTime, a double, take 8 bytes. The other types take 4, and so
// do all MF types whatever their element is: MFTime is 4 although SFTime is 8.
const SvxTypeRow kTypes[] = {
    {evxSFBool, "SFBool", 4},         {evxSFColor, "SFColor", 4},   {evxSFFloat, "SFFloat", 4},
    {evxSFImage, "SFImage", 4},       {evxSFInt32, "SFInt32", 4},   {evxSFNode, "SFNode", 8},
    {evxSFRotation, "SFRotation", 4}, {evxSFString, "SFString", 4}, {evxSFTime, "SFTime", 8},
    {evxSFVec2f, "SFVec2f", 4},       {evxSFVec3f, "SFVec3f", 4},   {evxMFColor, "MFColor", 4},
    {evxMFFloat, "MFFloat", 4},       {evxMFInt32, "MFInt32", 4},   {evxMFNode, "MFNode", 4},
    {evxMFRotation, "MFRotation", 4}, {evxMFString, "MFString", 4}, {evxMFTime, "MFTime", 4},
    {evxMFVec2f, "MFVec2f", 4},       {evxMFVec3f, "MFVec3f", 4},
};

class VRMLValues : public VRMLTest
{
};

TEST_F(VRMLValues, EveryKindOfEveryTypeAnswersItsCodeAndTheOneSharedName)
{
    // This has to stop the test, not merely report, because the loop below indexes kTypes up to
    // kVRMLTypeCount and would read past a shorter table.
    ASSERT_EQ(std::size(kTypes), size_t(kVRMLTypeCount));
    for (int32_t code = 0; code < kVRMLTypeCount; ++code)
    {
        const SvxTypeRow& row = kTypes[code];
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(row.type, code);
        EXPECT_EQ(VRMLTypeName(row.type).Latin1(), row.pszName);
        EXPECT_EQ(VRMLValueSize(row.type), row.cSize);
        for (int32_t iKind = 0; iKind < 4; ++iKind)
        {
            std::unique_ptr<CvxVRMLEvent> pEvent(NewEvent(iKind, code));
            ASSERT_NE(pEvent, nullptr) << iKind;
            EXPECT_EQ(pEvent->EventType(), row.type);
            // The addresses are compared, not the text: each event hands out a reference to the
            // one string VRMLTypeName returns, with no copy of its own.
            EXPECT_EQ(&pEvent->strTypeName(), &VRMLTypeName(row.type));
            // A new event's last time lies just below zero, so even an event sent at time 0 is
            // later than it.
            EXPECT_EQ(pEvent->LastTime(), -0.00001);
        }
    }
    // Codes run from 0 to 19, so 20 is the first one past the end. It and evxNoEventType both give
    // an empty name.
    EXPECT_EQ(VRMLTypeName(static_cast<EvxEventType>(20)).Length(), 0);
    EXPECT_EQ(VRMLTypeName(evxNoEventType).Length(), 0);
}

TEST_F(VRMLValues, NewEventsHoldTheDefaultOfTheirType)
{
    CvxVRMLField<SvxVRMLSFRotation> rotation;
    // kVRMLNoValue makes a holder without an object. The non-null check after GetValue therefore
    // proves that the object came from the event and not from the holder's own construction.
    SvxVRMLSFRotation r(kVRMLNoValue);
    rotation.GetValue(&r, 4);
    ASSERT_NE(r.pObject(), nullptr);
    EXPECT_EQ(r.pObject()->Value().m_x, 0.0f);
    // The default rotation is not all zeros: its axis is (0, 1, 0) with angle 0, so it still has
    // an axis of length 1.
    EXPECT_EQ(r.pObject()->Value().m_y, 1.0f);
    EXPECT_EQ(r.pObject()->Value().m_z, 0.0f);
    EXPECT_EQ(r.pObject()->Value().m_fAngle, 0.0f);

    CvxVRMLEventIn<SvxVRMLSFImage> image;
    SvxVRMLSFImage i(kVRMLNoValue);
    image.GetValue(&i, 4);
    ASSERT_NE(i.pObject(), nullptr);
    const SvxVRMLSFImageStruct& s = i.pObject()->Value();
    EXPECT_EQ(s.m_cWidth, 0);
    EXPECT_EQ(s.m_cHeight, 0);
    EXPECT_EQ(s.m_cComponents, 0);
    // An image without pixels still has a pixel array object; empty is told by a count of 0, not
    // by a null pointer.
    ASSERT_NE(s.m_pixels.pObject(), nullptr);
    EXPECT_EQ(s.m_pixels.Count(), 0);

    CvxVRMLEventOut<SvxVRMLSFColor> color;
    SvxVRMLSFColor c(kVRMLNoValue);
    color.GetValue(&c, 4);
    ASSERT_NE(c.pObject(), nullptr);
    // Alpha starts at 1 while red starts at 0, so zeroed memory would not be a correct default
    // colour.
    EXPECT_EQ(c.pObject()->Alpha(), 1.0f);
    EXPECT_EQ(c.pObject()->Red(), 0.0f);

    CvxVRMLExposedField<SvxVRMLSFString> text;
    SvxVRMLSFString t(kVRMLNoValue);
    text.GetValue(&t, 4);
    ASSERT_NE(t.pObject(), nullptr);
    EXPECT_EQ(t.pObject()->Length(), 0);

    CvxVRMLField<SvxVRMLSFNode> node;
    // The holder starts as (7, 7), so it can only read as null afterwards if GetValue really
    // overwrote it.
    SvxVRMLSFNode n(7, 7);
    node.GetValue(&n, 8);
    EXPECT_TRUE(n.IsNull());

    // Every MF event has an empty array of its own.
    CvxVRMLField<CvxVRMLMFValue<SvxVRMLSFVec3F>> first;
    CvxVRMLField<CvxVRMLMFValue<SvxVRMLSFVec3F>> second;
    CvxVRMLMFValue<SvxVRMLSFVec3F> a(kVRMLNoValue);
    CvxVRMLMFValue<SvxVRMLSFVec3F> b(kVRMLNoValue);
    first.GetValue(&a, 4);
    second.GetValue(&b, 4);
    ASSERT_NE(a.pObject(), nullptr);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_NE(a.Get(), b.Get());
}

TEST_F(VRMLValues, AnMFArrayKeepsItsElementsWithinOneStorageAndZeroesNewStorage)
{
    CvxVRMLMFValue<SvxVRMLSFFloat> value;
    CvxObjectDynArray<SvxVRMLSFFloat>& a = value.Mutable();
    a.SetCount(10);
    for (int32_t i = 0; i < 10; ++i)
        a.Data()[i].m_value = static_cast<float>(i + 1);
    // Shrinking to 5 and growing back to 10 stays within one storage, and elements 5 to 9 still
    // hold 6 to 10. SetCount does not clear what it uncovers, so code that grows an array again
    // must not count on default elements.
    a.SetCount(5);
    a.SetCount(10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(a.Data()[i].m_value, static_cast<float>(i + 1)) << i;
    // Capacity is larger than the count asked for: 40 elements get 64 places, 10 get 32. Going
    // from 40 down to 10 therefore moves the elements to smaller storage, and the first ten values
    // must survive both moves.
    a.SetCount(40);
    EXPECT_EQ(a.Capacity(), 64);
    a.SetCount(10);
    EXPECT_EQ(a.Capacity(), 32);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(a.Data()[i].m_value, static_cast<float>(i + 1)) << i;
    // This reads past the count of 10 on purpose, up to the capacity of 32: the places in the new
    // storage that received no element must be zero.
    for (int32_t i = 10; i < 32; ++i)
        EXPECT_EQ(a.Data()[i].m_value, 0.0f) << i;
}

TEST_F(VRMLValues, GrowingAnArrayOfHandlesGivesEveryStorageElementADefaultObjectOfItsOwn)
{
    CvxVRMLMFValue<SvxVRMLSFString> value;
    CvxObjectDynArray<SvxVRMLSFString>& a = value.Mutable();
    a.SetCount(1);
    ASSERT_EQ(a.Capacity(), 32);
    std::vector<int32_t> aHandles;
    // The loop runs over the capacity, not the count. Only one element is in use, yet all 32
    // places must hold an object, since a later SetCount within this storage uncovers them as they
    // are.
    for (int32_t i = 0; i < a.Capacity(); ++i)
    {
        const CvxObjectString* p = a.Data()[i].pObject();
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->Length(), 0);
        aHandles.push_back(a.Data()[i].Get());
    }
    std::sort(aHandles.begin(), aHandles.end());
    // After sorting, equal handles would be neighbours, and std::unique returns the end only if it
    // found none. So the 32 handles all differ and no two places share a string.
    EXPECT_EQ(std::unique(aHandles.begin(), aHandles.end()), aHandles.end());
}

TEST_F(VRMLValues, CopiesOfEventsHoldNewValueObjectsThatShareWhatTheirTypeShares)
{
    CvxVRMLExposedField<CvxVRMLMFValue<SvxVRMLSFVec3F>> vectors;
    CvxVRMLMFValue<SvxVRMLSFVec3F> three;
    // Indexing through Mutable() grows the array: it starts empty, and writing at 0, 1 and 2
    // leaves a count of 3.
    for (int32_t i = 0; i < 3; ++i)
        three.Mutable()[i] = SvxVRMLSFVec3F(new CvxObjectVector(float(i), 0.0f, 0.0f));
    vectors.SetValue(&three, 4, 1.0, nullptr, 0, 0);
    // Duplicate returns a new event that the caller owns, so it goes straight into a unique_ptr.
    // The resets further down free the previous copy.
    std::unique_ptr<CvxVRMLEvent> pCopy(vectors.Duplicate());
    CvxVRMLMFValue<SvxVRMLSFVec3F> copied(kVRMLNoValue);
    pCopy->GetValue(&copied, 4);
    ASSERT_EQ(copied.Count(), 3);
    EXPECT_NE(copied.Get(), three.Get());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(copied.pObject()->Data()[i].Get(), three.pObject()->Data()[i].Get()) << i;

    CvxVRMLEventOut<SvxVRMLSFString> text;
    SvxVRMLSFString hello(new CvxObjectString("hello"));
    text.SetValue(&hello, 4, 1.0, nullptr, 0, 0);
    pCopy.reset(text.Duplicate());
    SvxVRMLSFString copiedText(kVRMLNoValue);
    pCopy->GetValue(&copiedText, 4);
    // A string has nothing below it to share, so its copy is a new object with equal text.
    EXPECT_NE(copiedText.Get(), hello.Get());
    EXPECT_EQ(copiedText.pObject()->Latin1(), "hello");

    CvxVRMLField<SvxVRMLSFImage> image;
    SvxVRMLSFImage picture;
    picture.Mutable().Value().m_cWidth = 2;
    // Writing pixel 1 of an empty array makes two pixels, so there is a real pixel array for the
    // copy to share.
    picture.Mutable().Value().m_pixels.Mutable()[1].m_value = 0xff00ff;
    image.SetValue(&picture, 4, 1.0, nullptr, 0, 0);
    pCopy.reset(image.Duplicate());
    SvxVRMLSFImage copiedImage(kVRMLNoValue);
    pCopy->GetValue(&copiedImage, 4);
    EXPECT_NE(copiedImage.Get(), picture.Get());
    EXPECT_EQ(copiedImage.pObject()->Value().m_cWidth, 2);
    // The image object is new but its pixel array is the same one. Pixels must therefore be
    // changed through Mutable(), which is what keeps the two images apart.
    EXPECT_EQ(copiedImage.pObject()->Value().m_pixels.Get(), picture.pObject()->Value().m_pixels.Get());
}

// --- native writers ---------------------------------------------------------------------------------------

// Sends one value of each single type from a field that mirrors the probe's property 3.
template <class T>
std::vector<std::string> WritesOf(CvxWorld* pWorld, CvxAttrTestProbe* pProbe, const T& value)
{
    CvxVRMLField<T> field;
    const int32_t idNative[] = {kPropIDNativeAttribute};
    // Mirroring needs two settings: the ID of the native attribute and the property path in
    // aPropertyID. With the path left empty, nothing would be written.
    field.SetPropertyValue(idNative, CvxPropertyValueInt(pProbe->ID()));
    field.aPropertyID()[0] = 3;
    // The log is cleared last before the send, so the returned lines belong to this one value.
    pProbe->m_astrWrites.clear();
    T v(value);
    // The size follows the type, 8 for SFTime and SFNode and 4 for the rest. The time 2.5 is what
    // each logged write shows after the @ sign.
    field.SetValue(&v, VRMLValueSize(TvxVRMLType<T>::kType), 2.5, pWorld, 0, 0);
    return pProbe->m_astrWrites;
}

using Writes = std::vector<std::string>;

TEST_F(VRMLValues, EverySingleTypeWritesItsTimedPropertyValueAndRotationAndImageWriteNothing)
{
    CvxAttrTestProbe* pProbe = NewProbe(NewNode());
    const CvxEntityID idNode(m_pWorld->ID(), 42);
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFBool{1}), Writes{"3,0: int 1 @2.5"});
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFInt32{-7}), Writes{"3,0: int -7 @2.5"});
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFFloat{0.5f}), Writes{"3,0: float 0.5 @2.5"});
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFTime{12.25}), Writes{"3,0: double 12.25 @2.5"});
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFNode(idNode)),
              Writes{"3,0: entity " + std::to_string(m_pWorld->ID()) + " 42 @2.5"});
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFColor(new CvxObjectColor(0.25f, 0.5f, 0.75f, 1.0f))),
              Writes{"3,0: color 0.25 0.5 0.75 1 @2.5"});
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFString(new CvxObjectString("text"))),
              Writes{"3,0: string text @2.5"});
    // Native properties receive a 2D vector as a 3D one, with z set to 0.
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFVec2F(new CvxObjectVector2D(1.0f, 2.0f))),
              Writes{"3,0: vector 1 2 0 @2.5"});
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFVec3F(new CvxObjectVector(1.0f, 2.0f, 3.0f))),
              Writes{"3,0: vector 1 2 3 @2.5"});
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFRotation()), Writes{});
    EXPECT_EQ(WritesOf(m_pWorld, pProbe, SvxVRMLSFImage()), Writes{});
}

TEST_F(VRMLValues, AnMFValueWritesItsCountThenEachElementAndLeavesThePathEndAtZero)
{
    CvxAttrTestProbe* pProbe = NewProbe(NewNode());
    CvxContiguousArray<int32_t> path;
    path[0] = 5;
    // The last path entry is where the writer puts the element index. It starts as 7 to show that
    // its old value neither reaches a write nor survives the call.
    path[1] = 7;

    CvxVRMLMFValue<SvxVRMLSFFloat> floats;
    floats.Mutable()[0].m_value = 1.5f;
    floats.Mutable()[1].m_value = 2.5f;
    // The count goes first, under index -1 and without a time. The elements follow under 0 and 1
    // with time 3, so the native array has its new size before the first element arrives.
    CvxVRMLMFValue<SvxVRMLSFFloat>::SetTimedNativeArray(floats, *pProbe, path, 3.0);
    EXPECT_EQ(pProbe->m_astrWrites, (Writes{"5,-1: int 2", "5,0: float 1.5 @3", "5,1: float 2.5 @3"}));
    EXPECT_EQ(path[1], 0);

    pProbe->m_astrWrites.clear();
    // An empty array still writes its count of 0; without that the attribute would not learn that
    // the array is now empty.
    CvxVRMLMFValue<SvxVRMLSFVec2F>::SetTimedNativeArray(CvxVRMLMFValue<SvxVRMLSFVec2F>(), *pProbe, path, 3.0);
    EXPECT_EQ(pProbe->m_astrWrites, Writes{"5,-1: int 0"});

    pProbe->m_astrWrites.clear();
    CvxVRMLMFValue<SvxVRMLSFVec2F> flat;
    flat.Mutable()[0] = SvxVRMLSFVec2F(new CvxObjectVector2D(4.0f, 5.0f));
    CvxVRMLMFValue<SvxVRMLSFVec2F>::SetTimedNativeArray(flat, *pProbe, path, 3.0);
    EXPECT_EQ(pProbe->m_astrWrites, (Writes{"5,-1: int 1", "5,0: vector 4 5 0 @3"}));

    pProbe->m_astrWrites.clear();
    CvxVRMLMFValue<SvxVRMLSFRotation> rotations;
    // Rotations have no element writer, but the count is written all the same: three elements give
    // the single line "5,-1: int 3".
    rotations.Mutable().SetCount(3);
    CvxVRMLMFValue<SvxVRMLSFRotation>::SetTimedNativeArray(rotations, *pProbe, path, 3.0);
    EXPECT_EQ(pProbe->m_astrWrites, Writes{"5,-1: int 3"});
}

TEST_F(VRMLValues, IntAndVectorArraysGoWholeToAnAttributeThatTakesThemAndElementWiseOtherwise)
{
    CvxAttrTestProbe* pProbe = NewProbe(NewNode());
    // Makes the probe accept a whole int or vector array in one write.
    pProbe->m_fTakesArrays = true;
    CvxContiguousArray<int32_t> path;
    path[0] = 5;
    path[1] = 7;
    const auto ArrayWrites = [&](const auto& value)
    {
        pProbe->m_astrWrites.clear();
        // SetTimedNativeArray is static, so the value type is recovered from the argument. The
        // path check after it covers the whole-array route as well as the element-wise one.
        std::remove_cvref_t<decltype(value)>::SetTimedNativeArray(value, *pProbe, path, 3.0);
        EXPECT_EQ(path[1], 0);
        return pProbe->m_astrWrites;
    };

    CvxVRMLMFValue<SvxVRMLSFInt32> ints;
    ints.Mutable()[0].m_value = 4;
    ints.Mutable()[1].m_value = -1;
    // A whole array goes to index -1, the place otherwise used for the count, and is logged
    // without a time.
    EXPECT_EQ(ArrayWrites(ints), Writes{"5,-1: ints 4 -1"});
    CvxVRMLMFValue<SvxVRMLSFVec3F> vectors;
    vectors.Mutable()[0] = SvxVRMLSFVec3F(new CvxObjectVector(1.0f, 2.0f, 3.0f));
    vectors.Mutable()[1] = SvxVRMLSFVec3F(new CvxObjectVector(-4.0f, 0.5f, 6.0f));
    EXPECT_EQ(ArrayWrites(vectors), Writes{"5,-1: vectors 1 2 3; -4 0.5 6"});
    CvxVRMLMFValue<SvxVRMLSFVec2F> flat;
    flat.Mutable()[0] = SvxVRMLSFVec2F(new CvxObjectVector2D(4.0f, 5.0f));
    EXPECT_EQ(ArrayWrites(flat), Writes{"5,-1: vectors 4 5 0"});
    // An empty array is its count alone; other kinds, and an array with an element that names no value,
    // go element by element.
    EXPECT_EQ(ArrayWrites(CvxVRMLMFValue<SvxVRMLSFInt32>()), Writes{"5,-1: int 0"});
    CvxVRMLMFValue<SvxVRMLSFFloat> floats;
    floats.Mutable()[0].m_value = 1.5f;
    EXPECT_EQ(ArrayWrites(floats), (Writes{"5,-1: int 1", "5,0: float 1.5 @3"}));
    // One element without a value rules out the whole-array write. The count stays 2 and element 0
    // is written, while element 1 is passed over, so the later indexes would not shift.
    vectors.Mutable()[1] = SvxVRMLSFVec3F(kVRMLNoValue);
    EXPECT_EQ(ArrayWrites(vectors), (Writes{"5,-1: int 2", "5,0: vector 1 2 3 @3"}));

    // A refused array stops nothing, as a refused element does not.
    path[0] = CvxAttrTestProbe::kRefused;
    // The refusal must not leave the call as an exception, and the path end must be 0 even then,
    // because the check inside ArrayWrites still runs.
    EXPECT_EQ(ArrayWrites(ints), Writes{});
}

// An array of vectors or colours as a file gives it: plain values, no element objects yet.
template <class S, class P>
CvxVRMLMFValue<S> PlainArray(std::initializer_list<P> values)
{
    typename CvxVRMLPlainArray<S>::CvxValues block;
    // The count must be set before copying: std::copy writes through a bare pointer and does not
    // grow the block.
    block.SetCount(static_cast<int32_t>(values.size()));
    std::copy(values.begin(), values.end(), block.Data());
    return CvxVRMLMFValue<S>::FromPlain(std::move(block));
}

TEST_F(VRMLValues, PlainArraysWriteAsTheirElementObjectsWouldWithoutMakingThem)
{
    CvxAttrTestProbe* pProbe = NewProbe(NewNode());
    CvxContiguousArray<int32_t> path;
    path[0] = 5;
    path[1] = 7;
    const auto ArrayWrites = [&](const auto& value, bool fTakesArrays)
    {
        pProbe->m_fTakesArrays = fTakesArrays;
        pProbe->m_astrWrites.clear();
        std::remove_cvref_t<decltype(value)>::SetTimedNativeArray(value, *pProbe, path, 3.0);
        EXPECT_EQ(path[1], 0);
        // pPlain() is non-null only until the element objects are made, and asking for pObject()
        // makes them. A writer must therefore read the plain values directly to pass here.
        EXPECT_NE(value.pPlain(), nullptr) << "writing made the element objects";
        return pProbe->m_astrWrites;
    };
    const auto vectors =
        PlainArray<SvxVRMLSFVec3F>({CvxVector3D(1.0f, 2.0f, 3.0f), CvxVector3D(-4.0f, 0.5f, 6.0f)});
    const auto flat = PlainArray<SvxVRMLSFVec2F>({CvxVector2D(4.0f, 5.0f)});
    const auto colours = PlainArray<SvxVRMLSFColor>({CvxTransparentColor(0.5f, 0.25f, 1.0f, 1.0f)});
    EXPECT_EQ(ArrayWrites(vectors, true), Writes{"5,-1: vectors 1 2 3; -4 0.5 6"});
    EXPECT_EQ(ArrayWrites(vectors, false),
              (Writes{"5,-1: int 2", "5,0: vector 1 2 3 @3", "5,1: vector -4 0.5 6 @3"}));
    EXPECT_EQ(ArrayWrites(flat, true), Writes{"5,-1: vectors 4 5 0"});
    EXPECT_EQ(ArrayWrites(flat, false), (Writes{"5,-1: int 1", "5,0: vector 4 5 0 @3"}));
    // Colours have no whole-array write, so even a probe that takes arrays gets the count and then
    // each element.
    EXPECT_EQ(ArrayWrites(colours, true), (Writes{"5,-1: int 1", "5,0: color 0.5 0.25 1 1 @3"}));
    // The element type is spelled out because an empty brace list gives the compiler nothing to
    // deduce it from.
    EXPECT_EQ(ArrayWrites(PlainArray<SvxVRMLSFVec3F, CvxVector3D>({}), true), Writes{"5,-1: int 0"});

    // The same arrays as element objects write the same.
    pProbe->m_fTakesArrays = true;
    pProbe->m_astrWrites.clear();
    CvxVRMLMFValue<SvxVRMLSFColor> objects;
    objects.Mutable()[0] = SvxVRMLSFColor(new CvxObjectColor(0.5f, 0.25f, 1.0f, 1.0f));
    CvxVRMLMFValue<SvxVRMLSFColor>::SetTimedNativeArray(objects, *pProbe, path, 3.0);
    EXPECT_EQ(pProbe->m_astrWrites, (Writes{"5,-1: int 1", "5,0: color 0.5 0.25 1 1 @3"}));
}

TEST_F(VRMLValues, APlainArrayMakesItsElementsWhenAskedAndCopiesStayApart)
{
    auto points = PlainArray<SvxVRMLSFVec3F>({CvxVector3D(1.0f, 2.0f, 3.0f), CvxVector3D(4.0f, 5.0f, 6.0f)});
    EXPECT_EQ(points.Count(), 2);
    // Copy() makes a separate value object, whereas the plain copy construction of shared below
    // takes another hold on the same one. The rest of the test depends on this difference.
    const CvxVRMLMFValue<SvxVRMLSFVec3F> copy = points.Copy();
    EXPECT_NE(copy.Get(), points.Get());
    EXPECT_NE(copy.pPlain(), nullptr) << "a copy of plain values stays plain";
    const CvxVRMLMFValue<SvxVRMLSFVec3F> shared = points;

    // Asking for the elements makes an object of its own for each, holding its value.
    const CvxObjectDynArray<SvxVRMLSFVec3F>* pArray = points.pObject();
    ASSERT_NE(pArray, nullptr);
    EXPECT_EQ(points.pPlain(), nullptr);
    ASSERT_EQ(pArray->Count(), 2);
    EXPECT_NE(pArray->Data()[0].Get(), pArray->Data()[1].Get());
    EXPECT_EQ(*pArray->Data()[1].pObject(), CvxVector3D(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(points.pObject(), pArray) << "the elements are made once";
    EXPECT_EQ(points.pObject()->Data()[0].Get(), pArray->Data()[0].Get());

    // A change through one holder of a shared array leaves the other holder and the copy alone.
    points.Mutable()[0] = SvxVRMLSFVec3F(new CvxObjectVector(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(*shared.pObject()->Data()[0].pObject(), CvxVector3D(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(*points.pObject()->Data()[0].pObject(), CvxVector3D(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(*copy.pObject()->Data()[0].pObject(), CvxVector3D(1.0f, 2.0f, 3.0f));

    // Only holder: the change is made in the array itself, which is still read as its elements.
    auto own = PlainArray<SvxVRMLSFVec2F>({CvxVector2D(1.0f, 2.0f)});
    // Mutable() also turns plain values into elements before the change, so growing from 1 to 3
    // keeps (1, 2) at index 0.
    own.Mutable().SetCount(3);
    EXPECT_EQ(own.Count(), 3);
    EXPECT_EQ(own.pPlain(), nullptr);
    EXPECT_EQ(static_cast<const CvxVector2D&>(*own.pObject()->Data()[0].pObject()), CvxVector2D(1.0f, 2.0f));
}

TEST_F(VRMLValues, AnEmptyPathWritesNothingAndARefusedPropertyStopsNoSend)
{
    CvxAttrEventInfo* pTable = NewNode();
    CvxAttrTestProbe* pProbe = NewProbe(pTable);
    auto* pFloat = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTable, u"a");
    Mirror(pFloat, pProbe, {});
    SetFloat(pFloat, 1.0f, 1.0, m_pWorld);
    auto* pArray = Add<CvxVRMLEventIn<CvxVRMLMFValue<SvxVRMLSFFloat>>>(pTable, u"b");
    Mirror(pArray, pProbe, {});
    CvxVRMLMFValue<SvxVRMLSFFloat> floats;
    // With a path, two floats would give three writes: the count and both elements. Here there
    // must be none.
    floats.Mutable().SetCount(2);
    pArray->SetValue(&floats, 4, 1.0, m_pWorld, 0, 0);
    EXPECT_EQ(pProbe->m_astrWrites, Writes{});
    // The array writer puts an element index at the path's end, so this checks that an empty path
    // was not lengthened by the send.
    EXPECT_EQ(pArray->aPropertyID().Count(), 0);

    // A property the native attribute refuses is passed over; the destinations are still served.
    auto* pRefused = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(pTable, u"c");
    Mirror(pRefused, pProbe, {CvxAttrTestProbe::kRefused});
    CvxAttrEventInfo* pTarget = NewNode();
    CvxAttrTestProbe* pTargetProbe = NewProbe(pTarget);
    pRefused->AddDestination(EntityOf(pTarget), PublicID(u"d"));
    // The refusal has to be caught inside the send. If it escaped, the destination would not be
    // served either.
    EXPECT_NO_THROW(SetFloat(pRefused, 2.0f, 2.0, m_pWorld));
    ASSERT_EQ(pTargetProbe->m_aDeliveries.size(), 1u);
    EXPECT_EQ(pTargetProbe->m_aDeliveries[0].f, 2.0f);
}

TEST_F(VRMLValues, TheValuePropertyWritesIntoAValueOfTheEventsOwnAndNeverIntoOneItShares)
{
    CvxVRMLField<CvxVRMLMFValue<SvxVRMLSFFloat>> floats;
    CvxVRMLMFValue<SvxVRMLSFFloat> held;
    // Writing at index 1 makes the array {0, 4}; the untouched element 0 is what later shows
    // whether the shared array was written.
    held.Mutable()[1].m_value = 4.0f;
    floats.SetValue(&held, 4, 1.0, nullptr, 0, 0);
    const int32_t element[] = {kPropIDValue, 0};
    // The event shares held's array at this point, so the write must first give it its own.
    // Afterwards the event has {9, 4} and held still has {0, 4}.
    floats.SetPropertyValue(element, CvxPropertyValueFloat(9.0f));
    EXPECT_EQ(held.pObject()->Data()[0].m_value, 0.0f) << "a shared array was written";
    CvxPropertyValueFloat f(-1.0f);
    floats.GetPropertyValue(element, &f);
    EXPECT_EQ(f.Float(), 9.0f);
    const int32_t second[] = {kPropIDValue, 1};
    floats.GetPropertyValue(second, &f);
    EXPECT_EQ(f.Float(), 4.0f);
    // Reads past the end leave the value alone; a count beyond any array is refused.
    const int32_t past[] = {kPropIDValue, 5};
    // f still holds 4 from the previous read, and a read at index 5 of a two-element array neither
    // changes it nor throws.
    floats.GetPropertyValue(past, &f);
    EXPECT_EQ(f.Float(), 4.0f);
    // Index -1 addresses the count, as it does in the native writers. A count of kMaxElements + 1
    // must throw instead of resizing the array.
    const int32_t count[] = {kPropIDValue, -1};
    EXPECT_THROW(floats.SetPropertyValue(count, CvxPropertyValueInt(kMaxElements + 1)),
                 XvxPropertyValueIndex);

    CvxVRMLEventOut<SvxVRMLSFImage> image;
    SvxVRMLSFImage picture;
    image.SetValue(&picture, 4, 1.0, nullptr, 0, 0);
    const int32_t width[] = {kPropIDImageWidth};
    const int32_t pixel[] = {kPropIDImagePixels, 2};
    image.SetPropertyValue(width, CvxPropertyValueInt(3));
    // Two levels have to be separated here, the image and the pixel array inside it. If only the
    // image were copied, this write would show up in picture's pixels.
    image.SetPropertyValue(pixel, CvxPropertyValueInt(0x00ff00));
    EXPECT_EQ(picture.pObject()->Value().m_cWidth, 0);
    EXPECT_EQ(picture.pObject()->Value().m_pixels.Count(), 0);
    CvxPropertyValueInt i(0);
    image.GetPropertyValue(width, &i);
    EXPECT_EQ(i.Int(), 3);
    const int32_t pixels[] = {kPropIDImagePixels, -1};
    image.GetPropertyValue(pixels, &i);
    // Writing pixel 2 of an empty array grew it to three pixels, whatever the width and height
    // say.
    EXPECT_EQ(i.Int(), 3);
}

// --- renumbering ------------------------------------------------------------------------------------------

TEST_F(VRMLValues, RenumberingTranslatesNodeReferencesAndLeavesAnArraySharedWithAnotherHolderAlone)
{
    CvxRenumber renumber;
    renumber.AddAttributeID(5, 50);
    renumber.AddAttributeID(6, 60);
    // World and attribute IDs are translated independently, and an ID without an entry stays as it
    // is: (1, 5) becomes (2, 50), but (1, 7) becomes (2, 7).
    renumber.AddWorldID(1, 2);

    CvxVRMLMFValue<SvxVRMLSFNode> nodes;
    nodes.Mutable()[0] = SvxVRMLSFNode(1, 5);
    nodes.Mutable()[1] = SvxVRMLSFNode(1, 7);
    CvxVRMLMFValue<SvxVRMLSFNode> held(nodes);
    // Both holders share one array here, so nodes must take its own before translating; held keeps
    // the old IDs until it is renumbered itself.
    nodes.Renumber(renumber);
    EXPECT_EQ(nodes.pObject()->Data()[0], SvxVRMLSFNode(2, 50));
    EXPECT_EQ(nodes.pObject()->Data()[1], SvxVRMLSFNode(2, 7));
    EXPECT_EQ(held.pObject()->Data()[0], SvxVRMLSFNode(1, 5)) << "another holder's array changed";
    // Renumbered again through the other holder, the first translation is not applied twice.
    held.Renumber(renumber);
    EXPECT_EQ(held.pObject()->Data()[0], SvxVRMLSFNode(2, 50));

    CvxVRMLField<SvxVRMLSFNode> node;
    SvxVRMLSFNode six(1, 6);
    node.SetValue(&six, 8, 1.0, nullptr, 0, 0);
    node.Renumber(renumber);
    SvxVRMLSFNode out;
    node.GetValue(&out, 8);
    // A single node reference is translated inside the event's value: (1, 6) is read back as (2,
    // 60).
    EXPECT_EQ(out, SvxVRMLSFNode(2, 60));

    CvxVRMLMFValue<SvxVRMLSFString> strings;
    strings.Mutable().SetCount(2);
    const int32_t hBefore = strings.Get();
    strings.Renumber(renumber);
    // Strings hold no node references, so renumbering must leave the array object itself in place.
    // The unchanged handle shows that no needless copy was made.
    EXPECT_EQ(strings.Get(), hBefore);
}

} // namespace
} // namespace Quillomere::Test
