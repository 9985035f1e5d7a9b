// The picture readers: the format table, reader construction, the shared Load of the six decoded formats,
// the GIF reader's Load, and the image entity made from a decoded picture.
#include "RasterCodecs/imagereaders.h"

#include "RasterCodecs/bytereader.h"
#include "RasterCodecs/gifdecode.h"

#include "Core/base/color.h"
#include "Core/base/vector.h"
#include "Core/interfaces/imageinterfaces.h"
#include "Core/io/url.h"
#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Quillomere
{

namespace
{

// Instantiated once per reader class, this gives each row of the format table a plain function
// pointer of one signature. A reader's constructor can throw, so the factory either returns a
// finished reader or lets the exception through.
template <class R>
CvxArchiveInput* CreateReader(CvxURL& url)
{
    return new R(url);
}

// A colour map of the type registered at the path, made on the entity; null when there is no such type.
CvxAttribute* CreateColourMap(CvxEntity* pEntity, const char16_t* pszPath)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return nullptr;
    // The cast also covers the wrong kind of entry: a null from Find and an object that describes
    // no attribute both end as null here.
    auto* pDescription = dynamic_cast<CvxAttributeDescription*>(pRegistry->Find(CvxConstantString(pszPath)));
    return pDescription != nullptr ? pDescription->Create(pEntity) : nullptr;
}

} // namespace

// The rows must stand in the order of EvxImageFormat, because Format() indexes this table with the
// reader's enumerator. A row out of place would give a reader another format's texts and decoder.
const SvxImageFormat kImageFormats[evxImageFormatCount] = {
    {RegistryPaths::kArchiveInputJPG, u"JPG Format image input archive", u"image/jpg",
     u".JPG;.JPEG;.JPE;.JFIF", CreateReader<CvxArchiveImageJPGIn>, u"Invalid JPEG file",
     u"JPEG File operation failed", u"JPEG Image conversion failed", JpegDecode},
    {RegistryPaths::kArchiveInputBMP, u"BMP Format image input archive", u"image/bmp", u".BMP",
     CreateReader<CvxArchiveImageBMPIn>, u"Invalid BMP file", u"BMP File operation failed",
     u"BMP Image conversion failed", BmpDecode},
    {RegistryPaths::kArchiveInputPCX, u"PCX Format image input archive", u"image/pcx", u".PCX",
     CreateReader<CvxArchiveImagePCXIn>, u"Invalid PCX file", u"PCX File operation failed",
     u"PCX Image conversion failed", PcxDecode},
    {RegistryPaths::kArchiveInputTIFF, u"TIFF Format image input archive", u"image/tif", u".TIFF",
     CreateReader<CvxArchiveImageTIFFIn>, u"Invalid TIFF file", u"TIFF File operation failed",
     u"TIFF Image conversion failed", TiffDecode},
    {RegistryPaths::kArchiveInputTGA, u"TGA Format image input archive", u"image/tga", u".TGA",
     CreateReader<CvxArchiveImageTGAIn>, u"Invalid TGA file", u"TGA File operation failed",
     u"TGA Image conversion failed", TgaDecode},
    {RegistryPaths::kArchiveInputPNG, u"PNG Format image input archive", u"image/png", u".PNG",
     CreateReader<CvxArchiveImagePNGIn>, u"Invalid PNG file", u"PNG File operation failed",
     u"PNG Image conversion failed", PngDecode},
    // Every GIF file that is not one fails in the decoder, whose failure has a text of its own.
    {RegistryPaths::kArchiveInputGIF, u"GIF Format image input archive", u"image/gif", u".GIF",
     CreateReader<CvxArchiveImageGIFIn>, kGifDecodeFailed, u"GIF File operation failed",
     u"GIF Image conversion failed", nullptr},
};

CvxAttribute* CreateImageEntity(CvxWorld& world, const SvxPicture& picture, int32_t fTransparent,
                                int32_t iTransparent)
{
    // Tested before the entity is made, so that an empty picture leaves the world untouched.
    if (picture.pixels.empty() || picture.iWidth <= 0 || picture.iHeight <= 0)
        return nullptr;
    CvxEntity* pEntity = new CvxEntity(world.pentCreateImageRoot(), CvxConstantString(u"NewImage"));
    const bool fIndexed = picture.eFormat == evxPixelIndexed8;
    CvxAttribute* pMap = CreateColourMap(pEntity, fIndexed ? kIndexedColourMapPath : kPackedColourMapPath);
    CvxWriteImageDataInterface* pWrite = CvxAttributeInterface<CvxWriteImageDataInterface>::Resolve(pMap);
    if (pWrite == nullptr)
        return pMap;

    const CvxVector3D vecFrom(0.0f, 0.0f, 0.0f);
    const CvxVector3D vecTo(1.0f, 1.0f, 1.0f);
    if (fIndexed)
    {
        // The palette covers every index a pixel uses: an indexed map does not check indices on reading.
        const int32_t cEntries = std::clamp(std::max(picture.cPalette, picture.HighestIndex() + 1), 1, 256);
        // For example, a palette of 16 entries with a highest pixel index of 20 gives 21 colours,
        // the last five taken from the picture's palette array beyond its count. A count of 0 with
        // all pixels 0 still gives one.
        std::vector<CvxTransparentColor> colours(static_cast<size_t>(cEntries));
        for (int32_t i = 0; i < cEntries; ++i)
        {
            const SvxPaletteColor& c = picture.palette[size_t(i)];
            // A transparent index outside 0 to cEntries - 1 matches no entry, so the palette then
            // stays opaque even with the flag set. Components are scaled from 0..255 to 0..1: 51
            // becomes 0.2.
            colours[size_t(i)] = fTransparent != 0 && i == iTransparent
                                     ? CvxTransparentColor(0.0f, 0.0f, 0.0f, 0.0f)
                                     : CvxTransparentColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
        }
        pWrite->SetPalette(0, cEntries - 1, colours.data(), nullptr);
        pWrite->SetWidth(picture.iWidth, nullptr);
        pWrite->SetHeight(picture.iHeight, nullptr);
        pWrite->SetRectIndex(picture.iWidth, picture.iHeight, picture.pixels.data(), &vecFrom, &vecTo, 0, 0,
                             0, 0.0, nullptr);
        if (picture.fGrey)
            pWrite->SetIsModulated(1, nullptr);
    }
    else
    {
        pWrite->SetWidth(picture.iWidth, nullptr);
        pWrite->SetHeight(picture.iHeight, nullptr);
        pWrite->SetRectRGBA(picture.iWidth, picture.iHeight, picture.pixels.data(), &vecFrom, &vecTo, 0, 0, 0,
                            0.0, nullptr);
    }
    // The write interface takes no change stamp; a new map left at stamp 0 would read as never changed to
    // whoever compares its stamp with ImageDataChanged.
    pMap->Change();
    return pMap;
}

// The format is set in the initialiser list because Format(), used for the failure text in the
// body, already reads it.
CvxArchiveImageIn::CvxArchiveImageIn(CvxURL& url, EvxImageFormat eFormat)
    : CvxArchiveInput(evxArchiveImage), m_eFormat(eFormat)
{
    m_strFileName = url.GetIFileName();
    if (m_strFileName.Length() == 0)
        Throw(Format().pszFileOperation);
}

CvxAttribute* CvxArchiveImageIn::CreateImageEntity(CvxWorld& world, int32_t fTransparent,
                                                   int32_t iTransparent)
{
    // The qualification is needed: inside the class the plain name finds this three-argument
    // member, which hides the free function. The picture is read from m_picture, so the call must
    // come before that is cleared.
    return Quillomere::CreateImageEntity(world, m_picture, fTransparent, iTransparent);
}

// Reader failures thrown here all carry code 0; only the text tells them apart.
void CvxArchiveImageIn::Throw(const CvxConstantString& strText)
{
    throw XvxArchive(0, strText, 0, "");
}

void CvxArchiveImageIn::ThrowTooLarge() const
{
    // One text serves all three limits and does not say which was exceeded. The numbers come from
    // m_limits, so limits changed through SetLimits show up in the message.
    Throw(CvxString(Format().pszConversion) +
          CvxString::FromUTF8(": the picture is larger than the readers take (at most " +
                              std::to_string(m_limits.iMaxDimension) + " pixels a side, " +
                              std::to_string(m_limits.cMaxPixels) + " pixels, a file of " +
                              std::to_string(m_limits.cMaxFileBytes) + " bytes)"));
}

bool CvxArchiveImageIn::FileName8(std::string& str) const
{
    str = m_strFileName.UTF8();
    // The name is passed on as a C string, which ends at its first NUL: a name holding "a", NUL,
    // "b" would open the file "a" instead.
    return str.find('\0') == std::string::npos;
}

void CvxArchiveImageIn::LoadDecoded(CvxWorld& world)
{
    CvxLoadScope scope(*this, world.ID());
    std::string strName;
    // Such a name ends the load without an exception, and no entity is made.
    if (!FileName8(strName))
        return;
    const SvxImageFormat& format = Format();
    EvxDecodeResult result;
    {
        // The block releases the file's bytes before the image entity is built, so the two are not
        // held in memory together.
        std::vector<uint8_t> bytes;
        result = ReadFileBytes(strName.c_str(), bytes, m_limits);
        if (result == evxDecodeOK)
            result = format.pfnDecode(bytes, m_picture, m_limits);
    }
    // Reading and decoding share one result, so this switch serves both. Throw and ThrowTooLarge
    // do not return, which is why their cases need no break. An enumerator added without a case
    // would run on to the entity code as if decoding had succeeded.
    switch (result)
    {
    case evxDecodeOK:
        break;
    case evxDecodeInvalid:
        Throw(format.pszInvalid);
    case evxDecodeFileFailed:
        Throw(format.pszFileOperation);
    case evxDecodeConversionFailed:
        Throw(format.pszConversion);
    case evxDecodeTooLarge:
        ThrowTooLarge();
    }
    // Without transparency -1 gives flag 0 and index 255, which the flag makes irrelevant; index 5
    // gives flag 1 and index 5.
    CreateImageEntity(world, m_picture.iTransparent >= 0 ? 1 : 0, m_picture.iTransparent & 0xFF);
    m_picture.Clear();
    InitializeWorld(world);
}

// GIF needs its own path because its decoder takes a file name, reports 0 or -1 and fills an
// SvxGifResult, which must then be converted into m_picture.
void CvxArchiveImageGIFIn::Load(CvxWorld& world)
{
    CvxLoadScope scope(*this, world.ID());
    std::string strName;
    if (!FileName8(strName))
        return;
    // Written before decoding, so a file that then fails to decode leaves the warning too.
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
        pErrors->WriteError(0, kImageLoadMessageCode, CvxConstantString(kGifComplianceWarning));
    {
        SvxGifResult decoded;
        int32_t iResult = -1;
        // Only the decoder call is inside the try; the throws below must stay outside, or the
        // catch-all would swallow them. An exception from the decoder is treated like its own -1.
        try
        {
            iResult = GifDecode(strName.c_str(), decoded, m_limits);
        }
        catch (...)
        {
            iResult = -1;
        }
        if (iResult == -1)
        {
            // Size is checked first because an oversized screen also comes back as -1 and would
            // otherwise get the general text.
            if (decoded.fTooLarge)
                ThrowTooLarge();
            Throw(kGifDecodeFailed);
        }
        if (!GifToPicture(decoded, m_picture, m_limits))
            Throw(Format().pszConversion);
    }
    CreateImageEntity(world, m_picture.iTransparent != -1 ? 1 : 0, m_picture.iTransparent);
    m_picture.Clear();
    InitializeWorld(world);
}

} // namespace Quillomere
