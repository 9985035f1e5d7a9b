// The VrmlMatrix object, its row objects, and the transform composition and decomposition behind them.
#include "JsEngine/vrmlmatrix.h"

#include "JsEngine/sfobjects.h"

#include <cmath>

namespace Quillomere
{

namespace
{

// Gives scripts a 4 by 4 matrix they can build, index, multiply, invert and split into
// translation, rotation and scale. OnMember unpacks the script's arguments, works on the stored
// matrix through TransformMatrix, DecomposeTransform or Product, and wraps matrix and vector
// results in new script objects. Points are row vectors, so the translation sits in row 3.
// Indexing the matrix yields a row object that reads and writes that same matrix, which is how a
// double index reaches a single element.
constexpr SvxDispParam kTransformParams[] = {{u"translation", evxVtDispatch},
                                             {u"rotation", evxVtDispatch},
                                             {u"scale", evxVtDispatch},
                                             {u"scaleOrientation", evxVtDispatch},
                                             {u"center", evxVtDispatch}};
// These carry no type because each may be null or undefined, which OnMember takes as a part not
// wanted.
constexpr SvxDispParam kOutParams[] = {
    {u"translation", evxVtEmpty}, {u"rotation", evxVtEmpty}, {u"scale", evxVtEmpty}};
constexpr SvxDispParam kMatrixParam[] = {{u"matrix", evxVtDispatch}};
constexpr SvxDispParam kVecParam[] = {{u"vec", evxVtDispatch}};

constexpr auto kMethod = EvxDispMemberKind::Method;

// The ids are the case labels in OnMember, which indexes aArgs by these parameter lists; a
// member's row and its case must change together.
constexpr SvxDispMember kMatrixMembers[] = {
    {1, u"setTransform", kMethod, evxVtEmpty, kTransformParams},
    {2, u"getTransform", kMethod, evxVtEmpty, kOutParams},
    {3, u"inverse", kMethod, evxVtDispatch, {}},
    {4, u"transpose", kMethod, evxVtDispatch, {}},
    {5, u"multLeft", kMethod, evxVtDispatch, kMatrixParam},
    {6, u"multRight", kMethod, evxVtDispatch, kMatrixParam},
    {7, u"multVecMatrix", kMethod, evxVtDispatch, kVecParam},
    {8, u"multMatrixVec", kMethod, evxVtDispatch, kVecParam},
    {9, u"toString", kMethod, evxVtBstr, {}},
};
constexpr SvxClassId kIidVrmlMatrix{
    {0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x02, 0x00, 0x00, 0x00, 0x00, 0x04, 0x01}};
constexpr SvxDispInterface kMatrixInterface{kIidVrmlMatrix, u"IVrmlMatrix", u"", false, kMatrixMembers};

// Returns the vector by value, so the result does not change if the script object is written
// later.
CvxVector3D VectorArg(const CvxVariant& value)
{
    return *ObjectFromVariant<CvxSFVec3f>(value)->Read().pObject();
}

CvxMatrix RotationMatrix(float fAngle, const CvxVector3D& vAxis)
{
    // A rotation by nothing is the identity whatever its axis; the core's rotation of a zero axis is not.
    if (fAngle == 0.0f)
        return CvxMatrix(evxMatrixIdent);
    return CvxMatrix(fAngle, vAxis);
}

CvxVector3D Row(const CvxMatrix& m, int32_t i)
{
    return CvxVector3D(m.Element(i, 0), m.Element(i, 1), m.Element(i, 2));
}

// The length, and the vector made a unit one (left as it is when it has no length).
float Unit(CvxVector3D& v)
{
    const float f = v.Magnitude();
    if (f > 0.0f)
        v /= f;
    return f;
}

// The math product a b of the stored elements.
CvxMatrix Product(const CvxMatrix& a, const CvxMatrix& b)
{
    // On row vectors this applies a first and then b. The core's operator * applies its right
    // operand first, so the two are not interchangeable.
    return CvxMatrix(a).PreMultiply(b);
}

} // namespace

// With t and c both (1, 0, 0), a scale of 2 and no rotation, the point (3, 0, 0) goes to 2, 4, 5
// and then 6 along x. The center itself moves only by the translation, here to (2, 0, 0). A zero
// scale orientation gives the identity on both sides of the scale, since -0 also compares equal to
// 0.
CvxMatrix TransformMatrix(const CvxVector3D& t, const SvxVRMLSFRotationStruct& r, const CvxVector3D& s,
                          const SvxVRMLSFRotationStruct& so, const CvxVector3D& c)
{
    const CvxVector3D vAxis(r.m_x, r.m_y, r.m_z);
    const CvxVector3D vScaleAxis(so.m_x, so.m_y, so.m_z);
    // Each product applies its right operand first: the point is moved to the center, turned into the
    // scale's frame, scaled, turned back, rotated, moved back and translated.
    return CvxMatrix(t) * CvxMatrix(c) * RotationMatrix(r.m_fAngle, vAxis) *
           RotationMatrix(so.m_fAngle, vScaleAxis) * CvxMatrix(s.x(), s.y(), s.z()) *
           RotationMatrix(-so.m_fAngle, vScaleAxis) * CvxMatrix(-c);
}

// Splits the matrix by making its three upper rows perpendicular unit vectors in turn: the lengths
// become the scale and the unit rows the rotation. Any shear is dropped. Returns false for a
// matrix that cannot be normalised or has a zero determinant, and out is not written in that case.
bool DecomposeTransform(const CvxMatrix& m, SvxDecomposedTransform& out)
{
    CvxMatrix copy(m);
    try
    {
        copy.Normalise();
    }
    catch (const XvxMatrix&)
    {
        return false;
    }
    // Clears the part of the last column that a translation, rotation or scale leaves at zero, so
    // that the determinant below reflects the upper 3 by 3 part.
    for (int32_t i = 0; i < 3; ++i)
        copy.SetElement(i, 3, 0.0f);
    if (copy.GetDeterminant() == 0.0f)
        return false;
    out.vTranslation = CvxVector3D(copy.Element(3, 0), copy.Element(3, 1), copy.Element(3, 2));
    CvxVector3D row0 = Row(copy, 0), row1 = Row(copy, 1), row2 = Row(copy, 2);
    float sx = Unit(row0);
    // Between vectors, * is the dot product. Row 0 must already have unit length for this to
    // remove exactly the part of row 1 that lies along it. For rows (2, 0, 0) and (1, 3, 0), sx is
    // 2, row 1 becomes (0, 3, 0) and sy is 3.
    row1 = row1 - row0 * (row0 * row1);
    float sy = Unit(row1);
    row2 = row2 - row0 * (row0 * row2);
    row2 = row2 - row1 * (row1 * row2);
    float sz = Unit(row2);
    // A negative triple product means the rows mirror space, which no rotation can do. Negating
    // all three rows and scales keeps their products: a scale of (-2, 3, 4) comes out as (-2, -3,
    // -4) with a half turn about x, which makes the same matrix.
    if (row0 * (row1 % row2) < 0.0f)
    {
        sx = -sx;
        sy = -sy;
        sz = -sz;
        row0 = -row0;
        row1 = -row1;
        row2 = -row2;
    }
    out.vScale = CvxVector3D(sx, sy, sz);
    CvxMatrix rotation(evxMatrixIdent);
    const CvxVector3D aRows[] = {row0, row1, row2};
    for (int32_t i = 0; i < 3; ++i)
    {
        rotation.SetElement(i, 0, aRows[i].x());
        rotation.SetElement(i, 1, aRows[i].y());
        rotation.SetElement(i, 2, aRows[i].z());
    }
    // The matrix began as an identity, so its type is changed to match the new elements before the
    // quaternion is made from it.
    rotation.SetType(evxMatrixLinear);
    CvxVector3D vAxis;
    const float fAngle = CvxQuaternion(rotation).AxisAngle(vAxis);
    // No turn has no axis of its own; the VRML default axis keeps the value usable as a rotation.
    if (vAxis.x() == 0.0f && vAxis.y() == 0.0f && vAxis.z() == 0.0f)
        vAxis = CvxVector3D(0.0f, 0.0f, 1.0f);
    out.rotation = {vAxis.x(), vAxis.y(), vAxis.z(), fAngle};
    return true;
}

// ---- the matrix -------------------------------------------------------------------------------------------

CvxVrmlMatrix::CvxVrmlMatrix(const CvxMatrix& m) : CvxValueDispatch(&kMatrixInterface), m_matrix(m) {}

CvxVrmlMatrix* CvxVrmlMatrix::Create(const CvxMatrix& m)
{
    auto* p = new CvxVrmlMatrix(m);
    p->AddRef();
    return p;
}

// Without arguments the result is the identity. Sixteen numbers fill it row by row: argument 6,
// counted from 0, goes to row 1, column 2, and arguments 12 to 14 are the translation. Any other
// count is refused.
CvxVrmlMatrix* CvxVrmlMatrix::Construct(const SvxDispParams& params)
{
    CvxMatrix m(evxMatrixIdent);
    if (params.aArgs.size() == 16)
    {
        for (int32_t k = 0; k < 16; ++k)
            m.SetElement(k / 4, k % 4, FloatFromVariant(*params.Arg(size_t(k))));
    }
    else if (!params.aArgs.empty())
        throw XvxBadParamCount();
    // The script may have given any sixteen numbers, so no special form is claimed for the matrix.
    m.SetType(evxMatrixGeneral);
    return Create(m);
}

CvxString CvxVrmlMatrix::ToString() const
{
    CvxString str;
    for (int32_t k = 0; k < 16; ++k)
    {
        if (k > 0)
            str += CvxString(u" ");
        str += CvxString(m_matrix.Elements()[k]);
    }
    return str;
}

// The row object is given this matrix, not a copy of its numbers, so an assignment to one of its
// elements changes the matrix.
CvxVariant CvxVrmlMatrix::GetElement(uint32_t uIndex)
{
    if (uIndex > 3)
        throw XvxBadIndex();
    auto* pRow = new CvxVrmlMatrixRow(this, int32_t(uIndex));
    pRow->AddRef();
    return ResultObject(pRow);
}

CvxVariant CvxVrmlMatrix::OnMember(const SvxDispMember& member, uint16_t, std::span<const CvxVariant> aArgs)
{
    auto result = [](const CvxMatrix& m) { return ResultObject(Create(m)); };
    auto vector = [](const CvxVector4D& v)
    { return ResultObject(CvxSFVec3f::CreateFree(CvxVector3D(v.x(), v.y(), v.z()))); };
    switch (member.iDispId)
    {
    case 1:
    {
        // The arguments are all converted before m_matrix is assigned, so a bad one leaves the
        // matrix as it was.
        const CvxVector3D t = VectorArg(aArgs[0]);
        const SvxVRMLSFRotationStruct r = ObjectFromVariant<CvxSFRotation>(aArgs[1])->Rotation();
        const CvxVector3D s = VectorArg(aArgs[2]);
        const SvxVRMLSFRotationStruct so = ObjectFromVariant<CvxSFRotation>(aArgs[3])->Rotation();
        const CvxVector3D c = VectorArg(aArgs[4]);
        m_matrix = TransformMatrix(t, r, s, so, c);
        return CvxVariant();
    }
    case 2:
    {
        // The objects given are checked before anything is computed; null or undefined skips a part.
        auto given = [](const CvxVariant& v) { return v.Type() != evxVtEmpty && v.Type() != evxVtNull; };
        CvxSFVec3f* pTranslation = given(aArgs[0]) ? ObjectFromVariant<CvxSFVec3f>(aArgs[0]) : nullptr;
        CvxSFRotation* pRotation = given(aArgs[1]) ? ObjectFromVariant<CvxSFRotation>(aArgs[1]) : nullptr;
        CvxSFVec3f* pScale = given(aArgs[2]) ? ObjectFromVariant<CvxSFVec3f>(aArgs[2]) : nullptr;
        SvxDecomposedTransform d;
        // Fails before any of the script's objects is written, so they are set only from a
        // complete decomposition.
        if (!DecomposeTransform(m_matrix, d))
            throw XvxMemberNotFound();
        // Written through the holder, so the value goes wherever that object's source lives: a
        // free value, an event of the node or an element of an MF value. A new vector is made
        // because a free value keeps the object it is given.
        if (pTranslation != nullptr)
            pTranslation->Holder().Set(SvxVRMLSFVec3F(new CvxObjectVector(d.vTranslation)));
        if (pRotation != nullptr)
            pRotation->Holder().Set(
                SvxVRMLSFRotation(new CvxObjectStruct<SvxVRMLSFRotationStruct>(d.rotation)));
        if (pScale != nullptr)
            pScale->Holder().Set(SvxVRMLSFVec3F(new CvxObjectVector(d.vScale)));
        return CvxVariant();
    }
    case 3:
        try
        {
            return result(m_matrix.Inverse());
        }
        catch (const XvxMatrix&)
        {
            // Scripts get the same error here as from getTransform on a matrix that cannot be
            // split.
            throw XvxMemberNotFound();
        }
    case 4:
        return result(m_matrix.Transpose());
    case 5:
        // The argument stands on the left, so on row vectors it acts before this matrix; multRight
        // is the reverse.
        return result(Product(ObjectFromVariant<CvxVrmlMatrix>(aArgs[0])->Matrix(), m_matrix));
    case 6:
        return result(Product(m_matrix, ObjectFromVariant<CvxVrmlMatrix>(aArgs[0])->Matrix()));
    case 7:
    {
        // The vector as a row on the left, the way points are transformed: a translation moves it.
        const CvxVector3D v = VectorArg(aArgs[0]);
        return vector(m_matrix * CvxVector4D(v.x(), v.y(), v.z(), 1.0f));
    }
    case 8:
    {
        // The vector as a column on the right.
        const CvxVector3D v = VectorArg(aArgs[0]);
        // Row 3 now reaches only the fourth component, which the vector helper drops. A pure
        // translation by (1, 2, 3) therefore leaves (0, 0, 0) in place, where multVecMatrix gives
        // (1, 2, 3).
        return vector(m_matrix.PreMultiply(CvxVector4D(v.x(), v.y(), v.z(), 1.0f)));
    }
    case 9:
    {
        const CvxString str = ToString();
        return CvxVariant::String(std::u16string_view(str.String(), size_t(str.Length())));
    }
    default:
        throw XvxMemberNotFound();
    }
}

// ---- a row ------------------------------------------------------------------------------------------------

CvxVariant CvxVrmlMatrixRow::GetElement(uint32_t uIndex)
{
    if (uIndex > 3)
        throw XvxBadIndex();
    // Read from the matrix at each call, so a row kept by the script shows changes made to the
    // matrix since.
    return CvxVariant::Float(m_pMatrix->Matrix().Element(m_iRow, int32_t(uIndex)));
}

void CvxVrmlMatrixRow::SetElement(uint32_t uIndex, const CvxVariant& value)
{
    // Checked before the value is converted, so a bad index is reported ahead of a bad value and
    // nothing is written.
    if (uIndex > 3)
        throw XvxBadIndex();
    m_pMatrix->SetElement(m_iRow, int32_t(uIndex), FloatFromVariant(value));
}

} // namespace Quillomere
