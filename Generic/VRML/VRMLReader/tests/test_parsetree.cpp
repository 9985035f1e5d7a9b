// The parse tree and the value type table: values handed to field objects arrive as the file wrote them,
// handles are counted exactly, trees own what is linked below them, and the table's rows and creators.
#include "VRMLReader/tests/scanner_fixture.h"
#include "VRMLReader/typetable.h"

#include "VRMLNodes/vrmlevents.h"

#include "support/errors.h"

#include "Core/model/errorlist.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quillomere::Test
{
namespace
{

// The value as the field object of its type receives it: set through Data and Size, then read back.
template <class T>
T Delivered(CvxParseValue& value)
{
    // The bytes are passed through an untyped pointer and a size, so T must be the type that the
    // value really holds. GetValue is given the same size. The result is a T of its own, which
    // lives on after the local field is gone.
    CvxVRMLField<T> field;
    field.ForceSetValue(value.Data(), value.Size(), nullptr, 0);
    T result;
    field.GetValue(&result, value.Size());
    return result;
}

// The handle passed in is itself counted, so 1 means that nobody else holds the object.
int32_t References(const CvxObjectHandleBase& h)
{
    return CvxObjectHandleBase::ReferenceCount(h.Get());
}

TEST(VRMLParseValues, TimesKeepTheLiteralsDouble)
{
    // The numbers as the scanner delivers them.
    const SvxScan scan = ScanBody("1000000.1 1 2.5");
    // The scan puts one token before the three numbers and one after them, so the first number is
    // tokens[1].
    ASSERT_EQ(scan.tokens.size(), 5u);
    CvxParseSFTimeValue time(scan.tokens[1].dNumber, 2);
    // Chosen because a float cannot hold it: the nearest float is 1000000.125. Equality therefore
    // proves that the number was never narrowed on its way.
    EXPECT_EQ(Delivered<SvxVRMLSFTime>(time).m_value, 1000000.1);
    EXPECT_EQ(time.Size(), 8);

    // The values are gathered first and turned into an array in one go, the way a bracketed list
    // is read.
    CvxParseMultiValue<SvxVRMLSFTime> list(2);
    list.Append(SvxVRMLSFTime{scan.tokens[2].dNumber});
    list.Append(SvxVRMLSFTime{scan.tokens[3].dNumber});
    CvxParseMFValue<SvxVRMLSFTime> times(list.MakeArray(), 2);
    const CvxVRMLMFValue<SvxVRMLSFTime> a = Delivered<CvxVRMLMFValue<SvxVRMLSFTime>>(times);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ((*a.pObject())[0].m_value, 1.0);
    EXPECT_EQ((*a.pObject())[1].m_value, 2.5);
}

TEST(VRMLParseValues, ScalarsAndSharedValuesArriveAsWritten)
{
    CvxParseSFBoolValue b(1, 1);
    EXPECT_EQ(Delivered<SvxVRMLSFBool>(b).m_value, 1);
    CvxParseSFInt32Value i(-7, 1);
    EXPECT_EQ(Delivered<SvxVRMLSFInt32>(i).m_value, -7);
    CvxParseSFNodeValue n(CvxEntityID(3, 9), 1);
    EXPECT_EQ(Delivered<SvxVRMLSFNode>(n), CvxEntityID(3, 9));
    EXPECT_EQ(n.Size(), 8);

    // Red is 2, beyond the usual range of 0 to 1. It must arrive unchanged, as no clamping takes
    // place at this stage.
    CvxParseSFColorValue c(2.0f, 0.0f, 0.0f, 1.0f, 1);
    const SvxVRMLSFColor color = Delivered<SvxVRMLSFColor>(c);
    EXPECT_EQ(color.pObject()->RefR(), 2.0f);
    EXPECT_EQ(color.pObject()->RefA(), 1.0f);
    // The axis has length zero, so normalising it would fail or replace it. The numbers must come
    // through as written.
    CvxParseSFRotationValue r(0.0f, 0.0f, 0.0f, 1.0f, 1);
    // The handle returned here is a temporary that ends with this statement. The reference stays
    // valid because r keeps its own hold on the object.
    const SvxVRMLSFRotationStruct& rotation = Delivered<SvxVRMLSFRotation>(r).pObject()->Value();
    EXPECT_EQ(rotation.m_y, 0.0f);
    EXPECT_EQ(rotation.m_fAngle, 1.0f);
    CvxParseSFVec3fValue v(1.0f, 2.0f, 3.0f, 1);
    EXPECT_EQ(Delivered<SvxVRMLSFVec3F>(v).pObject()->z(), 3.0f);
}

TEST(VRMLParseValues, EachValueHoldsOneReferenceAndTheFieldItsOwn)
{
    // Held by pointer so that the value can be destroyed in the middle of the test while the field
    // lives on.
    auto pValue = std::make_unique<CvxParseSFColorValue>(0.5f, 0.5f, 0.5f, 1.0f, 1);
    const SvxVRMLSFColor held = pValue->Value();
    EXPECT_EQ(References(held), 2); // the value's and the copy above
    {
        CvxVRMLField<SvxVRMLSFColor> field;
        field.ForceSetValue(pValue->Data(), pValue->Size(), nullptr, 0);
        // The field added a reference of its own instead of borrowing the value's, which is what
        // lets the parse tree be deleted after the values are delivered.
        EXPECT_EQ(References(held), 3);
        pValue.reset();
        EXPECT_EQ(References(held), 2);
    }
    // The field has gone out of scope and given its reference back. A higher count would be a
    // leak.
    EXPECT_EQ(References(held), 1);
}

TEST(VRMLParseValues, ImagesArePaddedCutOrRefused)
{
    CvxErrorList errors;
    // "1 1 1 0xFF" as the scanner gives the numbers.
    const SvxScan scan = ScanBody("0xFF");
    const int32_t aPixel[] = {scan.tokens[1].iInteger};
    // The arguments are width, height, components, the pixel words with their number, the line for
    // messages and the error list.
    std::unique_ptr<CvxParseSFImageValue> pOne(CvxParseSFImageValue::Make(1, 1, 1, aPixel, 1, 3, &errors));
    ASSERT_NE(pOne, nullptr);
    const SvxVRMLSFImageStruct& one = Delivered<SvxVRMLSFImage>(*pOne).pObject()->Value();
    ASSERT_EQ(one.m_pixels.Count(), 1);
    // One component, so the word 0xFF is the pixel itself, 255.
    EXPECT_EQ((*one.m_pixels.pObject())[0].m_value, 255);
    EXPECT_EQ(ErrorCodes(errors).size(), 0u);

    // No pixel words: an empty image of that size.
    std::unique_ptr<CvxParseSFImageValue> pEmpty(CvxParseSFImageValue::Make(2, 2, 1, nullptr, 0, 3, &errors));
    ASSERT_NE(pEmpty, nullptr);
    // The size is kept although there are no pixels. This case is not padded and adds no message,
    // unlike the short list below.
    EXPECT_EQ(pEmpty->Value().pObject()->Value().m_cWidth, 2);
    EXPECT_EQ(pEmpty->Value().pObject()->Value().m_pixels.Count(), 0);

    const int32_t aThree[] = {1, 2, 3};
    // 2 x 2 asks for four pixels and three are given. The missing one becomes 0, with a warning.
    std::unique_ptr<CvxParseSFImageValue> pPadded(CvxParseSFImageValue::Make(2, 2, 1, aThree, 3, 4, &errors));
    ASSERT_NE(pPadded, nullptr);
    const CvxObjectDynArray<SvxVRMLSFInt32>& padded = *pPadded->Value().pObject()->Value().m_pixels.pObject();
    ASSERT_EQ(padded.Count(), 4);
    EXPECT_EQ(padded[2].m_value, 3);
    EXPECT_EQ(padded[3].m_value, 0);
    // 1 x 2 asks for two pixels, so the third word is dropped, again with a warning.
    std::unique_ptr<CvxParseSFImageValue> pCut(CvxParseSFImageValue::Make(1, 2, 1, aThree, 3, 5, &errors));
    ASSERT_NE(pCut, nullptr);
    EXPECT_EQ(pCut->Value().pObject()->Value().m_pixels.Count(), 2);

    // Five components are more than an image can have, and a negative width is no size. Both give
    // null and not a repaired image.
    EXPECT_EQ(CvxParseSFImageValue::Make(1, 1, 5, aPixel, 1, 6, &errors), nullptr);
    EXPECT_EQ(CvxParseSFImageValue::Make(-1, 1, 1, aPixel, 1, 7, &errors), nullptr);
    // 100000 x 100000 is 10,000,000,000 pixels, more than a 32-bit count can hold. The product
    // must not wrap round to a small number that would pass.
    EXPECT_EQ(CvxParseSFImageValue::Make(100000, 100000, 1, aPixel, 1, 8, &errors), nullptr);
    // Two warnings for the padded and the cut image, then three errors for the refused ones, in
    // the order of the calls.
    EXPECT_EQ(ErrorCodes(errors), (std::vector<int32_t>{10000, 10000, 20000, 20000, 20000}));
}

TEST(VRMLParseValues, NodeAndStringListsKeepTheirValuesInOrder)
{
    // [ NULL Group { } ]: NULL carries no node, the node statement one SFNode value.
    CvxParseVRMLTreeNode nodes(4);
    (new CvxParseSFNodeValue(CvxEntityID(1, 42), 4))->LinkLastChild(&nodes);
    // The array is built from the children of the type asked for, in the order in which they were
    // linked.
    const CvxVRMLMFValue<SvxVRMLSFNode> a = MakeListArray<CvxParseSFNodeValue>(nodes);
    ASSERT_EQ(a.Count(), 1);
    EXPECT_EQ((*a.pObject())[0], CvxEntityID(1, 42));

    const SvxScan scan = ScanBody("\"a\" \"b\"");
    CvxParseVRMLTreeNode strings(2);
    for (const char16_t* psz : {u"a", u"b"})
        (new CvxParseSFStringValue(new CvxObjectString(CvxString(psz)), 2))->LinkLastChild(&strings);
    (new CvxParseIdentifier(CvxString(u"not a string"), 2))->LinkLastChild(&strings);
    // The identifier linked last is not a string value, so it is passed over and the count stays
    // at 2.
    const CvxVRMLMFValue<SvxVRMLSFString> s = MakeListArray<CvxParseSFStringValue>(strings);
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(*(*s.pObject())[0].pObject(), CvxString(u"a"));
    EXPECT_EQ(*(*s.pObject())[1].pObject(), CvxString(u"b"));
}

TEST(VRMLParseTree, NodesOwnWhatIsLinkedBelowThemAndDeclarationsTheirValues)
{
    // Starts without an object and later takes a second hold on the string, which makes the
    // deletion of the tree visible through the count.
    SvxVRMLSFString watched(kVRMLNoValue);
    {
        auto pBody = std::make_unique<CvxParseVRMLTreeNode>(1);
        auto* pIndex = new CvxParseVRMLFieldIndex(3, 1);
        pIndex->LinkLastChild(pBody.get());
        auto* pValue = new CvxParseSFStringValue(new CvxObjectString(CvxString(u"y")), 1);
        pValue->LinkLastChild(pIndex);
        watched = pValue->Value();
        // One reference is the tree's value, the other is watched.
        EXPECT_EQ(References(watched), 2);
    }
    // Deleting the body deleted the field index and its value with it.
    EXPECT_EQ(References(watched), 1);

    // A declaration deletes its value; an interface made from it takes the value over once it is released.
    auto* pDeclaration = new CvxParseVRMLNamedFieldWithValue(evxSFFloat, CvxString(u"size"),
                                                             new CvxParseSFFloatValue(2.0f, 5), 5);
    CvxParseVRMLInterface interface(*pDeclaration, evxInterfaceField);
    // Must come before the delete. Both objects point to the same value until now, and the
    // declaration's destructor would take it away from the interface.
    pDeclaration->ReleaseValue();
    delete pDeclaration;
    ASSERT_NE(interface.Value(), nullptr);
    // Position and name are read after the declaration is deleted, so the interface must have
    // copies of them.
    EXPECT_EQ(interface.Position(), 5);
    EXPECT_EQ(interface.strName(), CvxString(u"size"));
    EXPECT_EQ(interface.Kind(), evxInterfaceField);
    EXPECT_EQ(Delivered<SvxVRMLSFFloat>(*interface.Value()).m_value, 2.0f);
}

TEST(VRMLTypeTable, RowsAndCreators)
{
    // The rows are filled in at run time, so this call has to come before the table is read.
    InitVRMLTypeTable();
    const auto table = VRMLTypeTable();
    ASSERT_EQ(table.size(), 20u);
    EXPECT_EQ(table[14].strName, CvxString(u"MFNode"));
    // MFNode falls out of the sequence: counting from 281 in row 0, row 14 would get 295, but that
    // token belongs to row 15. Computing a token from the row number would therefore go wrong; it
    // has to be looked up.
    EXPECT_EQ(table[14].iFieldToken, 300);
    EXPECT_EQ(table[14].iISToken, 320);
    EXPECT_EQ(table[13].strName, CvxString(u"MFInt32"));
    EXPECT_EQ(table[13].strInSignature, CvxString(u"(!i)v"));
    EXPECT_EQ(table[13].strOutSignature, CvxString(u"(i)v"));
    EXPECT_EQ(table[15].iFieldToken, 295);
    EXPECT_EQ(table[19].iISToken, 319);
    EXPECT_EQ(table[3].strInSignature, CvxString(u"(ovrmlSFImageSvxVRMLTypeTrans(&i,&i,&i,&!i))v"));
    // A type below the table gives token 0 instead of a read outside the rows.
    EXPECT_EQ(VRMLTypeFieldToken(-1), 0);
    EXPECT_EQ(VRMLTypeISToken(-1), 0);
    EXPECT_EQ(VRMLTypeFieldToken(0), 281);

    EXPECT_EQ(CvxParseVRMLNamedField(static_cast<EvxEventType>(-1), CvxString(u"f"), 1).strInSignature(),
              CvxString(u"()v"));
    // The last row is 19, so 20 is the first number past the end. The creator returns null for it.
    EXPECT_EQ(CvxParseVRMLNamedField(static_cast<EvxEventType>(20), CvxString(u"f"), 1).CreateField(),
              nullptr);
    std::unique_ptr<CvxVRMLEvent> pOut(
        CvxParseVRMLNamedField(evxSFTime, CvxString(u"t"), 1).CreateEventOut());
    EXPECT_NE(dynamic_cast<CvxVRMLEventOut<SvxVRMLSFTime>*>(pOut.get()), nullptr);
    std::unique_ptr<CvxVRMLEvent> pExposed(
        CvxParseVRMLNamedField(evxMFColor, CvxString(u"c"), 1).CreateExposedField());
    // The concrete type is checked, since a row with the creator of a neighbouring type would
    // still return an event that is not null.
    EXPECT_NE(dynamic_cast<CvxVRMLExposedField<CvxVRMLMFValue<SvxVRMLSFColor>>*>(pExposed.get()), nullptr);
    std::unique_ptr<CvxVRMLEvent> pIn(CvxParseVRMLNamedField(evxMFNode, CvxString(u"n"), 1).CreateEventIn());
    EXPECT_EQ(pIn->EventType(), evxMFNode);
}

} // namespace
} // namespace Quillomere::Test
