// The picture readers: the table of the seven formats (registry paths, names, MIME types, extensions, failure
// texts), the shared base CvxArchiveImageIn (construction from a URL, its own error list, the image entity
// made from a decoded picture) and the readers of JPEG, BMP, PCX, TIFF, Targa, PNG and GIF files.
#pragma once

#include "Core/io/archive.h"
#include "Core/model/errorlist.h"
#include "Core/model/registrypaths.h"
#include "RasterCodecs/picture.h"
#include "RasterCodecs/rasterdecoders.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

class CvxAttribute;
class CvxURL;
class CvxWorld;

enum EvxImageFormat : int32_t
{
    evxImageJPG = 0,
    evxImageBMP,
    evxImagePCX,
    evxImageTIFF,
    evxImageTGA,
    evxImagePNG,
    evxImageGIF,
    evxImageFormatCount,
};

// One picture format: its reader's description (registered in this order) and its reader's failure texts.
struct SvxImageFormat
{
    const char16_t* pszPath;
    const char16_t* pszUserName;
    const char16_t* pszMimeType;
    const char16_t* pszExtensions;
    PvxArchiveInputFactory pfnFactory;
    // Bytes not of the format; a file that cannot be had or read; data that cannot be decoded.
    const char16_t* pszInvalid;
    const char16_t* pszFileOperation;
    const char16_t* pszConversion;
    // The decoder of the six readers that share one Load; null for GIF, whose reader has its own.
    PvxPictureDecoder pfnDecode;
};

extern const SvxImageFormat kImageFormats[evxImageFormatCount];

// What the GIF reader throws when its decoder fails, and the warning every GIF read leaves.
inline constexpr const char16_t* kGifDecodeFailed = u" GIF File operation failed ";
inline constexpr const char16_t* kGifComplianceWarning =
    u"Support for GIF images is not mandated for compliance";
inline constexpr int32_t kImageLoadMessageCode = 10000;

// The registry paths of the two colour maps a picture becomes.
inline constexpr const char16_t* kIndexedColourMapPath = RegistryPaths::kAttrColorMapIndexed256;
inline constexpr const char16_t* kPackedColourMapPath = RegistryPaths::kAttrColorMapPackedRGBA8;

// Builds, below the world's "IMAGE_ROOT" (made when missing), an entity "NewImage" with one colour map
// holding the picture: "Attributes/ColorMap/Indexed256" for an indexed picture (its palette opaque, except
// the transparent index, when the flag is set, which becomes transparent black; modulated when the picture is
// grey), "Attributes/ColorMap/PackedRGBA8" otherwise. The map is filled through its write-image interface and
// given a new change stamp. Returns the map, or null when the picture is empty or the map's type is not
// registered; without a write interface the map stays empty. Nothing is made for an empty picture.
CvxAttribute* CreateImageEntity(CvxWorld& world, const SvxPicture& picture, int32_t fTransparent,
                                int32_t iTransparent);

// The base of the seven readers (archive type 4). A reader lives for one Load.
class CvxArchiveImageIn : public CvxArchiveInput
{
public:
    // Takes the URL's local file (fetching it when it is not local yet); XvxArchive code 0 with the format's
    // file-operation text when there is none.
    CvxArchiveImageIn(CvxURL& url, EvxImageFormat eFormat);

    // The reader's own list.
    CvxErrorInterface* pErrorList() override { return &m_errors; }
    const CvxString& strFileName() const noexcept { return m_strFileName; }
    const SvxImageFormat& Format() const noexcept { return kImageFormats[m_eFormat]; }

    // The image entity of the decoded picture (see the free function).
    CvxAttribute* CreateImageEntity(CvxWorld& world, int32_t fTransparent, int32_t iTransparent);

    // What one read may allocate; tests lower it.
    void SetLimits(const SvxDecodeLimits& limits) noexcept { m_limits = limits; }

protected:
    // The Load of the six readers other than GIF: read and decode the file, throw the format's text for
    // the outcome, or build the image entity; then the world is initialised.
    void LoadDecoded(CvxWorld& world);
    [[noreturn]] static void Throw(const CvxConstantString& strText);
    // The format's conversion text, and that the picture or the file is larger than the limits allow.
    [[noreturn]] void ThrowTooLarge() const;
    // The file name for the system (UTF-8); false when it cannot be handed over (it holds a NUL).
    bool FileName8(std::string& str) const;

    SvxPicture m_picture;
    SvxDecodeLimits m_limits;

private:
    EvxImageFormat m_eFormat;
    CvxString m_strFileName;
    CvxErrorList m_errors;
};

class CvxArchiveImageJPGIn : public CvxArchiveImageIn
{
public:
    explicit CvxArchiveImageJPGIn(CvxURL& url) : CvxArchiveImageIn(url, evxImageJPG) {}
    void Load(CvxWorld& world) override { LoadDecoded(world); }
};

class CvxArchiveImageBMPIn : public CvxArchiveImageIn
{
public:
    explicit CvxArchiveImageBMPIn(CvxURL& url) : CvxArchiveImageIn(url, evxImageBMP) {}
    void Load(CvxWorld& world) override { LoadDecoded(world); }
};

class CvxArchiveImagePCXIn : public CvxArchiveImageIn
{
public:
    explicit CvxArchiveImagePCXIn(CvxURL& url) : CvxArchiveImageIn(url, evxImagePCX) {}
    void Load(CvxWorld& world) override { LoadDecoded(world); }
};

class CvxArchiveImageTIFFIn : public CvxArchiveImageIn
{
public:
    explicit CvxArchiveImageTIFFIn(CvxURL& url) : CvxArchiveImageIn(url, evxImageTIFF) {}
    void Load(CvxWorld& world) override { LoadDecoded(world); }
};

class CvxArchiveImageTGAIn : public CvxArchiveImageIn
{
public:
    explicit CvxArchiveImageTGAIn(CvxURL& url) : CvxArchiveImageIn(url, evxImageTGA) {}
    void Load(CvxWorld& world) override { LoadDecoded(world); }
};

class CvxArchiveImagePNGIn : public CvxArchiveImageIn
{
public:
    explicit CvxArchiveImagePNGIn(CvxURL& url) : CvxArchiveImageIn(url, evxImagePNG) {}
    void Load(CvxWorld& world) override { LoadDecoded(world); }
};

// Decodes with the module's own GIF decoder and leaves the compliance warning in the core's error list.
class CvxArchiveImageGIFIn : public CvxArchiveImageIn
{
public:
    explicit CvxArchiveImageGIFIn(CvxURL& url) : CvxArchiveImageIn(url, evxImageGIF) {}
    void Load(CvxWorld& world) override;
};

} // namespace Quillomere
