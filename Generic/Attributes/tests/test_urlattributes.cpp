// Tests of the two URL-loaded attribute types apart from their loads: their descriptions and implementor
// entries, the picture's properties (pixels, size, modulation, URL) with their change stamps, the sub-world's
// URL property, copies, and the URL each one requests (resolved against the file its world came from).
#include "Attributes/tests/url_fixture.h"

namespace Quillomere::Test
{
namespace
{

// One row of an expected property list. The fields are compared with Name(), ID(), Type(), Usage()
// and Index() of the registered property, so the last field, count, is checked against Index().
struct SvxExpectedProperty
{
    const char* pszName;
    int32_t id;
    int32_t type;
    int32_t usage;
    int32_t count;
};

// Looks up the description registered under pszPath and flattens both property lists to text
// before comparing them. The row {"Width", 1, 65, 1, 1} becomes "Width 1 65 1 1", which makes a
// mismatch readable in the failure output.
void ExpectDescription(const char* pszPath, const char* pszName, const char* pszTag,
                       const std::vector<SvxExpectedProperty>& aExpected)
{
    SCOPED_TRACE(pszPath);
    // The cast gives null both for an unknown path and for an entry of another kind. The assertion
    // after it leaves only this helper, so the calling test goes on to its next description.
    auto* pDescription = dynamic_cast<CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(pszPath)));
    ASSERT_NE(pDescription, nullptr);
    EXPECT_EQ(pDescription->strUserName().UTF8(), pszName);
    EXPECT_EQ(pDescription->strTag().UTF8(), pszTag);
    std::vector<std::string> astrActual;
    for (CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties(); it.This() != nullptr;
         it.Next())
    {
        const CvxAttributeProperty* p = it.This();
        astrActual.push_back(p->Name().UTF8() + " " + std::to_string(p->ID()) + " " +
                             std::to_string(static_cast<int32_t>(p->Type())) + " " +
                             std::to_string(p->Usage()) + " " + std::to_string(p->Index()));
    }
    std::vector<std::string> astrExpected;
    for (const SvxExpectedProperty& e : aExpected)
        astrExpected.push_back(std::string(e.pszName) + " " + std::to_string(e.id) + " " +
                               std::to_string(e.type) + " " + std::to_string(e.usage) + " " +
                               std::to_string(e.count));
    // Comparing whole lists also catches a property that is missing, added or moved, not just one
    // with a wrong field.
    EXPECT_EQ(astrActual, astrExpected);
}

TEST(URLAttributeTypes, DescriptionsHoldTheirPropertiesInOrder)
{
    // The rows stand in registration order, not in order of ID: 5 comes before 3 and 4. "Data" is
    // the one row with a count of 0, and "URL" differs from the rest by its usage of -1.
    ExpectDescription("Attributes/ColorMap/Inline", "ColorMapInline", "ColorMapInline",
                      {
                          {"Name", -29, 5, 1, 1},
                          {"Entity", -20, 77, 1, 1},
                          {"Width", 1, 65, 1, 1},
                          {"Height", 2, 65, 1, 1},
                          {"IsModulated", 5, 1, 1, 1},
                          {"Data", 3, 44, 1, 0},
                          {"URL", 4, 5, -1, 1},
                      });
    // IDs belong to their type: the URL is property 1 here but property 4 of the picture.
    ExpectDescription("Attributes/Inline/Standard", "Inline", "Inline", {{"URL", 1, 5, -1, 1}});
}

TEST(URLAttributeTypes, OnlyThePictureImplementsTheReadInterface)
{
    auto* pEntry = dynamic_cast<CvxAttributeInterface<CvxImageDataInterface>*>(
        CvxCore::Registry().Find(CvxString(u"AttrInterfaces/ColorMap/Inline")));
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->AttributeType(), CvxAttrColorMapInline::TypeID());
    EXPECT_EQ(pEntry->iOrder(), 0);
    // Pixels come from the loaded file, so no implementor entry for writing may be found under
    // this name.
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(u"AttrInterfaces/WriteColorMap/Inline")), nullptr);
    // The type is its own, not the packed map's that it derives from.
    EXPECT_NE(CvxAttrColorMapInline::TypeID(), CvxAttrColorMapPackedRGBA8::TypeID());
    EXPECT_NE(CvxAttrInline::TypeID(), 0);
}

using URLAttributes = URLLoadTest;

TEST_F(URLAttributes, AnAttributeMadeByItsDescriptionIsFiledUnderItsOwnType)
{
    CvxWorld* pWorld = NewWorld();
    CvxEntity* pEntity = NewEntity(pWorld, "E");
    // Create() has to do two things for either type: link the attribute to the entity, which
    // FindAttributeType shows, and make it known to the world by its ID, which FindAttribute
    // shows.
    for (int32_t idType : {CvxAttrColorMapInline::TypeID(), CvxAttrInline::TypeID()})
    {
        CvxAttribute* pAttribute = CvxAttributeDescription::TranslateID(idType)->Create(pEntity);
        ASSERT_NE(pAttribute, nullptr);
        EXPECT_EQ(pAttribute->Type(), idType);
        EXPECT_EQ(pEntity->FindAttributeType(idType), pAttribute);
        EXPECT_EQ(pWorld->FindAttribute(pAttribute->ID()), pAttribute);
    }
    // The picture on this entity derives from the packed map, yet a search for the packed type
    // must come back empty: types are matched exactly, not by inheritance.
    EXPECT_EQ(pEntity->FindAttributeType(CvxAttrColorMapPackedRGBA8::TypeID()), nullptr);
    // The read interface is found through the picture's own type.
    auto* pMap =
        static_cast<CvxAttrColorMapInline*>(pEntity->FindAttributeType(CvxAttrColorMapInline::TypeID()));
    EXPECT_EQ(CvxAttributeInterface<CvxImageDataInterface>::Resolve(pMap),
              static_cast<CvxImageDataInterface*>(pMap));
}

// A 2 x 1 picture with pixel 0 = (255, 0, 0, 0) and pixel 1 = (0, 51, 102, 255), put in as the loader would.
CvxAttrColorMapInline* SmallPicture(CvxEntity* pEntity)
{
    auto* pMap = new CvxAttrColorMapInline(pEntity);
    // The source map stands on no entity, so this helper owns it and has to delete it itself.
    auto* pSource = new CvxAttrColorMapPackedRGBA8(nullptr);
    pSource->SetWidth(2, nullptr);
    pSource->SetHeight(1, nullptr);
    // Four bytes a pixel in the order red, green, blue, alpha, so the eight bytes fill one row of
    // two pixels.
    const uint8_t ab[] = {255, 0, 0, 0, 0, 51, 102, 255};
    pSource->SetRectRGBA(2, 1, ab, nullptr, nullptr, 0, 0, 0, 0.0, nullptr);
    pSource->SetIsModulated(1, nullptr);
    EXPECT_EQ(pMap->CopyPixels(*pSource, true), 1);
    // The callers read the picture after the source is gone, so CopyPixels must leave pMap with
    // pixels that do not depend on the source's lifetime.
    delete pSource;
    return pMap;
}

TEST_F(URLAttributes, ThePicturesPropertiesReadItsPixelsOpaqueAndWriteThemWithAlpha)
{
    CvxAttrColorMapInline* pMap = SmallPicture(NewEntity(NewWorld(), "E"));
    // A value is addressed by a path of property ID and element index. Index 0 serves for single
    // values, and index -1 on the pixel list asks for the number of elements.
    const auto Int = [&](int32_t id, int32_t iIndex = 0)
    {
        const int32_t aPath[] = {id, iIndex};
        CvxPropertyValueInt value;
        pMap->GetPropertyValue(aPath, &value);
        return value.Int();
    };
    const auto Color = [&](int32_t iIndex)
    {
        const int32_t aPath[] = {CvxAttrColorMapInline::kPropInlineData, iIndex};
        // The starting colour of 9s lies outside what a pixel can give, so a read that is ignored
        // leaves it in place and can be told from a read of black.
        CvxPropertyValueColor value(CvxTransparentColor(9, 9, 9, 9));
        pMap->GetPropertyValue(aPath, &value);
        const CvxTransparentColor& c = value.Color();
        return std::vector<float>{c.Red(), c.Green(), c.Blue(), c.Alpha()};
    };
    EXPECT_EQ(Int(1), 2);
    EXPECT_EQ(Int(2), 1);
    EXPECT_EQ(Int(CvxAttrColorMapInline::kPropInlineModulated), 1);
    // Two columns by one row give two elements.
    EXPECT_EQ(Int(CvxAttrColorMapInline::kPropInlineData, -1), 2);
    // The alpha byte 0 of pixel 0 does not show: reads are opaque.
    EXPECT_EQ(Color(0), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    // The floats are compared exactly, so the expected values are written as the divisions by 255
    // and not as 0.2 and 0.4.
    EXPECT_EQ(Color(1), (std::vector<float>{0.0f, 51.0f / 255.0f, 102.0f / 255.0f, 1.0f}));
    // Outside the picture nothing is read.
    EXPECT_EQ(Color(2), (std::vector<float>{9, 9, 9, 9}));

    const uint32_t uBefore = pMap->LastChange();
    const int32_t aPixel1[] = {CvxAttrColorMapInline::kPropInlineData, 1};
    pMap->SetPropertyValue(aPixel1, CvxPropertyValueColor(CvxTransparentColor(1.0f, 1.0f, 0.0f, 0.0f)));
    EXPECT_GT(pMap->LastChange(), uBefore);
    // The packed value holds red in its highest byte and alpha in its lowest. Writing (1, 1, 0, 0)
    // gives FF, FF, 00, 00, so the written alpha of 0 is stored although a read would show the
    // pixel opaque.
    EXPECT_EQ(pMap->PackedPixel(1), 0xFFFF0000u);
    // Asked with the stamp taken before the write, the read interface must report a change, since
    // users of the image rely on this to notice new pixels.
    EXPECT_NE(pMap->ImageDataChanged(static_cast<int32_t>(uBefore), nullptr), 0);
    const int32_t aOutside[] = {CvxAttrColorMapInline::kPropInlineData, 5};
    // Index 5 lies past the two pixels. The write must be dropped without growing the picture.
    pMap->SetPropertyValue(aOutside, CvxPropertyValueColor(CvxTransparentColor(1, 1, 1, 1)));
    EXPECT_EQ(pMap->iWidth() * pMap->iHeight(), 2);

    const uint32_t uModulated = pMap->LastChange();
    const int32_t aModulated[] = {CvxAttrColorMapInline::kPropInlineModulated, 0};
    pMap->SetPropertyValue(aModulated, CvxPropertyValueInt(0));
    EXPECT_EQ(pMap->iIsModulated(), 0);
    EXPECT_GT(pMap->LastChange(), uModulated);

    // The size comes only from the picture.
    const int32_t aWidth[] = {1, 0};
    // Width can be read through property 1 but a write throws, and the check below makes sure that
    // the exception leaves the old width standing.
    EXPECT_THROW(pMap->SetPropertyValue(aWidth, CvxPropertyValueInt(7)), XvxPropertyValueID);
    EXPECT_EQ(pMap->iWidth(), 2);
}

TEST_F(URLAttributes, ACopiedPictureKeepsPixelsAndURLButStartsUnloaded)
{
    CvxWorld* pWorld = NewWorld("dir/main.tsub");
    CvxAttrColorMapInline* pMap = SmallPicture(NewEntity(pWorld, "E"));
    CvxTestSceneIn::SetURL(pMap, CvxAttrColorMapInline::kPropURL, "pic.xyz");
    // Entries made so far are dropped, so that Messages() at the end holds only what the copy's
    // own load reports.
    CvxCore::arcError().Reset();
    CvxRenumber renumber;
    auto* pCopy = static_cast<CvxAttrColorMapInline*>(pMap->Duplicate(renumber));
    int32_t idCopy = 0;
    // Duplicate() enters the pair of old and new attribute ID in the renumber table, and the
    // lookup returns nonzero when it finds the old one.
    EXPECT_NE(renumber.RenumberAttributeID(pMap->ID(), idCopy), 0);
    EXPECT_EQ(idCopy, pCopy->ID());
    EXPECT_EQ(pCopy->Type(), CvxAttrColorMapInline::TypeID());
    // In these tests the load state is 0 before a load is asked for, 1 after a request that was
    // refused or failed, and 2 once the pixels are in.
    EXPECT_EQ(pCopy->LoadState(), 0);
    EXPECT_EQ(pCopy->URL().strURL().UTF8(), "pic.xyz");
    // The base travels with the text. Without it the copy would resolve "pic.xyz" differently from
    // the original.
    EXPECT_EQ(pCopy->URL().strBaseURL().UTF8(), Path("dir/main.tsub"));
    EXPECT_EQ(pCopy->PackedPixel(0), pMap->PackedPixel(0));
    EXPECT_EQ(pCopy->iIsModulated(), pMap->iIsModulated());
    pMap->Entity()->LinkAttribute(pCopy);
    // Initialize() is what makes the copy ask for its file. No reader takes this ending, so the
    // request ends at once in state 1 with one entry.
    pCopy->Initialize();
    EXPECT_EQ(pCopy->LoadState(), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"File \"pic.xyz\" is not a supported format."});
}

TEST_F(URLAttributes, TheSubWorldsURLIsSetAgainstItsWorldsFileWithoutLoading)
{
    CvxWorld* pWorld = NewWorld("dir/main.tsub");
    auto* pInline = NewAttribute<CvxAttrInline>(pWorld, "E", "../child.tsub#view");
    const int32_t aPath[] = {CvxAttrInline::kPropURL, 0};
    CvxPropertyValueString value;
    pInline->GetPropertyValue(aPath, &value);
    EXPECT_EQ(value.String().UTF8(), "../child.tsub#view");
    // The property returns the text as written, while the absolute URL is resolved: ".." climbs
    // out of "dir", and the fragment "#view" is kept.
    EXPECT_EQ(pInline->URL().strAbsoluteURL().UTF8(), Path("child.tsub") + "#view");
    EXPECT_FALSE(pInline->fRequested());
    EXPECT_EQ(Host().cFetches(), 0);

    // Every write takes a new stamp; other IDs are ignored both ways.
    const uint32_t uBefore = pInline->LastChange();
    const int32_t aOther[] = {7, 0};
    pInline->SetPropertyValue(aOther, CvxPropertyValueString(S("x")));
    EXPECT_GT(pInline->LastChange(), uBefore);
    CvxPropertyValueString unchanged(S("kept"));
    pInline->GetPropertyValue(aOther, &unchanged);
    EXPECT_EQ(unchanged.String().UTF8(), "kept");

    CvxRenumber renumber;
    auto* pCopy = static_cast<CvxAttrInline*>(pInline->Duplicate(renumber));
    EXPECT_EQ(pCopy->URL().strAbsoluteURL(), pInline->URL().strAbsoluteURL());
    EXPECT_FALSE(pCopy->fRequested());
    // The copy was not linked to an entity, so the test still owns it.
    delete pCopy;
}

TEST(URLRequests, OneFileIsRequestedByOneTextWhereverItWasWritten)
{
    const struct
    {
        const char16_t* pszText;
        const char16_t* pszBase;
        const char* pszRequest;
        // This follows the base and not the result: a file URL written below an http base is
        // marked remote, while an http URL written below a local base is not.
        bool fRemoteBase;
    } aCases[] = {
        {u"pic.png", u"/w/main.qws", "/w/pic.png", false},
        {u"./sub/../pic.png#part", u"/w/main.qws", "/w/pic.png", false},
        {u"pic.png", u"", "pic.png", false},
        {u"pic.png", u"http://host/w/main.qws", "http://host/w/pic.png", true},
        {u"file:///etc/pic.png", u"http://host/w/main.qws", "file:///etc/pic.png", true},
        {u"http://other/pic.png?x=1", u"/w/main.qws", "http://other/pic.png?x=1", false},
    };
    for (const auto& c : aCases)
    {
        // The request text drops the fragment and folds "." and "..", but keeps a query.
        // "./sub/../pic.png#part" below "/w/main.qws" becomes "/w/pic.png", the same text as plain
        // "pic.png" there, and so both share one load.
        const CvxURL request = RequestURLFor(CvxURL(CvxString(c.pszText), CvxString(c.pszBase)));
        EXPECT_EQ(request.strURL().UTF8(), c.pszRequest) << CvxString(c.pszText).UTF8();
        EXPECT_EQ(request.strAbsoluteURL().UTF8(), c.pszRequest);
        // A URL below a remote base stays below it: the core refuses its local files.
        EXPECT_EQ(request.fRemoteBase(), c.fRemoteBase) << CvxString(c.pszText).UTF8();
    }
}

TEST(URLRequests, PendingLoadsAreCountedPerWorldAndWaitedForByAnyNumberOfWaiters)
{
    CvxWorld* pWorld = new CvxWorld(CvxString());
    // The ID is kept apart because the counts are looked up by it even after the world is deleted.
    const int32_t id = pWorld->ID();
    CvxPendingLoad first;
    CvxPendingLoad second;
    first.Take(*pWorld);
    second.Take(*pWorld);
    EXPECT_EQ(CvxPendingLoads::cPending(id), 2);
    // With a timeout of 0 this only asks, and the answer is false while two holds are out.
    EXPECT_FALSE(CvxPendingLoads::Wait(id, 0));
    std::vector<bool> afRan;
    CvxPendingLoads::WhenIdle(id, [&](bool fAbandoned) { afRan.push_back(fAbandoned); });
    first.Release();
    // Releasing the same hold twice must give back one count: 2 goes to 1, not to 0, and the
    // waiter stays unrun.
    first.Release();
    EXPECT_EQ(CvxPendingLoads::cPending(id), 1);
    EXPECT_TRUE(afRan.empty());
    // The last release brings the count to 0 and runs the waiter, passing on that the load was
    // abandoned.
    second.Release(true);
    EXPECT_EQ(afRan, std::vector<bool>{true});
    // Nothing pending: every waiter returns at once, as often as it asks.
    EXPECT_TRUE(CvxPendingLoads::Wait(id, 0));
    EXPECT_TRUE(CvxPendingLoads::Wait(id, 0));
    // On an idle world the callback runs inside this call. It gets false, so the earlier abandoned
    // release does not linger.
    CvxPendingLoads::WhenIdle(id, [&](bool fAbandoned) { afRan.push_back(fAbandoned); });
    EXPECT_EQ(afRan, (std::vector<bool>{true, false}));
    // Each Take() adds one modifier and each effective release adds one count to the semaphore.
    // The modifier count does not fall again on release.
    EXPECT_EQ(pWorld->cModifiers(), 2);
    EXPECT_EQ(pWorld->sModifiers().Count(), 2);
    // A hold that outlives its world gives back the count without touching the world.
    CvxPendingLoad late;
    late.Take(*pWorld);
    CvxWorld::Delete(pWorld);
    late.Release();
    EXPECT_EQ(CvxPendingLoads::cPending(id), 0);
}

} // namespace
} // namespace Quillomere::Test
