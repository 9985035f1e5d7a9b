// The parse tree's declarations and the image value's checks.
#include "VRMLReader/parsetree.h"

#include "VRMLNodes/nodetable.h"

#include "Core/model/errorlist.h"

#include <string>

namespace Quillomere
{

namespace
{

// Supplies the parse-tree members that need the full value and event types, and builds image
// values from the numbers read. Make checks the header numbers first, then settles how many pixels
// to keep, and only then fills a record; its messages go through Report, which drops them when
// there is no error list.
constexpr int32_t kWarning = 10000;
constexpr int32_t kError = 20000;

void Report(CvxErrorInterface* pErrors, int32_t iLine, int32_t iCode, const std::string& strText)
{
    if (pErrors != nullptr)
        pErrors->WriteError(iLine, iCode, CvxString(strText.c_str()));
}

} // namespace

// Defined outside the header's class body because CvxParseValue is still incomplete there, and the
// delete needs its virtual destructor. After ReleaseValue the pointer is null and nothing is
// deleted.
CvxParseVRMLNamedFieldWithValue::~CvxParseVRMLNamedFieldWithValue()
{
    delete m_pValue;
}

const CvxConstantString& CvxParseVRMLNamedField::strInSignature() const noexcept
{
    return VRMLTypeInSignature(m_type);
}

const CvxConstantString& CvxParseVRMLNamedField::strOutSignature() const noexcept
{
    return VRMLTypeOutSignature(m_type);
}

// Only the type is handed on, here and in the three methods below; the new event is not told the
// declared name.
CvxVRMLEvent* CvxParseVRMLNamedField::CreateField() const
{
    return NewVRMLEvent(evxVRMLField, m_type);
}

CvxVRMLEvent* CvxParseVRMLNamedField::CreateEventIn() const
{
    return NewVRMLEvent(evxVRMLEventIn, m_type);
}

CvxVRMLEvent* CvxParseVRMLNamedField::CreateEventOut() const
{
    return NewVRMLEvent(evxVRMLEventOut, m_type);
}

CvxVRMLEvent* CvxParseVRMLNamedField::CreateExposedField() const
{
    return NewVRMLEvent(evxVRMLExposedField, m_type);
}

CvxParseSFImageValue* CvxParseSFImageValue::Make(int32_t cWidth, int32_t cHeight, int32_t cComponents,
                                                 const int32_t* pPixels, int32_t cPixels, int32_t iLine,
                                                 CvxErrorInterface* pErrors)
{
    if (cComponents < 0 || cComponents > 4)
    {
        Report(pErrors, iLine, kError,
               "SFImage components must lie between 0 and 4, not " + std::to_string(cComponents));
        return nullptr;
    }
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit. The
    // signs are tested separately because two negative sizes give a positive product.
    const int64_t cExpected = int64_t(cWidth) * int64_t(cHeight);
    if (cWidth < 0 || cHeight < 0 || cExpected > kMaxElements)
    {
        Report(pErrors, iLine, kError,
               "SFImage of " + std::to_string(cWidth) + " x " + std::to_string(cHeight) +
                   " pixels cannot be read");
        return nullptr;
    }
    if (pPixels == nullptr || cPixels < 0)
        cPixels = 0;
    // An image given without its pixel words is an empty image of that size: nothing to pad.
    const int32_t cKept = cPixels == 0 ? 0 : static_cast<int32_t>(cExpected);
    // The count is compared with width x height alone, since a pixel is one integer whatever the
    // number of components. For 2 x 3 pixels, 4 values keep 6 with the last two 0, and 8 values
    // lose their last two.
    if (cPixels != 0 && cPixels != cExpected)
        Report(pErrors, iLine, kWarning,
               "SFImage of " + std::to_string(cWidth) + " x " + std::to_string(cHeight) + " pixels has " +
                   std::to_string(cPixels) + " pixel values; " +
                   (cPixels > cExpected ? "the extra values were dropped" : "the missing pixels are 0"));

    SvxVRMLSFImageStruct image;
    image.m_cWidth = cWidth;
    image.m_cHeight = cHeight;
    image.m_cComponents = cComponents;
    CvxObjectDynArray<SvxVRMLSFInt32>& pixels = image.m_pixels.Mutable();
    pixels.SetCount(cKept);
    for (int32_t i = 0; i < cKept; ++i)
        pixels[i].m_value = i < cPixels ? pPixels[i] : 0;
    return new CvxParseSFImageValue(SvxVRMLSFImage(new CvxObjectStruct<SvxVRMLSFImageStruct>(image)), iLine);
}

} // namespace Quillomere
