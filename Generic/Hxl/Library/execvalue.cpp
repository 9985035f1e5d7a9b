// The struct value types: results, matrix arithmetic, constructors and print.
#include "Hxl/Library/execvalue.h"

#include "Hxl/Library/execfunc.h"

#include "Core/base/numfmt.h"

#include <sstream>
#include <string>

namespace Quillomere
{

namespace HxlLibrary
{

namespace
{

// Degrees to radians by the single-precision factor, as the angle functions use it.
constexpr float kDegreesToRadians = 0.017453292f;

// O is the object type that wraps a plain value T. It cannot be deduced from the arguments, so
// callers name it. Each call makes a new object, so no result shares its object with an operand.
template <class O, class T>
void PushNew(CvxExecutorState* pState, const T& value)
{
    CvxObjectHandleBase h(static_cast<CvxObject*>(new O(value)));
    pState->PushObjectHandle(h);
}

// Uses the same setting as StringOfFloat, so a component prints just as the float would convert to
// a string.
std::string Number(float f)
{
    return CvxFormatG(static_cast<double>(f), 6);
}

// "(" then the numbers separated by ", " then ")".
std::string Tuple(std::initializer_list<float> values)
{
    std::string strText = "(";
    for (const float f : values)
    {
        // Before the first number the text is only the opening bracket, one character long, so the
        // separator goes before every number but the first: a and b give "(a, b)".
        if (strText.size() > 1)
            strText += ", ";
        strText += Number(f);
    }
    return strText + ")";
}

// For handlers whose only argument is one struct value, passed as a 4-byte handle that V::Take
// turns into the value.
template <class V>
typename V::Value TakeValue(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    return V::Take(args);
}

// Three separate statements fix the reading order; as arguments of one constructor call the reads
// could run in any order and swap components. The reader is left just after z, so
// MakeColorWithAlpha can go on to take the alpha.
CvxVector3D TakeVectorOfFloats(CvxLibraryArguments& args)
{
    const float x = args.Float();
    const float y = args.Float();
    const float z = args.Float();
    return CvxVector3D(x, y, z);
}

// A rotation by degrees about an axis: the identity for an angle of exactly 0.
CvxMatrix RotationOf(float fDegrees, const CvxVector3D& vAxis)
{
    // The matrix constructor gets radians: 90 degrees become about 1.5708.
    return CvxMatrix(fDegrees * kDegreesToRadians, vAxis);
}

// Expects sixteen floats, row by row: element 6 goes to row 1, column 2.
void PushGeneralMatrix(CvxExecutorState* pState, const float* pfElements)
{
    CvxMatrix m(evxMatrixIdent);
    for (int32_t i = 0; i < 16; ++i)
        m.SetElement(i / 4, i % 4, pfElements[i]);
    // Set after the elements, so the matrix goes out marked as general whatever its values, even
    // those of the identity.
    m.SetType(evxMatrixGeneral);
    PushValue(pState, m);
}

} // namespace

// The overloads let code push a result by its C++ type alone. A float or int goes out as itself,
// the struct types below as a handle to a new object.
void PushValue(CvxExecutorState* pState, float f)
{
    pState->PushFloat(f);
}

void PushValue(CvxExecutorState* pState, int32_t i)
{
    pState->PushInt(i);
}

void PushValue(CvxExecutorState* pState, const CvxVector2D& v)
{
    PushNew<CvxObjectVector2D>(pState, v);
}

void PushValue(CvxExecutorState* pState, const CvxVector3D& v)
{
    PushNew<CvxObjectVector>(pState, v);
}

void PushValue(CvxExecutorState* pState, const CvxTransparentColor& c)
{
    PushNew<CvxObjectColor>(pState, c);
}

void PushValue(CvxExecutorState* pState, const CvxMatrix& m)
{
    PushNew<CvxObjectMatrix>(pState, m);
}

CvxMatrix TranslatedMatrix(const CvxMatrix& m, const CvxVector3D& v)
{
    return m + CvxVector4D(v);
}

CvxMatrix BackTranslatedMatrix(const CvxMatrix& m, const CvxVector3D& v)
{
    return m - CvxVector4D(v);
}

CvxMatrix ScaledMatrix(const CvxMatrix& m, const float& f)
{
    return m * f;
}

CvxVector3D TransformedPoint(const CvxMatrix& m, const CvxVector3D& v)
{
    // The point is widened to four components for the product and brought back to three
    // afterwards.
    return CvxVector3D(m * CvxVector4D(v));
}

void MakeVector2D(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const float x = args.Float();
    const float y = args.Float();
    PushValue(pState, CvxVector2D(x, y));
}

void MakeVector(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 12);
    PushValue(pState, TakeVectorOfFloats(args));
}

void MakeColor(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 12);
    const CvxVector3D rgb = TakeVectorOfFloats(args);
    // With no alpha in the block it is fixed at 1, the same result as MakeColorWithAlpha with an
    // alpha of 1.
    PushValue(pState, CvxTransparentColor(rgb.x(), rgb.y(), rgb.z(), 1.0f));
}

void MakeColorWithAlpha(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 16);
    // The vector only carries the three floats here; the alpha follows them in the block and must
    // be read after them.
    const CvxVector3D rgb = TakeVectorOfFloats(args);
    const float a = args.Float();
    PushValue(pState, CvxTransparentColor(rgb.x(), rgb.y(), rgb.z(), a));
}

void MakeMatrix(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 64);
    float afElements[16];
    for (float& f : afElements)
        f = args.Float();
    PushGeneralMatrix(pState, afElements);
}

void MakeMatrixOfList(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const CvxObjectHandleBase hList = args.Handle();
    // Zeroed first, so a handle that names no list of floats gives a matrix of sixteen zeros, not
    // the identity.
    float afElements[16] = {};
    // A short list grows to sixteen elements, the new ones zero, as indexing past its end grows it.
    if (auto* pList = dynamic_cast<CvxObjectDynArray<float>*>(hList.GetPointer()))
    {
        // The old count is saved before SetCount changes it, as it marks where the zeros begin: a
        // list of 3 gets zeros at 3 to 15. The list itself grows, so everything that holds it sees
        // sixteen elements afterwards.
        const int32_t cHeld = pList->Count();
        if (cHeld < 16)
        {
            pList->SetCount(16);
            for (int32_t i = cHeld; i < 16; ++i)
                pList->Data()[i] = 0.0f;
        }
        // Elements beyond the sixteenth are ignored and stay in the list.
        for (int32_t i = 0; i < 16; ++i)
            afElements[i] = pList->Data()[i];
    }
    PushGeneralMatrix(pState, afElements);
}

void MakeRotationMatrix(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    const float fDegrees = args.Float();
    // The axis comes as a handle, so the block is 8 bytes; the variant with floats takes 16 for
    // the same four numbers.
    const CvxVector3D vAxis = SvxVectorType::Take(args);
    PushValue(pState, RotationOf(fDegrees, vAxis));
}

void MakeRotationMatrixOfFloats(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 16);
    // The angle is read in its own statement because the axis is read inside the call below, where
    // the order of two reads would not be fixed.
    const float fDegrees = args.Float();
    PushValue(pState, RotationOf(fDegrees, TakeVectorOfFloats(args)));
}

void MakeTranslationMatrix(CvxExecutorState* pState)
{
    // A CvxMatrix made from one vector is a translation.
    PushValue(pState, CvxMatrix(TakeValue<SvxVectorType>(pState)));
}

void MakeTranslationMatrixOfFloats(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 12);
    PushValue(pState, CvxMatrix(TakeVectorOfFloats(args)));
}

void MakeScaleMatrix(CvxExecutorState* pState)
{
    const CvxVector3D v = TakeValue<SvxVectorType>(pState);
    // The components must be passed one by one: three floats select the scaling constructor, while
    // the vector itself would select the translation.
    PushValue(pState, CvxMatrix(v.x(), v.y(), v.z()));
}

void MakeScaleMatrixOfFloats(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 12);
    const CvxVector3D v = TakeVectorOfFloats(args);
    PushValue(pState, CvxMatrix(v.x(), v.y(), v.z()));
}

void MakeUniformScaleMatrix(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    const float f = args.Float();
    PushValue(pState, CvxMatrix(f, f, f));
}

void MakeIdentityMatrix(CvxExecutorState* pState)
{
    // Nothing from this call enters the result, which is the identity in every case.
    GetArgument(pState);
    PushValue(pState, CvxMatrix(evxMatrixIdent));
}

void PrintVector2D(CvxExecutorState* pState)
{
    const CvxVector2D v = TakeValue<SvxVector2DType>(pState);
    WriteLine(Tuple({v.x(), v.y()}));
}

void PrintVector(CvxExecutorState* pState)
{
    const CvxVector3D v = TakeValue<SvxVectorType>(pState);
    WriteLine(Tuple({v.x(), v.y(), v.z()}));
}

void PrintColor(CvxExecutorState* pState)
{
    const CvxTransparentColor c = TakeValue<SvxColorType>(pState);
    std::ostringstream line;
    // The colour's name follows the four numbers in single quotes, as in "(r, g, b, a) 'name'".
    line << Tuple({c.Red(), c.Green(), c.Blue(), c.Alpha()}) << " '" << c.strName() << "'";
    WriteLine(line.str());
}

void PrintMatrix(CvxExecutorState* pState)
{
    const CvxMatrix m = TakeValue<SvxMatrixType>(pState);
    for (int32_t i = 0; i < 4; ++i)
    {
        // Each row is written as a line of its own between bars, "|a, b, c, d|", so one matrix
        // takes four calls of WriteLine.
        std::string strRow = "|";
        for (int32_t j = 0; j < 4; ++j)
            strRow += (j > 0 ? ", " : "") + Number(m.Element(i, j));
        WriteLine(strRow + "|");
    }
}

} // namespace HxlLibrary

} // namespace Quillomere
