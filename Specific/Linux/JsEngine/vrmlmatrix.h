// VrmlMatrix: the 4x4 matrix of scripts, its elements read and written as m[i][j] through row objects,
// composed from and decomposed into a transform, inverted, transposed, multiplied with matrices and vectors.
#pragma once

#include "JsEngine/sftypes.h"

#include "Automation/unknown.h"
#include "Core/base/matrix.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

// Elements (i, j) at 4i + j, row 3 the translation; points are row vectors, as the core's matrices have them.
// A matrix is no VRML field value: its value members answer evxUnexpected.
class CvxVrmlMatrix final : public CvxValueDispatch
{
public:
    // A new object with one reference for the caller, holding the matrix tagged general.
    static CvxVrmlMatrix* Create(const CvxMatrix& m);
    // From new's arguments: none for the identity, or the sixteen elements row by row.
    static CvxVrmlMatrix* Construct(const SvxDispParams& params);

    const CvxMatrix& Matrix() const noexcept { return m_matrix; }
    // A written element makes the matrix general: a structure tag kept from before could make the core's
    // products pass over the new element.
    void SetElement(int32_t i, int32_t j, float f)
    {
        m_matrix.SetElement(i, j, f);
        m_matrix.SetType(evxMatrixGeneral);
    }
    // The sixteen elements as "%g" numbers separated by single spaces, row 0 first.
    CvxString ToString() const;

protected:
    // Row i as a new row object; a whole row cannot be assigned.
    CvxVariant GetElement(uint32_t uIndex) override;
    void SetElement(uint32_t, const CvxVariant&) override { throw XvxMemberNotFound(); }
    CvxVariant OnMember(const SvxDispMember& member, uint16_t wKind,
                        std::span<const CvxVariant> aArgs) override;

private:
    explicit CvxVrmlMatrix(const CvxMatrix& m);

    CvxMatrix m_matrix;
};

// One row of a matrix, holding a reference on the matrix: element j reads and writes (row, j).
class CvxVrmlMatrixRow final : public CvxDispatchWithArrayAccess<IvxDispatch>
{
public:
    CvxVrmlMatrixRow(CvxVrmlMatrix* pMatrix, int32_t iRow) noexcept
        : CvxDispatchWithArrayAccess(nullptr), m_pMatrix(pMatrix), m_iRow(iRow)
    {
    }

protected:
    CvxVariant GetElement(uint32_t uIndex) override;
    void SetElement(uint32_t uIndex, const CvxVariant& value) override;

private:
    CvxComPtr<CvxVrmlMatrix> m_pMatrix;
    int32_t m_iRow;
};

// The transform of a Transform node as one matrix: translation t, rotation r about center c, scale s in the
// frame of scaleOrientation so; a point is scaled first and translated last.
CvxMatrix TransformMatrix(const CvxVector3D& t, const SvxVRMLSFRotationStruct& r, const CvxVector3D& s,
                          const SvxVRMLSFRotationStruct& so, const CvxVector3D& c);

// The translation, rotation and scale of a matrix (its shear dropped); false when its linear part is
// singular.
struct SvxDecomposedTransform
{
    CvxVector3D vTranslation;
    SvxVRMLSFRotationStruct rotation;
    CvxVector3D vScale;
};
bool DecomposeTransform(const CvxMatrix& m, SvxDecomposedTransform& out);

} // namespace Quillomere
