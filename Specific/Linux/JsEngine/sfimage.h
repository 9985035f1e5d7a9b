// The SFImage script object (width x, height y, components comp, the pixels as an MFInt32 array, toString)
// and its pixel view: an MFInt32 whose element i reads and writes pixel word i of the image.
#pragma once

#include "JsEngine/mfobjects.h"
#include "JsEngine/sftypes.h"

#include "Automation/unknown.h"
#include "VRMLNodes/vrmlvalues.h"

#include <cstdint>
#include <memory>
#include <span>

namespace Quillomere
{

// An image of its own: a new record and a new pixel array with the same words (a plain copy of an image
// value shares its pixels). The null handle gives an empty image.
SvxVRMLSFImage CopyImage(const SvxVRMLSFImage& v);

class CvxSFImage final : public CvxComplexSFType<SvxVRMLSFImage>
{
public:
    // A new object with one reference for the caller.
    static CvxSFImage* CreateFree(SvxVRMLSFImage v);
    static CvxSFImage* CreateBound(std::unique_ptr<CvxVRMLValueBase<SvxVRMLSFImage>> pSource);
    // From new's four arguments: width, height, components and an MFInt32 of pixel words.
    static CvxSFImage* Construct(const SvxDispParams& params);

    // Another image object's value, copied pixels and all.
    EvxDispResult SetValue(const CvxVariant& value) override;
    // Width, height and components in decimal, then " 0x" and each pixel word in lower-case hexadecimal.
    CvxString ToString() override;
    // The value with a reference of the caller's; a null handle, or a record without pixels, reads as an
    // empty image of its own.
    SvxVRMLSFImage Read();
    // The record read, changed in place, then set again so that a bound image lists its event.
    void Write(SvxVRMLSFImage v) { m_holder.Set(std::move(v)); }

protected:
    CvxVariant OnMember(const SvxDispMember& member, uint16_t wKind,
                        std::span<const CvxVariant> aArgs) override;

private:
    CvxSFImage() noexcept;
};

// Pixel word i of an image. A word past the pixel array's end grows the array (with zero words) before it
// is read or written. The source holds a reference on its image.
class CvxImageElementVRMLValue final : public CvxVRMLValueBase<SvxVRMLSFInt32>
{
public:
    CvxImageElementVRMLValue(CvxSFImage* pImage, int32_t iIndex) noexcept : m_pImage(pImage), m_iIndex(iIndex)
    {
    }
    SvxVRMLSFInt32 Get() override;
    void Set(SvxVRMLSFInt32 v) override;

private:
    CvxComPtr<CvxSFImage> m_pImage;
    int32_t m_iIndex;
};

// The pixel view that reading an image's array gives: its length is the image's pixel count when it was
// made, and changes only through the view itself. It holds a reference on its image for its whole life.
class CvxImageMFInt32 final : public CvxMFTypeBase<SvxVRMLSFInt32>
{
public:
    // A new view with one reference for the caller.
    static CvxImageMFInt32* Create(CvxSFImage* pImage);

    void SetLength(int32_t n) override;
    void AssignElement(int32_t i, const CvxVariant& value) override;

private:
    explicit CvxImageMFInt32(CvxSFImage* pImage) noexcept : m_pImage(pImage) {}
    CvxSFTypeBase<SvxVRMLSFInt32>* NewPixelElement(int32_t i);

    CvxComPtr<CvxSFImage> m_pImage;
};

} // namespace Quillomere
