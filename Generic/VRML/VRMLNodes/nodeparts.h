// What the grouping and viewer-dependent node attributes share: their registration steps, the list of entity
// IDs by which a LOD keeps its levels and a Switch its choices (with the relinking of the one shown), the
// look-up of an entity's attribute by the path of its description, and the viewer of the bound viewpoint.
#pragma once

#include "VRMLNodes/vrmlevent.h"

#include "Core/base/arrays.h"
#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Core/model/attribute.h"
#include "Core/model/description.h"
#include "Core/model/interface.h"
#include "Core/model/propbinding.h"
#include "Core/model/propconverters.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"

#include <cstdint>
#include <initializer_list>

namespace Quillomere
{

class CvxContextInterface;
class CvxEntity;
class CvxPropertyValue;
class CvxRenumber;

// The rotation by fAngle about vAxis; the identity for a zero axis, which gives no direction to turn about
// (the core's constructor would fill the matrix with NaNs).
CvxMatrix AxisRotation(float fAngle, const CvxVector3D& vAxis);
// The unit vector of v, or false for a zero (or non-finite) v.
bool UnitOf(const CvxVector3D& v, CvxVector3D& vUnit);

// ---- lists ------------------------------------------------------------------------------------------------

// The elements of one array property of a node (a LOD's levels and ranges, a Switch's choices, an Anchor's
// URLs): element -1 is the count. Reading or writing an element at or past the end grows the list to it, new
// elements holding T's default (a null ID, 0, an empty string); a negative index other than -1 names nothing.
// Counts and indices are checked against the element cap (idProperty and idType name the property refused).
template <class T>
class TvxNodeList
{
public:
    int32_t Count() const noexcept { return m_a.Count(); }
    const T& At(int32_t i) const noexcept { return m_a.Data()[i]; }
    T* Data() noexcept { return m_a.Data(); }

    void Resize(int32_t n, int32_t idProperty, int32_t idType)
    {
        const int32_t cOld = m_a.Count();
        m_a.SetCount(CheckedCount(n, idProperty, idType));
        // The array keeps what its storage held past the count: elements that reappear start anew.
        for (int32_t i = cOld; i < m_a.Count(); ++i)
            m_a.Data()[i] = T();
    }
    void Get(int32_t i, CvxPropertyValue* pValue, int32_t idProperty, int32_t idType)
    {
        if (i == -1)
            pValue->SetInt(m_a.Count());
        else if (T* p = pGrown(i, idProperty, idType))
            TvxPropertyKind<T>::Write(pValue, *p);
    }
    void Set(int32_t i, const CvxPropertyValue& value, int32_t idProperty, int32_t idType)
    {
        if (i == -1)
            Resize(value.Int(), idProperty, idType);
        else if (T* p = pGrown(i, idProperty, idType))
            *p = TvxPropertyKind<T>::Read(value);
    }

private:
    T* pGrown(int32_t i, int32_t idProperty, int32_t idType)
    {
        if (i < 0)
            return nullptr;
        if (i >= m_a.Count())
            Resize(CheckedIndex(i, idProperty, idType) + 1, idProperty, idType);
        return m_a.Data() + i;
    }

    CvxContiguousArray<T> m_a;
};

// The converters of a node list's properties, as the list answers them: its count (a write resizes it) and
// its elements by the path's element index. The property ID and the attribute's type name what is refused.
// A read past the end grows the list as a write does, so the element read goes through the list itself.
struct CvxNodeListCount : CvxLength
{
    template <class O, class L>
    static void Set(O& owner, L& a, const int32_t* pPath, const CvxPropertyValue& value)
    {
        a.Resize(value.Int(), pPath[0], owner.Type());
    }
};
struct CvxNodeListElements
{
    static constexpr bool kUsesPath = true;
    template <class O, class L>
    static void Get(const O& owner, const L& a, const int32_t* pPath, CvxPropertyValue* pValue)
    {
        const_cast<L&>(a).Get(pPath[1], pValue, pPath[0], owner.Type());
    }
    template <class O, class L>
    static void Set(O& owner, L& a, const int32_t* pPath, const CvxPropertyValue& value)
    {
        a.Set(pPath[1], value, pPath[0], owner.Type());
    }
};

// A list of entities (a LOD's levels, a Switch's choices).
using CvxNodeEntityList = TvxNodeList<CvxEntityID>;

// Each ID renumbered as an attribute ID (an entity is an attribute of type 0), so that a copied node names
// the copies of its levels or choices.
void RenumberEntities(CvxNodeEntityList& aid, const CvxRenumber& renumber);
// Detaches every listed entity that hangs below pOwner, and idShown (the one linked last time, which the list
// may no longer name), then links entry iShown (when it is one and names an entity) as pOwner's last child
// and keeps its ID in idShown; an entity that is pOwner or one of its ancestors is never linked, since that
// would make the tree a cycle. Under the world's write lock, since walks of the tree read it meanwhile.
void RelinkShown(const CvxNodeEntityList& aid, CvxEntity* pOwner, int32_t iShown, CvxEntityID& idShown);

// ---- registry look-ups ------------------------------------------------------------------------------------

// The ID of the attribute description at the path, or -1 when none is registered there.
int32_t AttributeDescriptionID(const char16_t* pszPath);
// The entity's attribute of the type registered at the path; null for a null entity or an unregistered path.
CvxAttribute* AttributeOfPath(const CvxEntity* pEntity, const char16_t* pszPath);

// ---- the viewer -------------------------------------------------------------------------------------------

// The description path of a Viewpoint entity's camera, which the browser hands to the 3D view.
inline constexpr const char16_t* kStandardCameraPath = RegistryPaths::kAttrCameraStandard;

// Which camera of the bound viewpoint's entity the viewer looks through: its standard camera (the attribute
// of type "Attributes/Camera/Standard", its "InverseViewLeft" read by name), as a Billboard and a LOD take
// it; or the first implementor of the camera interface on the entity, of whatever type, as a ProximitySensor
// takes it.
enum EvxViewerCamera : int32_t
{
    evxViewerStandardCamera,
    evxViewerFirstCamera,
};

// The bound viewpoint's entity, when the browser has one bound (both words of its ID non-zero) and it exists;
// null otherwise.
CvxEntity* BoundViewpointEntity();
// The viewer's camera-to-world matrix: the camera's inverse left view (camera to entity), then the viewpoint
// entity's entity-to-world matrix. False (m unchanged) without a bound viewpoint or that camera on it.
bool ViewerToWorld(EvxViewerCamera camera, CvxMatrix& m);

} // namespace Quillomere
