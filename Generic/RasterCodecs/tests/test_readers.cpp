// The picture readers over a started core: the image entity each decoded picture becomes (which colour map,
// its palette, transparency, modulation and pixels, as written through the write-image interface), the
// failure texts of every format, and the warning every GIF read leaves.
#include "RasterCodecs/gifdecode.h"
#include "RasterCodecs/imagereaders.h"
#include "RasterCodecs/tests/image_fixture.h"

#include "Core/interfaces/imageinterfaces.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/interface.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <memory>

#include <jpeglib.h>

namespace Quillomere::Test
{
namespace
{

// A colour map that keeps what the readers write into it.
class CvxFakeColourMap : public CvxAttribute, public CvxWriteImageDataInterface
{
public:
    // The constructor links the map to its entity itself, so a factory has nothing left to do but
    // return it, and TheMap can later find it through the entity's attributes.
    CvxFakeColourMap(CvxEntity* pEntity, int32_t type) : CvxAttribute(pEntity), m_type(type)
    {
        pEntity->LinkAttribute(this);
    }
    // Of this class's own fields the copy takes over the type alone; its sizes, palette and pixels
    // start out empty.
    CvxFakeColourMap(const CvxFakeColourMap& m)
        : CvxAttribute(m), CvxWriteImageDataInterface(), m_type(m.m_type)
    {
    }

    int32_t Type() const override { return m_type; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return new CvxFakeColourMap(*this); }

    // The size has to arrive before the pixels, because Whole compares each rectangle with the
    // width and height stored here.
    void SetWidth(int32_t w, CvxContextInterface*) override { width = w; }
    void SetHeight(int32_t h, CvxContextInterface*) override { height = h; }
    void SetDepth(int32_t, CvxContextInterface*) override {}
    void SetDuration(float, CvxContextInterface*) override {}
    void SetIsModulated(int32_t v, CvxContextInterface*) override { modulated = v; }
    void SetRectColor(int32_t, int32_t, const CvxTransparentColor*, const CvxVector3D*, const CvxVector3D*,
                      int32_t, int32_t, int32_t, double, CvxContextInterface*) override
    {
    }
    void SetRectRGBA(int32_t w, int32_t h, const uint8_t* p, const CvxVector3D* from, const CvxVector3D* to,
                     int32_t, int32_t, int32_t, double, CvxContextInterface*) override
    {
        Whole(w, h, from, to);
        // The pixels are copied, so a test can look at them after the reader and its picture are
        // gone. Four bytes a pixel without row padding: 3 x 2 pixels give 24 bytes.
        rgba.assign(p, p + size_t(w) * size_t(h) * 4);
    }
    void SetRectIndex(int32_t w, int32_t h, const uint8_t* p, const CvxVector3D* from, const CvxVector3D* to,
                      int32_t, int32_t, int32_t, double, CvxContextInterface*) override
    {
        Whole(w, h, from, to);
        indices.assign(p, p + size_t(w) * size_t(h));
    }
    void SetPalette(int32_t iFirst, int32_t iLast, const CvxTransparentColor* p,
                    CvxContextInterface*) override
    {
        first = iFirst;
        // iLast is the last index itself, not one past it, hence the + 1: first 0 and last 255
        // give 256 entries.
        palette.assign(p, p + (iLast - iFirst + 1));
    }

    // The readers always write the whole picture, sized before.
    void Whole(int32_t w, int32_t h, const CvxVector3D* from, const CvxVector3D* to)
    {
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        // A failed ASSERT leaves Whole but not its caller, so the pixels are still copied; it is
        // there to keep a null corner from being dereferenced below.
        ASSERT_TRUE(from != nullptr && to != nullptr);
        EXPECT_EQ(from->x(), 0.0f);
        EXPECT_EQ(to->y(), 1.0f);
    }

    int32_t m_type;
    int32_t width = 0;
    int32_t height = 0;
    int32_t modulated = 0;
    // Starts at -1 so that a test expecting 0 also proves that SetPalette was called.
    int32_t first = -1;
    std::vector<CvxTransparentColor> palette;
    Bytes indices;
    Bytes rgba;
};

// The ids exist only once the types are registered. The factories read them at each call, so a
// type that is registered again under a new id needs no other change.
int32_t g_idIndexed = 0;
int32_t g_idPacked = 0;

// A factory gets nothing but the entity, so each type needs a function of its own to bring in its
// id.
CvxAttribute* CreateIndexed(CvxEntity* pEntity)
{
    return new CvxFakeColourMap(pEntity, g_idIndexed);
}
CvxAttribute* CreatePacked(CvxEntity* pEntity)
{
    return new CvxFakeColourMap(pEntity, g_idPacked);
}

// The two colour-map types, registered as the attribute module registers its own.
CvxAttributeDescription* RegisterMap(const char16_t* pszPath, PvxAttributeFactory pfn,
                                     const char16_t* pszEntry)
{
    auto* pDescription = new CvxAttributeDescription(CvxConstantString(pszPath), CvxConstantString(u"Map"),
                                                     CvxConstantString(u"Map"), pfn, nullptr, nullptr);
    // The entry is tied to the type by the description's ID. The cast function is needed because
    // the map has two base classes, and a pointer to the second one generally has a different
    // address from the map itself.
    auto* pEntry = new CvxAttributeInterface<CvxWriteImageDataInterface>(
        CvxConstantString(pszEntry), nullptr, nullptr, pDescription->ID(), nullptr,
        &TvxCastToInterface<CvxWriteImageDataInterface, CvxFakeColourMap>);
    pDescription->AddInterface(pEntry);
    return pDescription;
}

class CvxCoreEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The core comes up first, since the two map types below go into its registry. They are
        // registered once and serve all the tests, while each test makes its own world.
        CvxCore::RegisterResources();
        g_idIndexed =
            RegisterMap(kIndexedColourMapPath, CreateIndexed, u"AttrInterfaces/ReaderTest/Indexed")->ID();
        g_idPacked =
            RegisterMap(kPackedColourMapPath, CreatePacked, u"AttrInterfaces/ReaderTest/Packed")->ID();
    }
    void TearDown() override { CvxCore::FreeResources(); }
};
::testing::Environment* const g_pEnvironment = ::testing::AddGlobalTestEnvironment(new CvxCoreEnvironment);

// A 24-bit bitmap, 3 x 2, bottom row first: (1 2 3) (4 5 6) (7 8 9) / (11 12 13) ... as blue, green, red.
Bytes Bmp24()
{
    Bytes b = {'B', 'M'};
    // The file size: 54 header bytes and 24 pixel bytes. A row of 3 pixels takes 9 bytes, padded
    // to 12, and there are two rows.
    PutU32(b, 54 + 24);
    PutU32(b, 0);
    // The pixels start right after the file header of 14 bytes and the information header of 40.
    PutU32(b, 54);
    PutU32(b, 40);
    PutU32(b, 3);
    // A positive height means that the bottom row comes first in the file.
    PutU32(b, 2);
    PutU16(b, 1);
    PutU16(b, 24);
    // The six remaining header fields, from the compression to the count of important colours, may
    // all be zero for a plain picture.
    for (int i = 0; i < 6; ++i)
        PutU32(b, 0);
    // Each row ends in three zero bytes that fill it up to a multiple of four; a reader that took
    // them for pixels would shift the second row.
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes Bmp8(bool grey)
{
    Bytes b = {'B', 'M'};
    // 54 header bytes, a palette of 256 entries at 4 bytes each, and two rows of 2 pixels padded
    // to 4 bytes.
    PutU32(b, 54 + 1024 + 8);
    PutU32(b, 0);
    PutU32(b, 54 + 1024);
    PutU32(b, 40);
    PutU32(b, 2);
    PutU32(b, 2);
    PutU16(b, 1);
    PutU16(b, 8);
    for (int i = 0; i < 6; ++i)
        PutU32(b, 0);
    // An entry is stored as blue, green, red and a spare byte. In the colour variant only red
    // differs: entry 10 becomes red 245, green 10, blue 10.
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(grey ? i : 255 - i), 0});
    b.insert(b.end(), {10, 20, 0, 0, 30, 40, 0, 0});
    return b;
}

Bytes GreyJpeg()
{
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    // The standard error handler ends the process on a fatal error, so the calls below need no
    // checks of their own.
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* pOut = nullptr;
    unsigned long cOut = 0;
    // Given a null buffer and size 0, libjpeg allocates the memory itself and leaves it to the
    // caller to free.
    jpeg_mem_dest(&c, &pOut, &cOut);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on the input colour space, so that has to be set before this call.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    Bytes row(8, 128);
    while (c.next_scanline < 8)
    {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    // The buffer pointer and size are final only after jpeg_finish_compress, so the copy is made
    // here and not earlier.
    Bytes out(pOut, pOut + cOut);
    jpeg_destroy_compress(&c);
    // Destroying the compressor does not release the output buffer, which came from malloc.
    free(pOut);
    return out;
}

// A picture of two pixels with the indices 5 and 1; iTransparent names the clear index, and -1
// stands for none.
Bytes TransparentGif(int iTransparent)
{
    GifFile f;
    f.screenWidth = 2;
    f.screenHeight = 1;
    // Eight entries, a power of two as GIF tables need. Entry 5 has red 150, so a test can tell
    // its own colour from the black that replaces it when it is transparent.
    for (int i = 0; i < 8; ++i)
        f.globalTable.push_back({uint8_t(i * 30), 0, 0});
    GifImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {5, 1};
    image.gce = true;
    image.transparent = iTransparent;
    f.images.push_back(image);
    return BuildGif(f);
}

class ReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter gives each world a name of its own, also when a test calls SetUp again for
        // its next case.
        static int s_iWorld = 0;
        m_pWorld = new CvxWorld(CvxString(("Reader" + std::to_string(++s_iWorld)).c_str()));
    }
    // The pointer is left dangling, so a test that calls this by hand must call SetUp straight
    // afterwards, before gtest's own TearDown deletes the world once more.
    void TearDown() override { delete m_pWorld; }

    // A URL whose local copy is the file (as after a fetch).
    std::unique_ptr<CvxURL> LocalURL(const std::string& path)
    {
        auto url = std::make_unique<CvxURL>(CvxString::FromUTF8(path));
        url->SetstrCacheFile(CvxString::FromUTF8(path));
        return url;
    }
    // Writes the bytes to a file of that name and reads it with the format's reader into the world.
    void Read(EvxImageFormat eFormat, const std::string& name, const Bytes& bytes)
    {
        const std::string path = m_folder.File(name);
        WriteFile(path, bytes);
        auto url = LocalURL(path);
        // The URL is declared before the reader and so outlives it, whatever the reader keeps of
        // it.
        std::unique_ptr<CvxArchiveInput> reader(kImageFormats[eFormat].pfnFactory(*url));
        ASSERT_EQ(reader->Type(), evxArchiveImage);
        // A failing load throws XvxArchive out of Read, past the check below; FailureOf catches it
        // there, and the smart pointers free the reader and the URL on the way.
        reader->Load(*m_pWorld);
        EXPECT_EQ(reader->WorldID(), 0);
    }
    // The text a read throws, or "" when it throws nothing.
    std::u16string FailureOf(EvxImageFormat eFormat, const std::string& name, const Bytes& bytes)
    {
        try
        {
            Read(eFormat, name, bytes);
        }
        catch (const XvxArchive& x)
        {
            // Error number and line are both zero, which leaves the text as what tells one failure
            // from another.
            EXPECT_EQ(x.Error(), 0);
            EXPECT_EQ(x.Line(), 0);
            return std::u16string(x.strText().String(), size_t(x.strText().Length()));
        }
        return u"";
    }
    // The colour map of the one "NewImage" entity below "IMAGE_ROOT", or null.
    CvxFakeColourMap* TheMap()
    {
        CvxEntity* pRoot = m_pWorld->pentImageRoot();
        // A missing root is reported as null without a test failure, so the callers have to check
        // the result themselves.
        if (pRoot == nullptr)
            return nullptr;
        CvxEntity* pImage = pRoot->Child();
        // gtest's ASSERT macros need a function that returns void, hence an EXPECT followed by a
        // return.
        EXPECT_NE(pImage, nullptr);
        if (pImage == nullptr)
            return nullptr;
        EXPECT_EQ(pImage->strName(), CvxString(u"NewImage"));
        EXPECT_EQ(pRoot->Child(1), nullptr) << "more than one image";
        // Gives null as well when the entity has no attribute or its first one is of another
        // class.
        return dynamic_cast<CvxFakeColourMap*>(pImage->Attributes().This());
    }

    CvxTempFolder m_folder;
    CvxWorld* m_pWorld = nullptr;
};

TEST_F(ReaderTest, A24BitPictureBecomesAPackedMapStartingAtTheBottomLeft)
{
    EXPECT_EQ(m_pWorld->pentImageRoot(), nullptr);
    Read(evxImageBMP, "a.bmp", Bmp24());
    CvxFakeColourMap* pMap = TheMap();
    ASSERT_NE(pMap, nullptr);
    EXPECT_EQ(pMap->Type(), g_idPacked);
    EXPECT_EQ(pMap->width, 3);
    EXPECT_EQ(pMap->height, 2);
    ASSERT_EQ(pMap->rgba.size(), 24u);
    // The first pixel in the file is blue 1, green 2, red 3 and belongs to the bottom row; as red,
    // green, blue, alpha it reads 3, 2, 1, 255.
    EXPECT_EQ(Bytes(pMap->rgba.begin(), pMap->rgba.begin() + 4), (Bytes{3, 2, 1, 255}));
    EXPECT_TRUE(pMap->indices.empty());
    // Filled through the interface, the map has been given a change stamp of its own.
    EXPECT_GT(pMap->LastChange(), 0u);
}

TEST_F(ReaderTest, IndexedPicturesAreModulatedWhenGrey)
{
    struct Case
    {
        const char* name;
        EvxImageFormat format;
        const char* file;
        Bytes bytes;
        int modulated;
    };
    const Case cases[] = {
        {"grey JPEG", evxImageJPG, "g.jpg", GreyJpeg(), 1},
        {"grey 8-bit BMP", evxImageBMP, "g.bmp", Bmp8(true), 1},
        {"colour 8-bit BMP", evxImageBMP, "c.bmp", Bmp8(false), 0},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh world. In a shared one the second picture would join the first
        // below the same root, and TheMap would report more than one image.
        TearDown();
        SetUp();
        Read(c.format, c.file, c.bytes);
        CvxFakeColourMap* pMap = TheMap();
        ASSERT_NE(pMap, nullptr) << c.name;
        EXPECT_EQ(pMap->Type(), g_idIndexed) << c.name;
        EXPECT_EQ(pMap->modulated, c.modulated) << c.name;
        EXPECT_EQ(pMap->first, 0) << c.name;
        // An index takes one byte, and the row padding of the bitmap files must be gone: 2 x 2
        // pixels leave 4 bytes of the 8 stored.
        EXPECT_EQ(pMap->indices.size(), size_t(pMap->width * pMap->height)) << c.name;
        for (const CvxTransparentColor& colour : pMap->palette)
            EXPECT_EQ(colour.Alpha(), 1.0f) << c.name << ": a JPEG or BMP has no transparent entry";
    }
    // The colour bitmap's palette, divided by 255, and its bottom row first.
    CvxFakeColourMap* pMap = TheMap();
    // The world of the last case is still alive after the loop, so the colour bitmap has to stay
    // last in the table.
    ASSERT_EQ(pMap->palette.size(), 256u);
    // Bmp8 stores 255 - 10 = 245 as the red of entry 10, and 10 as its blue.
    EXPECT_EQ(pMap->palette[10].Red(), 245 / 255.0f);
    EXPECT_EQ(pMap->palette[10].Blue(), 10 / 255.0f);
    EXPECT_EQ(pMap->indices, (Bytes{10, 20, 30, 40}));
}

TEST_F(ReaderTest, TransparentIndicesBecomeTransparentBlack)
{
    // A palette PNG whose tRNS makes entry 2 clear.
    const Bytes png = BuildPng(2, 1, 8, 3, {{2, 1}}, {{9, 9, 9}, {8, 8, 8}, {200, 100, 50}}, {255, 255, 0});
    // The field transparent holds the index expected to be clear; -1 matches no index, so every
    // entry must then be opaque.
    struct Case
    {
        const char* name;
        EvxImageFormat format;
        const char* file;
        Bytes bytes;
        int transparent;
    };
    const Case cases[] = {
        {"PNG", evxImagePNG, "t.png", png, 2},
        {"GIF", evxImageGIF, "t.gif", TransparentGif(5), 5},
        {"GIF without the flag", evxImageGIF, "o.gif", TransparentGif(-1), -1},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        Read(c.format, c.file, c.bytes);
        CvxFakeColourMap* pMap = TheMap();
        ASSERT_NE(pMap, nullptr) << c.name;
        ASSERT_GE(pMap->palette.size(), 3u) << c.name;
        for (size_t i = 0; i < pMap->palette.size(); ++i)
        {
            const CvxTransparentColor& colour = pMap->palette[i];
            if (int(i) == c.transparent)
            {
                EXPECT_EQ(colour.Alpha(), 0.0f) << c.name;
                // Clearing the alpha is not enough: the entry's own red, 200 in the PNG and 150 in
                // the GIF, must be gone too.
                EXPECT_EQ(colour.Red(), 0.0f) << c.name;
            }
            else
            {
                EXPECT_EQ(colour.Alpha(), 1.0f) << c.name << " entry " << i;
            }
        }
    }
}

TEST_F(ReaderTest, EveryGifReadLeavesTheComplianceWarning)
{
    CvxErrorInterface& errors = CvxCore::arcError();
    // The error list belongs to the core and is shared by all tests, so it is emptied before
    // counting and again at the end.
    errors.Reset();
    Read(evxImageGIF, "w.gif", TransparentGif(-1));
    ASSERT_EQ(errors.cWarnings(), 1);
    EXPECT_EQ(errors.Position(0), 0);
    EXPECT_EQ(errors.ErrorCode(0), 10000);
    EXPECT_EQ(errors.strDescription(0), CvxString(u"Support for GIF images is not mandated for compliance"));
    // Failing reads warn too; the other formats do not.
    EXPECT_THROW(Read(evxImageGIF, "x.gif", Bytes{'x'}), XvxArchive);
    // The count goes from 1 to 2 although the single byte 'x' is no GIF, so the warning does not
    // depend on a successful decode.
    EXPECT_EQ(errors.cWarnings(), 2);
    Read(evxImageBMP, "a.bmp", Bmp24());
    EXPECT_EQ(errors.cWarnings(), 2);
    errors.Reset();
}

TEST_F(ReaderTest, AnExistingImageRootTakesTheNewImage)
{
    CvxEntity* pRoot = m_pWorld->pentCreateImageRoot();
    Read(evxImageBMP, "a.bmp", Bmp24());
    // The same pointer shows that the reader used the root it found instead of making a second
    // one.
    EXPECT_EQ(m_pWorld->pentImageRoot(), pRoot);
    EXPECT_NE(TheMap(), nullptr);
}

TEST_F(ReaderTest, FailuresGiveTheFormatsTextsAndNoEntity)
{
    const Bytes text = {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'};
    Bytes gif88 = TransparentGif(-1);
    // Byte 4 is the second digit of the version, so the signature becomes GIF88a, which is no GIF
    // version.
    gif88[4] = '8';
    Bytes cutBmp = Bmp24();
    // Takes away 10 of the 24 pixel bytes but leaves the headers whole, so the file is still known
    // as a bitmap and fails later, in the conversion.
    cutBmp.resize(cutBmp.size() - 10);
    struct Case
    {
        EvxImageFormat format;
        const char* file;
        Bytes bytes;
        const char16_t* text;
    };
    // Bytes not recognised as the format give the "Invalid" text, a good start with data missing
    // gives "conversion failed", and GIF has one text for both. Targa has no signature to get
    // wrong; its 18 zero bytes fail because picture type 0 is refused.
    const Case cases[] = {
        {evxImageJPG, "a.jpg", text, u"Invalid JPEG file"},
        {evxImageBMP, "a.bmp", text, u"Invalid BMP file"},
        {evxImagePCX, "a.pcx", text, u"Invalid PCX file"},
        {evxImageTIFF, "a.tiff", text, u"Invalid TIFF file"},
        {evxImageTGA, "a.tga", Bytes(18, 0), u"Invalid TGA file"},
        {evxImagePNG, "a.png", text, u"Invalid PNG file"},
        {evxImageGIF, "a.gif", text, u" GIF File operation failed "},
        {evxImageGIF, "b.gif", gif88, u" GIF File operation failed "},
        {evxImageBMP, "b.bmp", cutBmp, u"BMP Image conversion failed"},
        {evxImagePNG, "b.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
         u"PNG Image conversion failed"},
        {evxImageJPG, "b.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0}, u"JPEG Image conversion failed"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FailureOf(c.format, c.file, c.bytes), c.text) << c.file;
        // All cases share one world, so an entity left behind by any of them would show up here.
        EXPECT_EQ(m_pWorld->pentImageRoot(), nullptr) << c.file;
    }
}

TEST_F(ReaderTest, AFileThatCannotBeReadGivesTheFileOperationText)
{
    // A folder opens but cannot be read.
    for (int i = 0; i < evxImageFormatCount; ++i)
    {
        auto url = LocalURL(m_folder.Path());
        std::unique_ptr<CvxArchiveInput> reader(kImageFormats[i].pfnFactory(*url));
        try
        {
            reader->Load(*m_pWorld);
            // ADD_FAILURE does not leave the test, so the remaining formats are still tried.
            ADD_FAILURE() << "no failure";
        }
        catch (const XvxArchive& x)
        {
            // GIF reports an unreadable file with its decoding text, while the other formats use
            // their file operation text.
            EXPECT_EQ(x.strText(),
                      CvxString(i == evxImageGIF ? kGifDecodeFailed : kImageFormats[i].pszFileOperation));
        }
    }
}

TEST_F(ReaderTest, AUrlWithoutALocalFileFailsAtConstruction)
{
    // No host answers the fetch here, so the URL has no local file.
    CvxURL url(CvxString(u"http://example.invalid/p.png"));
    for (int i = 0; i < evxImageFormatCount; ++i)
    {
        try
        {
            std::unique_ptr<CvxArchiveInput> reader(kImageFormats[i].pfnFactory(url));
            ADD_FAILURE() << "constructed";
        }
        catch (const XvxArchive& x)
        {
            EXPECT_EQ(x.Error(), 0);
            // Here GIF is no exception: a failure at construction gives its own file operation
            // text, unlike a failure during the load.
            EXPECT_EQ(x.strText(), CvxString(kImageFormats[i].pszFileOperation));
        }
    }
}

TEST_F(ReaderTest, PicturesBeyondTheReadersLimitsAreConversionFailuresThatSaySo)
{
    // Both returns must have the type CvxString, since the lambda's return type is deduced from
    // them.
    const auto failure = [this](CvxArchiveImageIn& reader)
    {
        try
        {
            reader.Load(*m_pWorld);
        }
        catch (const XvxArchive& x)
        {
            return x.strText();
        }
        return CvxString(u"no failure");
    };
    const std::string path = m_folder.File("big.bmp");
    WriteFile(path, Bmp24());
    auto url = LocalURL(path);
    CvxArchiveImageBMPIn reader(*url);
    SvxDecodeLimits limits;
    // The picture has 3 x 2 = 6 pixels, one more than allowed. The other limits keep their
    // defaults, which the text below repeats.
    limits.cMaxPixels = 5;
    reader.SetLimits(limits);
    EXPECT_EQ(failure(reader),
              CvxString(u"BMP Image conversion failed: the picture is larger than the readers take "
                        u"(at most 16384 pixels a side, 5 pixels, a file of 268435456 bytes)"));
    // So is a file larger than a reader takes into memory.
    limits = SvxDecodeLimits();
    limits.cMaxFileBytes = 10;
    // The file is a bitmap of 78 bytes, yet the GIF reader complains about its size, so the size
    // is tested before the content matters.
    CvxArchiveImageGIFIn gif(*url);
    gif.SetLimits(limits);
    EXPECT_EQ(failure(gif),
              CvxString(u"GIF Image conversion failed: the picture is larger than the readers take "
                        u"(at most 16384 pixels a side, 67108864 pixels, a file of 10 bytes)"));
}

TEST_F(ReaderTest, WithoutAColourMapTypeTheEntityStaysEmpty)
{
    // An empty picture makes nothing at all.
    EXPECT_EQ(CreateImageEntity(*m_pWorld, SvxPicture(), 0, -1), nullptr);
    EXPECT_EQ(m_pWorld->pentImageRoot(), nullptr);

    // The packed type goes away for a moment, as when the attribute module is not loaded.
    CvxRegistry& registry = CvxCore::Registry();
    auto* pDescription =
        dynamic_cast<CvxAttributeDescription*>(registry.Find(CvxConstantString(kPackedColourMapPath)));
    CvxRegistryEntry* pEntry = registry.Find(CvxConstantString(u"AttrInterfaces/ReaderTest/Packed"));
    // Both lookups are checked before anything is removed, so a failed one leaves the registry as
    // it was for the other tests.
    ASSERT_NE(pDescription, nullptr);
    ASSERT_NE(pEntry, nullptr);
    // The entry leaves the description before either is deleted, so the description does not keep
    // a pointer to a deleted entry.
    pDescription->RemoveInterface(static_cast<CvxAttributeInterfaceBase*>(pEntry));
    delete pEntry;
    delete pDescription;

    SvxPicture picture;
    ASSERT_TRUE(picture.Allocate(2, 2, evxPixelRGBA32, SvxDecodeLimits()));
    EXPECT_EQ(CreateImageEntity(*m_pWorld, picture, 0, -1), nullptr);
    // The type is back before the assertions below, which may leave the test early; later tests
    // need it, and g_idPacked has to follow the new id.
    g_idPacked = RegisterMap(kPackedColourMapPath, CreatePacked, u"AttrInterfaces/ReaderTest/Packed")->ID();

    CvxEntity* pRoot = m_pWorld->pentImageRoot();
    // The null result above does not mean that nothing was made: the root and the image entity
    // exist, but without a colour map.
    ASSERT_NE(pRoot, nullptr);
    ASSERT_NE(pRoot->Child(), nullptr);
    EXPECT_EQ(pRoot->Child()->Attributes().This(), nullptr);
}

} // namespace
} // namespace Quillomere::Test
