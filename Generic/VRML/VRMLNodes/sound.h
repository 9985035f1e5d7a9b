// CvxAttrVRMLSound: the Sound node's attribute, which places a sound source in the scene and answers a
// listener's stereo position and loudness for it from its two attenuation ellipsoids.
#pragma once

#include "VRMLNodes/nodedescription.h"

#include "Core/base/vector.h"
#include "Core/interfaces/imageinterfaces.h"
#include "Core/model/attribute.h"

#include <cstdint>

namespace Quillomere
{

class CvxEntity;
class CvxRenumber;

// "Attributes/SoundSource/Sound", implementing "Interfaces/SoundSource". The listener is a camera attribute:
// its eye is the camera's origin (through the inverse view matrix) placed by its entity's transform, and its
// view is the camera's view matrix after the world-to-entity transform of its entity.
class CvxAttrVRMLSound : public TvxAttributeKind<CvxAttrVRMLSound, CvxSoundSourceInterface>
{
public:
    static constexpr int32_t kPropDirection = 1;
    static constexpr int32_t kPropIntensity = 2;
    static constexpr int32_t kPropLocation = 3;
    static constexpr int32_t kPropMaxBack = 4;
    static constexpr int32_t kPropMaxFront = 5;
    static constexpr int32_t kPropMinBack = 6;
    static constexpr int32_t kPropMinFront = 7;
    static constexpr int32_t kPropPriority = 8;
    static constexpr int32_t kPropSource = 9;
    static constexpr int32_t kPropSpatialize = 10;

    // Direction (0, 0, 1), intensity 1, at the origin, outer ellipsoid 1/1, inner 0/0, priority 0, no
    // source, spatialised; linked below the entity.
    explicit CvxAttrVRMLSound(CvxEntity* pEntity);
    CvxAttrVRMLSound(const CvxAttrVRMLSound& a);

    // The description, its properties and the implementor entry / their removal.
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    // IDs of no setting read nothing and write nothing.
    static constexpr bool kIgnoresUnboundIDs = true;
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    // The source renumbered with the rest, so a copied node names the copy of its clip.
    void Renumber(const CvxRenumber& renumber) override;

    // -0.5 (left) to 0.5 (right); 0 without a listener, when not spatialised or without sound data.
    float Pan(CvxAttribute* pListener, CvxContextInterface* pContext) override;
    // 0 to 1; 1 when not spatialised, 0 without a listener or sound data.
    float Gain(CvxAttribute* pListener, CvxContextInterface* pContext) override;
    // The first sound-data implementation of the source entity, or null.
    CvxSoundDataInterface* SoundData(CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrVRMLSound>;

    CvxVector3D m_vDirection{0.0f, 0.0f, 1.0f};
    float m_fIntensity = 1.0f;
    CvxVector3D m_vLocation{0.0f, 0.0f, 0.0f};
    float m_fMaxBack = 1.0f;
    float m_fMaxFront = 1.0f;
    float m_fMinBack = 0.0f;
    float m_fMinFront = 0.0f;
    float m_fPriority = 0.0f;
    CvxEntityID m_idSource;
    int32_t m_iSpatialize = 1;
};

} // namespace Quillomere
