// Vector fields: the field value classes (constant, isotropic point, directed point and pump), a world's
// array of active fields collected from the attributes that implement the vector-field interface, and the
// description of a vector-field kind.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/list.h"
#include "Core/base/object.h"
#include "Core/base/vector.h"
#include "Core/model/attribute.h"
#include "Core/model/description.h"
#include "Core/model/interface.h"
#include "Core/model/registrypaths.h"

#include <cstdint>

namespace Quillomere
{

class CvxModule;
class CvxContextInterface;
class CvxWorld;

// "Interfaces/VectorField": a field that gives a vector for every point; a world collects the active ones by
// their field type.
class CvxVectorFieldInterface
{
    VX_STANDARD_INTERFACE(CvxVectorFieldInterface)

    // The field's vector at the position (which may be null).
    virtual CvxVector3D GetFieldVector(const CvxVector3D* pvecPosition, CvxContextInterface* pContext) = 0;
    virtual int32_t FieldType(CvxContextInterface* pContext) = 0;
    virtual int32_t IsGlobal(CvxContextInterface* pContext) = 0;
    virtual int32_t IsActive(CvxContextInterface* pContext) = 0;
};

// ---- field value classes -------------------------------------------------------------------------------

// A field that computes its vector itself.
class CvxVectorField : public CvxObject
{
public:
    ~CvxVectorField() override = default;

    virtual CvxVector3D GetFieldVector(const CvxVector3D& vecPosition) = 0;
};

// The same vector everywhere.
class CvxConstantVectorField : public CvxVectorField
{
public:
    CvxConstantVectorField() : m_vecVector(0.0f, 0.0f, 0.0f) {}
    explicit CvxConstantVectorField(const CvxVector3D& vecVector) : m_vecVector(vecVector) {}
    CvxConstantVectorField(const CvxConstantVectorField& f) : CvxVectorField(f), m_vecVector(f.m_vecVector) {}
    CvxConstantVectorField& operator=(const CvxConstantVectorField& f)
    {
        m_vecVector = f.m_vecVector;
        return *this;
    }
    ~CvxConstantVectorField() override = default;

    CvxVector3D GetFieldVector(const CvxVector3D& vecPosition) override;

    const CvxVector3D& vecVector() const noexcept { return m_vecVector; }
    void SetvecVector(const CvxVector3D& vec) noexcept { m_vecVector = vec; }

private:
    CvxVector3D m_vecVector;
};

// A field pointing towards its origin, of length 1 at the distance fRadius and falling off with the power
// fFallOff of the distance. At the origin itself the vector is not finite.
class CvxIsotropicPointVectorField : public CvxVectorField
{
public:
    CvxIsotropicPointVectorField() : m_vecOrigin(0.0f, 0.0f, 0.0f), m_fRadius(1.0f), m_fFallOff(1.0f) {}
    CvxIsotropicPointVectorField(const CvxVector3D& vecOrigin, float fRadius, float fFallOff)
        : m_vecOrigin(vecOrigin), m_fRadius(fRadius), m_fFallOff(fFallOff)
    {
    }
    ~CvxIsotropicPointVectorField() override = default;

    CvxVector3D GetFieldVector(const CvxVector3D& vecPosition) override;

    const CvxVector3D& vecOrigin() const noexcept { return m_vecOrigin; }
    void SetvecOrigin(const CvxVector3D& vec) noexcept { m_vecOrigin = vec; }
    float fRadius() const noexcept { return m_fRadius; }
    void SetfRadius(float f) noexcept { m_fRadius = f; }
    float fFallOff() const noexcept { return m_fFallOff; }
    // The setter keeps its established spelling; SetfFallOff is the same.
    void StefFallOff(float f) noexcept { m_fFallOff = f; }
    void SetfFallOff(float f) noexcept { m_fFallOff = f; }

private:
    CvxVector3D m_vecOrigin;
    float m_fRadius;
    float m_fFallOff;
};

// A field from a point into a cone. The cone parameters are stored and read back; the field itself is zero.
class CvxDirectedPointVectorField : public CvxVectorField
{
public:
    CvxDirectedPointVectorField()
        : m_vecOrigin(0.0f, 0.0f, 0.0f), m_vecDirection(0.0f, 1.0f, 0.0f), m_fConeAngle(45.0f),
          m_fConeDeltaAngle(45.0f), m_fFallOff(0.0f)
    {
    }
    CvxDirectedPointVectorField(const CvxVector3D& vecOrigin, const CvxVector3D& vecDirection,
                                float fConeAngle, float fConeDeltaAngle, float fFallOff)
        : m_vecOrigin(vecOrigin), m_vecDirection(vecDirection), m_fConeAngle(fConeAngle),
          m_fConeDeltaAngle(fConeDeltaAngle), m_fFallOff(fFallOff)
    {
    }
    ~CvxDirectedPointVectorField() override = default;

    CvxVector3D GetFieldVector(const CvxVector3D& vecPosition) override;

    const CvxVector3D& vecOrigin() const noexcept { return m_vecOrigin; }
    void SetvecOrigin(const CvxVector3D& vec) noexcept { m_vecOrigin = vec; }
    const CvxVector3D& vecDirection() const noexcept { return m_vecDirection; }
    void SetvecDirection(const CvxVector3D& vec) noexcept { m_vecDirection = vec; }
    float fConeAngle() const noexcept { return m_fConeAngle; }
    void SetfConeAngle(float f) noexcept { m_fConeAngle = f; }
    // The getter keeps its established spelling; fConeDeltaAngle is the same.
    float fConeDelatAngle() const noexcept { return m_fConeDeltaAngle; }
    float fConeDeltaAngle() const noexcept { return m_fConeDeltaAngle; }
    void SetfConeDeltaAngle(float f) noexcept { m_fConeDeltaAngle = f; }
    float fFallOff() const noexcept { return m_fFallOff; }
    void SetfFallOff(float f) noexcept { m_fFallOff = f; }

private:
    CvxVector3D m_vecOrigin;
    CvxVector3D m_vecDirection;
    float m_fConeAngle;
    float m_fConeDeltaAngle;
    float m_fFallOff;
};

// A pump: the fields and behaviour of the directed point field.
class CvxDirectedPumpVectorField : public CvxDirectedPointVectorField
{
public:
    using CvxDirectedPointVectorField::CvxDirectedPointVectorField;
    CvxDirectedPumpVectorField() = default;
    ~CvxDirectedPumpVectorField() override = default;

    CvxVector3D GetFieldVector(const CvxVector3D& vecPosition) override;
};

// ---- a world's active fields ----------------------------------------------------------------------------

// One active field in a list; it does not own the interface.
class CvxVectorFieldContainer : public CvxListNode
{
public:
    explicit CvxVectorFieldContainer(CvxVectorFieldInterface* pField = nullptr) noexcept
        : m_pvfatVectorField(pField)
    {
    }

    CvxVectorFieldInterface* pvfatVectorField() const noexcept { return m_pvfatVectorField; }
    void SetpvfatVectorField(CvxVectorFieldInterface* pField) noexcept { m_pvfatVectorField = pField; }

private:
    CvxVectorFieldInterface* m_pvfatVectorField;
};

// The active fields of a world, one list per field type; list k holds the fields whose FieldType is k, in the
// order they were added. The containers point at interfaces of attributes the world owns: the array does not
// follow changes of the entity tree until the next rebuild.
class CvxVectorFieldArray
{
public:
    // Field types at or above this are refused, so that a wrong field type cannot make the array allocate
    // without bound.
    static constexpr int32_t kMaxFieldTypes = 1024;
    // The implementor entries of the vector-field interface hang below this registry path.
    static constexpr const char* kImplementorPath = RegistryPaths::Narrow::kImplVectorField;

    CvxVectorFieldArray() = default;
    CvxVectorFieldArray(const CvxVectorFieldArray&) = delete;
    CvxVectorFieldArray& operator=(const CvxVectorFieldArray&) = delete;
    virtual ~CvxVectorFieldArray();

    // The number of lists.
    int32_t cLists() const noexcept { return m_alvfcFields.Count(); }
    // List k, growing the array to k + 1 lists when needed. A negative k, or one at or above kMaxFieldTypes,
    // throws XvxInvalid.
    CvxList<CvxVectorFieldContainer>& lvfcVectorFields(int32_t k);

    // Links a new container for the field at the end of the list of its field type; a null field, or one
    // whose field type is negative or at or above kMaxFieldTypes, is not added. Answers 0 (go on).
    EvxFunctor AddVectorField(CvxVectorFieldInterface* pField);
    // Unlinks and deletes the first container of the field in the list of its field type; nothing when the
    // field is not there. Answers 0.
    EvxFunctor RemoveVectorField(CvxVectorFieldInterface* pField);
    // Deletes every list and its containers.
    void ClearActiveFields() noexcept;

    // The sum of the vectors of the fields of list k at the position; (0, 0, 0) for an empty list and for a k
    // that names no list.
    CvxVector3D vecGetFieldVector(int32_t k, const CvxVector3D& vecPosition) const;

    // Collects the active fields of the world: empties the array; then, when the world has a "SCENE_ROOT",
    // every attribute of the entities below it (the root included, each entity once) whose type has an
    // implementor entry below kImplementorPath is added through that entry's cast. A leaf there that is
    // neither an implementor entry of the vector-field interface nor a plain path entry throws XvxException.
    void RebuildActiveFieldList(CvxWorld* pWorld);

private:
    CvxDynArray<CvxList<CvxVectorFieldContainer>, 5> m_alvfcFields;
};

// ---- description ---------------------------------------------------------------------------------------

// The registry description of a vector-field kind.
class CvxVectorFieldDescription : public CvxDescription
{
public:
    CvxVectorFieldDescription(const CvxConstantString& strPath, const CvxConstantString& strTag,
                              CvxModule* pModule, CvxWorld* pWorld)
        : CvxDescription(strPath, strTag, pModule, pWorld)
    {
    }

    // The description with that ID when it is a vector-field description, else null.
    static CvxVectorFieldDescription* TranslateID(int32_t id) noexcept;
};

} // namespace Quillomere
