// The adapter's image rules (Image, Panorama): a PixelTexture's SFImage into its colour map, and a
// Background's URLs into the materials of its panorama's faces.
#include "VRMLNodes/adapterrules.h"

#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"

#include <vector>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

// The pixel of an SFImage of that many components as a colour (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA).
CvxTransparentColor ImagePixel(int32_t iPixel, int32_t cComponents)
{
    const uint32_t u = static_cast<uint32_t>(iPixel);
    switch (cComponents)
    {
    case 1:
        return CvxTransparentColor((u & 0xFFu) * 0x01010100u | 0xFFu);
    case 2:
        return CvxTransparentColor(((u >> 8) & 0xFFu) * 0x01010100u | (u & 0xFFu));
    case 3:
        return CvxTransparentColor((u & 0xFFFFFFu) << 8 | 0xFFu);
    default:
        return CvxTransparentColor(u);
    }
}

// A Background's panorama: the six URL fields in the order of its attribute's face materials, and the
// material table's entries: 0 none (the sky and ground colour themselves), 1 the invisible material of the
// faces without a picture, 2 to 7 the faces' own.
constexpr const char16_t* kPanoramaURLs[] = {u"topUrl",  u"bottomUrl", u"frontUrl",
                                             u"backUrl", u"leftUrl",   u"rightUrl"};
constexpr const char16_t* kPanoramaFaces[] = {u"TopMaterial",  u"BottomMaterial", u"FrontMaterial",
                                              u"BackMaterial", u"LeftMaterial",   u"RightMaterial"};
constexpr int32_t kPanoramaHidden = 1;
constexpr int32_t kPanoramaFirstFace = 2;
constexpr int32_t kPanoramaEntries = kPanoramaFirstFace + 6;
constexpr const char* kURLMapPath = RegistryPaths::Narrow::kAttrColorMapInline;
constexpr const char* kStatusPath = RegistryPaths::Narrow::kAttrCullHintStatus;

// A panorama face's material: invisible without a URL, else drawing the picture the URL names, clamped at
// the face's edges. The picture loads again only when the URL changes.
void MakeFaceMaterial(CvxEntity& material, const CvxString* pstrURL)
{
    if (CvxAttribute* pSurface = AttachmentOf(material, kSurfacePath))
        WriteAt(*pSurface, kSurfacePath, u"Transparency",
                CvxPropertyValueFloat(pstrURL != nullptr ? 0.0f : 1.0f));
    if (pstrURL == nullptr)
        return;
    CvxAttribute* pMap = AttachmentOf(material, kURLMapPath);
    CvxAttribute* pMaps = AttachmentOf(material, kMapsPath);
    if (pMap == nullptr || pMaps == nullptr)
        return;
    const CvxContiguousArray<int32_t> urlPath = PathAt(kURLMapPath, u"URL", -1);
    CvxPropertyValueString current;
    if (urlPath.Count() > 0)
        pMap->GetPropertyValue(urlPath.Data(), &current);
    if (current.String() != *pstrURL)
        WriteProperty(*pMap, urlPath, CvxPropertyValueString(*pstrURL));
    WriteAt(*pMaps, kMapsPath, u"ColorMapID", CvxPropertyValueInt(pMap->AttributeID().ID()));
    WriteAt(*pMaps, kMapsPath, u"ClampX", CvxPropertyValueInt(1));
    WriteAt(*pMaps, kMapsPath, u"ClampY", CvxPropertyValueInt(1));
}

} // namespace

// An SFImage into the colour map: the size, the modulation, then every pixel, rows turned over (the image
// gives its bottom row first, the map its top row). An image whose pixels do not fill it, or that has more
// than four components, leaves an empty map.
void WriteImage(const SvxRuleTarget& target, const void* pValue)
{
    CvxAttribute* pMap = target.pAttribute;
    if (pMap == nullptr || target.Count() != 4)
        return;
    const SvxVRMLSFImage value = TransferredValue<SvxVRMLSFImage>(pValue);
    const SvxVRMLSFImageStruct* pImage = value.pObject() != nullptr ? &value.pObject()->Value() : nullptr;
    int32_t cWidth = pImage != nullptr ? pImage->m_cWidth : 0;
    int32_t cHeight = pImage != nullptr ? pImage->m_cHeight : 0;
    const int64_t cPixels = int64_t(cWidth) * cHeight;
    if (pImage == nullptr || cWidth <= 0 || cHeight <= 0 || pImage->m_cComponents < 1 ||
        pImage->m_cComponents > 4 || cPixels > kMaxElements || pImage->m_pixels.Count() < cPixels)
        cWidth = cHeight = 0;
    WriteProperty(*pMap, target.Path(0).ids, CvxPropertyValueInt(cWidth));
    WriteProperty(*pMap, target.Path(1).ids, CvxPropertyValueInt(cHeight));
    if (cWidth == 0)
        return;
    WriteProperty(*pMap, target.Path(2).ids, CvxPropertyValueInt(pImage->m_cComponents <= 2 ? 1 : 0));
    const int32_t iData = target.Path(3).iElement;
    if (iData < 0)
        return;
    CvxContiguousArray<int32_t> dataPath = target.Path(3).ids;
    const SvxVRMLSFInt32* pPixels = pImage->m_pixels.pObject()->Data();
    for (int32_t y = 0; y < cHeight; ++y)
        for (int32_t x = 0; x < cWidth; ++x)
        {
            dataPath.Data()[iData] = (cHeight - 1 - y) * cWidth + x;
            WriteProperty(
                *pMap, dataPath,
                CvxPropertyValueColor(ImagePixel(pPixels[y * cWidth + x].m_value, pImage->m_cComponents)));
        }
}

// The Background's panorama as its URL fields hold them now: each face with a picture draws it through a
// material of its own, a child of the node made on first use and found again through the node's material
// table; every other face takes the invisible material, so that only the sky and the ground show there.
// The node's completion makes the panorama (fMake); a value only changes one that is there, so that the
// prototype, which takes its defaults as values and is never completed, holds none of it.
void BuildPanorama(const SvxVRMLNodeEntry& node, CvxEntity& owner, CvxAttrEventInfo* pTable, bool fMake)
{
    const CvxAttributeDescription* pDescription = nullptr;
    CvxAttribute* pBackground = NodeAttribute(node, 0, owner, pDescription);
    const CvxAttributeDescription* pTableDescription = DescriptionAt(kMaterialTablePath);
    if (pBackground == nullptr || pTableDescription == nullptr ||
        (!fMake && owner.FindAttributeType(pTableDescription->ID()) == nullptr))
        return;
    CvxAttribute* pMaterials = AttachmentOf(owner, kMaterialTablePath);
    CvxWorld* pWorld = owner.World();
    if (pMaterials == nullptr || pWorld == nullptr)
        return;
    // The node draws only as the bound background, around the eye and unlit: the walk of the scene, which
    // would draw it again in place and lit over it, culls it, and no ray hits it.
    if (fMake)
        if (CvxAttribute* pStatus = AttachmentOf(owner, kStatusPath))
            WriteAt(*pStatus, kStatusPath, u"Visible", CvxPropertyValueInt(0));
    if (ReadInt(*pMaterials, kMaterialTablePath, u"NumMaterials") != kPanoramaEntries)
        WriteAt(*pMaterials, kMaterialTablePath, u"NumMaterials", CvxPropertyValueInt(kPanoramaEntries));
    for (int32_t iEntry = kPanoramaHidden; iEntry < kPanoramaEntries; ++iEntry)
    {
        const int32_t iFace = iEntry - kPanoramaFirstFace;
        std::vector<CvxString> astrURLs;
        if (iFace >= 0)
        {
            const auto urls = EventValue<CvxVRMLMFValue<SvxVRMLSFString>>(pTable, kPanoramaURLs[iFace]);
            astrURLs = StringsOf(evxMFString, &urls);
        }
        const bool fPicture = !astrURLs.empty() && astrURLs[0].Length() > 0;
        const int32_t idMaterial = ReadInt(*pMaterials, kMaterialTablePath, u"Material[0].ID", iEntry);
        CvxEntity* pMaterial = idMaterial > 0 ? pWorld->FindEntity(idMaterial) : nullptr;
        if (pMaterial != nullptr && pMaterial->FindParentLink(&owner) == nullptr)
            pMaterial = nullptr;
        if (pMaterial == nullptr && (iFace < 0 || fPicture))
        {
            {
                CvxWriteLock lock(&pWorld->Lock());
                pMaterial = new CvxEntity(
                    &owner, CvxConstantString(iFace < 0 ? u"Hidden panorama face" : kPanoramaURLs[iFace]));
            }
            WriteAt(*pMaterials, kMaterialTablePath, u"Material[0].ID", CvxPropertyValueInt(pMaterial->ID()),
                    iEntry);
        }
        if (pMaterial != nullptr)
            MakeFaceMaterial(*pMaterial, fPicture ? &astrURLs[0] : nullptr);
        if (iFace >= 0)
            WriteProperty(*pBackground, PropertyPath(*pDescription, CvxConstantString(kPanoramaFaces[iFace])),
                          CvxPropertyValueInt(fPicture ? iEntry : kPanoramaHidden));
    }
}

} // namespace AdapterRules

} // namespace Quillomere
