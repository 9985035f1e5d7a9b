// The struct value types through the stack: vector and colour arithmetic, matrices with their tags, property
// access with missing owners, and print.
#include "Hxl/Library/tests/librarystack.h"

namespace Quillomere::Test
{

namespace
{

// The object comes back as a bare base pointer with no owner yet, so each call hands it straight
// to the stack or wraps it in a handle.
template <class O, class... A>
CvxObject* New(A... a)
{
    return new O(a...);
}

// Returning a vector lets one EXPECT_EQ compare the four channels and print them all on failure.
// The comparison is exact, which works because the expected values, such as 0.5 and 1, have exact
// float forms.
std::vector<float> Channels(const CvxTransparentColor& c)
{
    return {c.Red(), c.Green(), c.Blue(), c.Alpha()};
}

std::vector<float> Components(const CvxVector3D& v)
{
    return {v.x(), v.y(), v.z()};
}

} // namespace

using Values = LibraryWorld;

TEST_F(Values, ColoursCompositeAndScale)
{
    // Two opaque colours count equally, so red plus blue gives (1 + 0) / 2 = 0.5 in both channels,
    // and alpha stays 1 instead of adding up to 2.
    S().New(New<CvxObjectColor>(1.0f, 0.0f, 0.0f, 1.0f)).New(New<CvxObjectColor>(0.0f, 0.0f, 1.0f, 1.0f));
    S().Call(u"operator+", u"(G,G)g");
    EXPECT_EQ(Channels(S().ResultValue<CvxObjectColor>()), (std::vector<float>{0.5f, 0.0f, 0.5f, 1.0f}));
    // With both alphas zero there is no weight to divide by. The expected result is the plain
    // mean, (1 + 0) / 2 = 0.5 for each colour channel, with alpha still 0 and no NaN.
    S().New(New<CvxObjectColor>(1.0f, 1.0f, 1.0f, 0.0f)).New(New<CvxObjectColor>(0.0f, 0.0f, 0.0f, 0.0f));
    S().Call(u"operator+", u"(G,G)g");
    EXPECT_EQ(Channels(S().ResultValue<CvxObjectColor>()), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.0f}));
    // The value form of multiplication leaves alpha alone: the colour channels go from 0.5 to 1,
    // while alpha stays 0.5.
    S().New(New<CvxObjectColor>(0.5f, 0.5f, 0.5f, 0.5f)).Float(2.0f).Call(u"operator*", u"(G,f)g");
    EXPECT_EQ(Channels(S().ResultValue<CvxObjectColor>()), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.5f}));
    // Division does include alpha, unlike the multiplication above: 0.5 / 0.5 = 1 in all four
    // channels.
    S().New(New<CvxObjectColor>(0.5f, 0.5f, 0.5f, 0.5f)).Float(0.5f).Call(u"operator_div", u"(G,f)g");
    EXPECT_EQ(Channels(S().ResultValue<CvxObjectColor>()), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    // Channels above 1 are kept and not clamped, and the three-argument form supplies an alpha of
    // 1.
    S().Float(2.0f).Float(0.0f).Float(0.0f).Call(u"Color", u"(f,f,f)g");
    EXPECT_EQ(Channels(S().ResultValue<CvxObjectColor>()), (std::vector<float>{2.0f, 0.0f, 0.0f, 1.0f}));
    // The property form scales all four channels.
    m_pHolder->m_props.g = CvxTransparentColor(0.5f, 0.5f, 0.5f, 0.5f);
    // A property is addressed by its owner's ID followed by its path, and both go on the stack
    // before the factor. The new value must be returned and also written back to the holder, so
    // both places are checked.
    S().ID(m_pHolder->AttributeID()).Reference(S().Path(7)).Float(2.0f).Call(u"operator*=", u"(@g,f)g");
    EXPECT_EQ(Channels(S().ResultValue<CvxObjectColor>()), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Channels(m_pHolder->m_props.g), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    // A property of a missing attribute reads as opaque black.
    S().ID(CvxAttributeID(m_pWorld->ID(), 999999))
        .Reference(S().Path(7))
        .Call(u"reinterpret_cast<G>", u"(@G)G");
    EXPECT_EQ(Channels(S().ResultValue<CvxObjectColor>()), (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(Values, VectorsCrossDotAndChangeSharedObjectsInPlace)
{
    // The order of the operands matters: x cross y is +z, and swapping them would give -1 in the
    // last component.
    S().New(New<CvxObjectVector>(1.0f, 0.0f, 0.0f)).New(New<CvxObjectVector>(0.0f, 1.0f, 0.0f));
    S().Call(u"operator%", u"(J,J)j");
    EXPECT_EQ(Components(S().ResultValue<CvxObjectVector>()), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    // With two vectors, operator* is the dot product: 1*4 + 2*5 + 3*6 = 32.
    S().New(New<CvxObjectVector>(1.0f, 2.0f, 3.0f)).New(New<CvxObjectVector>(4.0f, 5.0f, 6.0f));
    S().Call(u"operator*", u"(J,J)f");
    EXPECT_EQ(S().Result<float>(), 32.0f);
    // Dividing by zero follows float arithmetic and gives infinity; it does not raise a run-time
    // error.
    S().New(New<CvxObjectVector>(1.0f, 1.0f, 1.0f)).Float(0.0f).Call(u"operator_div", u"(J,f)j");
    EXPECT_TRUE(std::isinf(S().ResultValue<CvxObjectVector>().x()));
    // The second y is the very next float above 2, so equality must be exact. A comparison with a
    // tolerance would return 1 here.
    S().New(New<CvxObjectVector2D>(1.0f, 2.0f)).New(New<CvxObjectVector2D>(1.0f, std::nextafter(2.0f, 3.0f)));
    S().Call(u"operator==", u"(X,X)i");
    EXPECT_EQ(S().Result<int32_t>(), 0);

    // Two variables and hShared all refer to one object. This sets up the check that += changes
    // the object itself; a copy made on writing would leave hShared at (1, 2, 3).
    const CvxObjectHandleBase hShared(New<CvxObjectVector>(1.0f, 2.0f, 3.0f));
    const uint32_t uA = S().HandleVariable(hShared);
    S().HandleVariable(hShared);
    S().Reference(uA).New(New<CvxObjectVector>(1.0f, 1.0f, 1.0f)).Call(u"operator+=", u"(&j,J)&j");
    // The reference form returns the address of the variable it was given, not a new value.
    EXPECT_EQ(S().Result<uint32_t>(), uA);
    EXPECT_EQ(Components(*dynamic_cast<const CvxObjectVector*>(hShared.GetPointer())),
              (std::vector<float>{2.0f, 3.0f, 4.0f}));
    // The value argument is released whether or not the owner exists.
    const CvxObjectHandleBase hArgument(New<CvxObjectVector>(1.0f, 0.0f, 0.0f));
    // No attribute has this ID, so there is nothing to subtract from and the result is the zero
    // vector. The argument must still be dropped from the stack: a count of 1 means that hArgument
    // alone holds it.
    S().ID(CvxAttributeID(m_pWorld->ID(), 999999)).Reference(S().Path(5)).Handle(hArgument);
    S().Call(u"operator-=", u"(@j,J)j");
    EXPECT_EQ(Components(S().ResultValue<CvxObjectVector>()), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hArgument.Get()), 1);
    // Assigning a property passes the argument's handle on.
    S().ID(m_pHolder->AttributeID()).Reference(S().Path(5)).Handle(hArgument);
    S().Call(u"operator=", u"(@j,J)j");
    {
        const CvxObjectHandleBase hResult = S().ResultHandle();
        // The result is the very object that was passed in, not a copy. A count of 2 accounts for
        // hArgument and hResult, so neither the stack nor the property keeps a handle of its own.
        EXPECT_EQ(hResult.Get(), hArgument.Get());
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hArgument.Get()), 2);
    }
    EXPECT_EQ(Components(m_pHolder->m_props.j), (std::vector<float>{1.0f, 0.0f, 0.0f}));
}

TEST_F(Values, MatricesKeepTheirTagsAndApplyTheRightOperandFirst)
{
    S().Float(1.0f).Float(2.0f).Float(3.0f).Call(u"TranslationMatrix", u"(f,f,f)m");
    const CvxObjectHandleBase hTranslation = S().ResultHandle();
    const auto* pTranslation = dynamic_cast<const CvxObjectMatrix*>(hTranslation.GetPointer());
    ASSERT_NE(pTranslation, nullptr);
    // The tag records what kind of transform the matrix is known to be, so each way of making one
    // has to set it correctly.
    EXPECT_EQ(pTranslation->Type(), evxMatrixTrans);
    S().Handle(hTranslation).New(New<CvxObjectVector>(1.0f, 1.0f, 1.0f)).Call(u"operator*", u"(M,J)j");
    EXPECT_EQ(Components(S().ResultValue<CvxObjectVector>()), (std::vector<float>{2.0f, 3.0f, 4.0f}));

    S().Float(1.0f).Float(0.0f).Float(0.0f).Call(u"TranslationMatrix", u"(f,f,f)m");
    const CvxObjectHandleBase hShift = S().ResultHandle();
    S().Float(2.0f).Call(u"ScaleMatrix", u"(f)m");
    const CvxObjectHandleBase hScale = S().ResultHandle();
    // The scale on the right acts first: 1 * 2 = 2, then the shift makes it 3. In the other order
    // the result would be (1 + 1) * 2 = 4. The product is neither a pure shift nor a pure scale,
    // so its tag widens to affine.
    S().Handle(hShift).Handle(hScale).Call(u"operator*", u"(M,M)m");
    const CvxObjectHandleBase hProduct = S().ResultHandle();
    EXPECT_EQ(dynamic_cast<const CvxObjectMatrix*>(hProduct.GetPointer())->Type(), evxMatrixAffine);
    S().Handle(hProduct).New(New<CvxObjectVector>(1.0f, 0.0f, 0.0f)).Call(u"operator*", u"(M,J)j");
    EXPECT_EQ(Components(S().ResultValue<CvxObjectVector>()), (std::vector<float>{3.0f, 0.0f, 0.0f}));
    // A translation added after a scale.
    S().Handle(hScale).New(New<CvxObjectVector>(1.0f, 0.0f, 0.0f)).Call(u"operator+", u"(M,J)m");
    // Again 1 * 2 + 1 = 3: the added vector is applied after the scale and is not itself scaled.
    S().Handle(S().ResultHandle()).New(New<CvxObjectVector>(1.0f, 0.0f, 0.0f)).Call(u"operator*", u"(M,J)j");
    EXPECT_EQ(Components(S().ResultValue<CvxObjectVector>()), (std::vector<float>{3.0f, 0.0f, 0.0f}));

    // The angle is in degrees and comes before the axis. A quarter turn about z carries the x axis
    // onto the y axis.
    S().Float(90.0f).New(New<CvxObjectVector>(0.0f, 0.0f, 1.0f)).Call(u"RotationMatrix", u"(f,J)m");
    const CvxObjectHandleBase hRotation = S().ResultHandle();
    EXPECT_EQ(dynamic_cast<const CvxObjectMatrix*>(hRotation.GetPointer())->Type(), evxMatrixLinear);
    S().Handle(hRotation).New(New<CvxObjectVector>(1.0f, 0.0f, 0.0f)).Call(u"operator*", u"(M,J)j");
    const CvxVector3D turned = S().ResultValue<CvxObjectVector>();
    // The cosine of 90 degrees need not come out as exactly zero in floating point, hence the
    // tolerance here where other checks compare exactly.
    EXPECT_NEAR(turned.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y(), 1.0f, 1e-6f);

    // Two identities summed promise no structure any more.
    S().New(New<CvxObjectMatrix>()).New(New<CvxObjectMatrix>()).Call(u"operator+", u"(M,M)m");
    const CvxMatrix sum = S().ResultValue<CvxObjectMatrix>();
    // The sum has 1 + 1 = 2 on its diagonal, so keeping the identity tag of its operands would be
    // false.
    EXPECT_EQ(sum.Type(), evxMatrixGeneral);
    EXPECT_EQ(sum.Element(0, 0), 2.0f);

    // From a short list: the list grows to sixteen zero elements.
    auto* pList = new CvxObjectDynArray<float>();
    // The handle keeps the list alive past the call, because pList is read again afterwards to see
    // what the call did to it.
    const CvxObjectHandleBase hList(static_cast<CvxObject*>(pList));
    pList->SetCount(3);
    pList->Data()[0] = 4.0f;
    pList->Data()[1] = 5.0f;
    pList->Data()[2] = 6.0f;
    S().Handle(hList).Call(u"Matrix", u"(!f)m");
    const CvxMatrix fromList = S().ResultValue<CvxObjectMatrix>();
    // The caller's own list is extended in place from 3 to 16 elements. They fill the matrix row
    // by row, so the third value, 6, lands at (0, 2) and the added zeros reach (3, 3).
    EXPECT_EQ(pList->Count(), 16);
    EXPECT_EQ(fromList.Type(), evxMatrixGeneral);
    EXPECT_EQ(fromList.Element(0, 2), 6.0f);
    EXPECT_EQ(fromList.Element(3, 3), 0.0f);

    // A matrix property of a missing attribute is the identity.
    S().ID(CvxAttributeID(m_pWorld->ID(), 999999))
        .Reference(S().Path(8))
        .Call(u"reinterpret_cast<M>", u"(@M)M");
    EXPECT_EQ(S().ResultValue<CvxObjectMatrix>().Type(), evxMatrixIdent);
}

TEST_F(Values, PrintFormats)
{
    S().New(New<CvxObjectMatrix>());
    EXPECT_EQ(OutputOf([&] { S().Call(u"print", u"(M)v"); }),
              "|1, 0, 0, 0|\n|0, 1, 0, 0|\n|0, 0, 1, 0|\n|0, 0, 0, 1|\n");
    // Whole numbers print without a decimal point or trailing zeros, so -2.0 appears as -2.
    S().New(New<CvxObjectVector2D>(0.5f, -2.0f));
    EXPECT_EQ(OutputOf([&] { S().Call(u"print", u"(X)v"); }), "(0.5, -2)\n");
    const CvxTransparentColor red(1.0f, 0.0f, 0.0f, 1.0f);
    S().New(New<CvxObjectColor>(red));
    // The expected name is taken from the colour itself, so this checks the layout and the quotes
    // without fixing which name belongs to red.
    EXPECT_EQ(OutputOf([&] { S().Call(u"print", u"(G)v"); }),
              "(1, 0, 0, 1) '" + red.strName().Latin1() + "'\n");
}

TEST_F(Values, ConstructedArraysHoldOneDefaultValueEach)
{
    const uint32_t uArray = S().HandleVariable();
    // The constructor gets the address of an empty handle variable and a count, and stores the new
    // array in that variable. It returns nothing, so the array is read back through the address.
    S().Reference(uArray).Int(3).Call(u"@construct", u"(&[G,i)v");
    const CvxObjectHandleBase hArray = S().State().GetReferencedHandle(uArray);
    const auto* pArray = dynamic_cast<const CvxObjectDynArray<CvxObjectHandleBase>*>(hArray.GetPointer());
    ASSERT_NE(pArray, nullptr);
    ASSERT_EQ(pArray->Count(), 3);
    // Each element needs its own object. If they shared one, an in-place change such as += through
    // one element would show in the others.
    EXPECT_NE(pArray->Data()[0].Get(), pArray->Data()[2].Get());
    const auto* pColor = dynamic_cast<const CvxObjectColor*>(pArray->Data()[1].GetPointer());
    ASSERT_NE(pColor, nullptr);
    EXPECT_EQ(Channels(*pColor), (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
}

} // namespace Quillomere::Test
