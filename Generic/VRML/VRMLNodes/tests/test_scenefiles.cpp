// Event tables in scene files: a node with one event of each of the twenty types, each holding a value that
// is not its default, is written as text and binary scene files, read back with every value, target and ID
// as it was, and written again to the same bytes; a file written before events kept their values still reads.
#include "VRMLNodes/tests/vrml_fixture.h"

#include "support/scenestore_environment.h"

#include "Core/io/archive.h"
#include "Core/io/url.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// A folder of the test's own for its scene files, removed with everything in it.
class CvxFolder
{
public:
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer. The
    // path is stored only on success; an empty m_strPath tells the destructor that there is no
    // folder to remove.
    CvxFolder()
    {
        // A TMPDIR that is unset or empty falls back to /tmp.
        const char* pszTemp = std::getenv("TMPDIR");
        std::string strTemplate =
            std::string(pszTemp != nullptr && *pszTemp != 0 ? pszTemp : "/tmp") + "/nivrel-vrmlevents-XXXXXX";
        if (::mkdtemp(strTemplate.data()) != nullptr)
            m_strPath = strTemplate;
    }
    // A copy would hold the same path, and the first of the two to be destroyed would remove the
    // folder under the other.
    CvxFolder(const CvxFolder&) = delete;
    CvxFolder& operator=(const CvxFolder&) = delete;
    ~CvxFolder()
    {
        if (!m_strPath.empty())
            std::filesystem::remove_all(m_strPath);
    }

    std::string File(const char* pszName) const { return m_strPath + "/" + pszName; }

private:
    std::string m_strPath;
};

// Reads in binary mode so that no line ending is changed before bytes are compared. A file that
// cannot be opened gives an empty string, not an error, so the callers must check what they get.
std::string Contents(const std::string& strFile)
{
    std::ifstream in(strFile, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The world written to the file by the writer registered for its ending, as the host writes it; the bytes.
std::string Save(CvxWorld& world, const std::string& strFile)
{
    CvxURL url(CvxString::FromUTF8(strFile));
    std::unique_ptr<CvxArchiveOutput> pWriter(
        CvxArchiveDescriptionOutput::CreateFromExtension(CvxString::FromUTF8(strFile), url));
    // An ASSERT macro returns without a value and cannot be used in a function that returns a
    // string, hence the expectation followed by a null check.
    EXPECT_NE(pWriter, nullptr) << strFile;
    if (pWriter != nullptr)
        pWriter->Save(world);
    // The writer is destroyed before the file is read, so that output it may still hold back until
    // then is part of the bytes returned.
    pWriter.reset();
    return Contents(strFile);
}

// The file read into the world by the reader registered for its ending.
void Load(CvxWorld& world, const std::string& strFile)
{
    CvxURL url(CvxString::FromUTF8(strFile));
    url.SetstrCacheFile(CvxString::FromUTF8(strFile));
    std::unique_ptr<CvxArchiveInput> pReader(
        CvxArchiveDescriptionInput::CreateFromExtension(CvxString::FromUTF8(strFile), url));
    // This leaves only Load, not the test that called it. The world then stays empty, and the
    // caller's own check of the event count or the table stops the test.
    ASSERT_NE(pReader, nullptr) << strFile;
    pReader->Load(world);
}

// --- an independent view of every value ---------------------------------------------------------------

std::string Bits(float f)
{
    // Room for eight hex digits and the terminator. Comparing the bit pattern shows a change that
    // rounded decimals would hide: 0.5f gives 3f000000, and its nearest neighbour differs in the
    // last digits.
    char ac[16];
    std::snprintf(ac, sizeof(ac), "%08x", std::bit_cast<uint32_t>(f));
    return ac;
}

// Sixteen digits for a double. Here -0.0 gives 8000000000000000 and 0.0 gives all zeros, although
// the two compare equal as numbers.
std::string Bits(double d)
{
    char ac[24];
    std::snprintf(ac, sizeof(ac), "%016llx", static_cast<unsigned long long>(std::bit_cast<uint64_t>(d)));
    return ac;
}

// A node reference by the name of the entity it names in its world.
std::string NodeText(const SvxVRMLSFNode& id)
{
    // Names are used because entity IDs may differ from one world to another. An ID that is not
    // null but finds no entity shows as "<lost>", so a reference broken by reading cannot pass for
    // a null one.
    const CvxEntity* pEntity = id.pEntity();
    return pEntity != nullptr ? "<" + pEntity->strName().Latin1() + ">" : id.IsNull() ? "<null>" : "<lost>";
}

// The Shown overloads give one text per value type: integers in decimal, floats and times as bit
// patterns, nodes by name. Overload resolution picks the right one, also for the elements of an
// array.
std::string Shown(const SvxVRMLSFBool& v)
{
    return std::to_string(v.m_value);
}
std::string Shown(const SvxVRMLSFInt32& v)
{
    return std::to_string(v.m_value);
}
std::string Shown(const SvxVRMLSFFloat& v)
{
    return Bits(v.m_value);
}
std::string Shown(const SvxVRMLSFTime& v)
{
    return Bits(v.m_value);
}
std::string Shown(const SvxVRMLSFNode& v)
{
    return NodeText(v);
}
std::string Shown(const SvxVRMLSFColor& v)
{
    // The object is dereferenced unchecked here and in the other overloads for single shared
    // values, so the value must already hold one.
    const CvxObjectColor& c = *v.pObject();
    return Bits(c.Red()) + Bits(c.Green()) + Bits(c.Blue()) + Bits(c.Alpha());
}
std::string Shown(const SvxVRMLSFString& v)
{
    return "'" + v.pObject()->Latin1() + "'";
}
std::string Shown(const SvxVRMLSFVec2F& v)
{
    return Bits(v.pObject()->x()) + Bits(v.pObject()->y());
}
std::string Shown(const SvxVRMLSFVec3F& v)
{
    return Bits(v.pObject()->x()) + Bits(v.pObject()->y()) + Bits(v.pObject()->z());
}
std::string Shown(const SvxVRMLSFRotation& v)
{
    const SvxVRMLSFRotationStruct& r = v.pObject()->Value();
    return Bits(r.m_x) + Bits(r.m_y) + Bits(r.m_z) + Bits(r.m_fAngle);
}
// The elements go through the overload for S, each followed by a space, so the integers 1 and 2
// give "[1 2 ]". With a count of zero the loop never touches pObject(), and the result is "[]".
template <class S>
std::string Shown(const CvxVRMLMFValue<S>& v)
{
    std::string s = "[";
    for (int32_t i = 0; i < v.Count(); ++i)
        s += Shown(v.pObject()->Data()[i]) + " ";
    return s + "]";
}
std::string Shown(const SvxVRMLSFImage& v)
{
    // The pixels are an integer array and use the template above. The sample image gives
    // "2x1x3[1056816 4214880 ]".
    const SvxVRMLSFImageStruct& image = v.pObject()->Value();
    return std::to_string(image.m_cWidth) + "x" + std::to_string(image.m_cHeight) + "x" +
           std::to_string(image.m_cComponents) + Shown(image.m_pixels);
}

// GetValue fills the value through an untyped pointer and a size, so T must be the type the event
// holds. Describe ensures this by choosing T from EventType().
template <class T>
std::string TextOf(CvxVRMLEvent* pEvent)
{
    // The choice is made at compile time, so a type that is not shared need not be constructible
    // from kVRMLNoValue.
    T value = []
    {
        if constexpr (TvxVRMLType<T>::kShared)
            return T(kVRMLNoValue);
        else
            return T();
    }();
    pEvent->GetValue(&value, VRMLValueSize(TvxVRMLType<T>::kType));
    return Shown(value);
}

// What an event holds, all of it: kind, type, public ID, native attribute and path, targets and value.
std::string Describe(CvxVRMLEvent* pEvent)
{
    // The class name from typeid tells the kinds of event apart even when their value types agree.
    // Its spelling depends on the compiler, so these texts are for comparing within one run, not
    // for storing.
    std::ostringstream s;
    s << typeid(*pEvent).name() << " #" << pEvent->PublicID();
    // Writes a label and then the (entity, public ID) pairs in list order, so a changed order
    // counts as a difference. The accessors passed in return references, which avoids copying the
    // targets.
    auto targets = [&s](const char* pszList, int32_t c, auto fnAt)
    {
        s << " " << pszList << ":";
        for (int32_t i = 0; i < c; ++i)
        {
            const CvxVRMLDestinationBase& d = fnAt(i);
            s << " (" << d.EntityID() << ", " << d.PublicID() << ")";
        }
    };
    targets(
        "destinations",
        pEvent->cDestinations(), [pEvent](int32_t i) -> auto& { return pEvent->Destination(i); });
    // Routes are reached through two separate base classes, so both are tried. An event that is
    // neither gets no "routes" part at all, which differs from one with an empty list.
    if (auto* pOut = dynamic_cast<CvxVRMLEventOutBase*>(pEvent))
        targets(
            "routes", pOut->cRoutes(), [pOut](int32_t i) -> auto& { return pOut->Route(i); });
    if (auto* pExposed = dynamic_cast<CvxVRMLExposedFieldBase*>(pEvent))
        targets(
            "routes", pExposed->cRoutes(), [pExposed](int32_t i) -> auto& { return pExposed->Route(i); });
    if (auto* pMirrored = dynamic_cast<CvxVRMLMirroredEvent*>(pEvent))
    {
        s << " native " << pMirrored->NativeAttrID() << " at";
        for (int32_t i = 0; i < pMirrored->aPropertyID().Count(); ++i)
            s << " " << pMirrored->aPropertyID().Data()[i];
    }
    s << " value ";
    switch (pEvent->EventType())
    {
// Expands to one case per value type, each calling TextOf with the matching T. A type without a
// case leaves the text after "value" empty.
#define VX_TEXT(T)                                                                                           \
    case TvxVRMLType<T>::kType:                                                                              \
        s << TextOf<T>(pEvent);                                                                              \
        break;
        VX_VRML_VALUE_TYPES(VX_TEXT)
#undef VX_TEXT
    default:
        break;
    }
    return s.str();
}

// --- the sample node ----------------------------------------------------------------------------------

template <class S, class F>
CvxVRMLMFValue<S> Array(int32_t n, F fnElement)
{
    // No count is set beforehand: the array grows through the index operator as i rises from zero,
    // so elements are written in order and without gaps.
    CvxVRMLMFValue<S> v;
    for (int32_t i = 0; i < n; ++i)
        v.Mutable()[i] = fnElement(i);
    return v;
}

// Sets the event's value, which the event shares.
template <class T>
void Set(CvxVRMLEvent* pEvent, T value, CvxWorld* pWorld)
{
    // The size comes from T and not from the event, so the caller must pass exactly the event's
    // value type. That is why the calls below spell it out, as in SvxVRMLSFBool{1}.
    pEvent->SetValue(&value, VRMLValueSize(TvxVRMLType<T>::kType), 1.0, pWorld, 0, 0);
}

// Build makes the sample world, and Events turns such a world into texts free of its entity IDs,
// so that the world that was saved and the one that was loaded can be compared string by string.
class VRMLSceneFiles : public VRMLTest
{
protected:
    // The sample world, built in the order a reader builds it: the node "Node" with its event table and the
    // probe that mirrors one of its events, then its child "Other".
    void Build(CvxWorld& world)
    {
        world.SetstrName(CvxString(u"Events"));
        auto* pNode = new CvxEntity(&world);
        world.AddRoot(pNode);
        pNode->SetstrName(CvxString(u"Node"));
        auto* pTable = new CvxAttrEventInfo(pNode);
        // The negative number carries two facts: after loading, the test expects node type 9 and a
        // proto flag of 1.
        pTable->SetNodeType(-9);
        pTable->SetstrNodeType(CvxString(u"Sample"));
        auto* pProbe = new CvxAttrTestProbe(pNode);
        auto* pOther = new CvxEntity(pNode);
        pOther->SetstrName(CvxString(u"Other"));
        // Both IDs are taken before any value is set, because the node events below refer to them.
        // "Other" is created after the table, so a reader working in the same order meets
        // references to it before the entity itself.
        const SvxVRMLSFNode idOther = pOther->EntityID();
        const SvxVRMLSFNode idNode = pNode->EntityID();

        // One event of each type; the kinds take turns.
        for (int32_t type = 0; type < kVRMLTypeCount; ++type)
        {
            // The kind follows from the type number, and the wiring at the end depends on it: 4 %
            // 4 = 0 must be a mirrored event, 6 % 4 = 2 an eventOut and 7 % 4 = 3 an exposedField.
            // The cast results there are used unchecked, so a new rotation needs new indexes.
            CvxVRMLEvent* pEvent = NewEvent(type % 4, type);
            // The modulo starts the names again from the first when there are more types than
            // names.
            pEvent->SetPublicID(PublicID(kEventNames[type % std::size(kEventNames)]));
            (*pTable)[type] = pEvent;
        }
        // Taken only once the table has all its events, since adding more could move the storage
        // it points into.
        CvxVRMLEvent* const* ap = pTable->apEvents().Data();
        Set(ap[0], SvxVRMLSFBool{1}, &world);
        Set(ap[1], SvxVRMLSFColor(new CvxObjectColor(0.25f, 0.5f, 0.75f, 0.125f)), &world);
        // 0.1 has no exact binary form, so the text file must carry enough digits to give back the
        // same bits.
        Set(ap[2], SvxVRMLSFFloat{0.1f}, &world);
        SvxVRMLSFImage image;
        image.Mutable().Value() = SvxVRMLSFImageStruct{
            2, 1, 3,
            Array<SvxVRMLSFInt32>(2, [](int32_t i) { return SvxVRMLSFInt32{0x102030 + i * 0x303030}; })};
        // The pixel array above holds two entries, matching a width of 2 and a height of 1.
        Set(ap[3], image, &world);
        Set(ap[4], SvxVRMLSFInt32{-123456789}, &world);
        Set(ap[5], idOther, &world);
        Set(ap[6],
            SvxVRMLSFRotation(new CvxObjectStruct<SvxVRMLSFRotationStruct>({0.0f, 0.0f, 1.0f, 1.5707964f})),
            &world);
        // The tab, quotes, backslash and newline need care in a quoted text form. The last two
        // special characters lie above ASCII, one within Latin-1 and one beyond it.
        Set(ap[7], SvxVRMLSFString(new CvxObjectString(u"tab\there \"q\" \\ \u00ff\u263a\nnext")), &world);
        Set(ap[8], SvxVRMLSFTime{1.0 / 3.0}, &world);
        // A third never ends in binary or decimal, so a time written with too few digits reads
        // back with other bits.
        Set(ap[9], SvxVRMLSFVec2F(new CvxObjectVector2D(1.5f, -2.5f)), &world);
        Set(ap[10], SvxVRMLSFVec3F(new CvxObjectVector(1.0f, -2.5f, 3e-7f)), &world);
        Set(ap[11],
            Array<SvxVRMLSFColor>(
                2, [](int32_t i)
                { return SvxVRMLSFColor(new CvxObjectColor(1.0f, float(i), 0.5f, 1.0f - 0.5f * i)); }),
            &world);
        // Gives 0.5, -1e30 and 2.5, so a very large negative number stands between ordinary ones.
        Set(ap[12],
            Array<SvxVRMLSFFloat>(3, [](int32_t i) { return SvxVRMLSFFloat{i == 1 ? -1e30f : 0.5f + i}; }),
            &world);
        // Seventy values running from -1000 to 69 * 69 - 1000 = 3761, a much longer array than the
        // others here.
        Set(ap[13], Array<SvxVRMLSFInt32>(70, [](int32_t i) { return SvxVRMLSFInt32{i * i - 1000}; }),
            &world);
        // The second element names the node that owns this very table, so a reference back to the
        // owner is covered as well as one to its child.
        Set(ap[14], Array<SvxVRMLSFNode>(2, [&](int32_t i) { return i == 0 ? idOther : idNode; }), &world);
        Set(ap[15],
            Array<SvxVRMLSFRotation>(1,
                                     [](int32_t) {
                                         return SvxVRMLSFRotation(
                                             new CvxObjectStruct<SvxVRMLSFRotationStruct>(
                                                 {1.0f, 0.0f, 0.0f, 0.5f}));
                                     }),
            &world);
        Set(ap[16],
            Array<SvxVRMLSFString>(
                3,
                [](int32_t i) {
                    // The empty string sits in the middle, where dropping it would shift the one
                    // after it, and the last string has a line break inside.
                    return SvxVRMLSFString(new CvxObjectString(i == 0 ? "a" : i == 1 ? "" : "c\nd"));
                }),
            &world);
        Set(ap[17],
            Array<SvxVRMLSFTime>(3,
                                 [](int32_t i) {
                                     // 1e300 would overflow a float, -0.0 keeps only its sign bit,
                                     // and 5e-324 is the smallest positive double. Narrowing to
                                     // float or loose formatting would change at least one of
                                     // them.
                                     return SvxVRMLSFTime{i == 0 ? 1e300 : i == 1 ? -0.0 : 5e-324};
                                 }),
            &world);
        Set(ap[18],
            Array<SvxVRMLSFVec2F>(
                2,
                [](int32_t i) { return SvxVRMLSFVec2F(new CvxObjectVector2D(1.0f + 2 * i, 2.0f + 2 * i)); }),
            &world);
        Set(ap[19],
            Array<SvxVRMLSFVec3F>(2,
                                  [](int32_t i)
                                  {
                                      // The second vector mixes 1e30 and 1e-30, so both ends of
                                      // the exponent range appear in one element.
                                      return SvxVRMLSFVec3F(i == 0
                                                                ? new CvxObjectVector(1.0f, 2.0f, 3.0f)
                                                                : new CvxObjectVector(-1.0f, 1e30f, 1e-30f));
                                  }),
            &world);

        // Wiring: a native mirror, IS destinations and routes naming the two entities.
        Mirror(dynamic_cast<CvxVRMLMirroredEvent*>(ap[4]), pProbe, {3, 0});
        // Two destinations on one event, so that their number and order are tested, not just their
        // presence.
        ap[4]->AddDestination(pOther->ID(), PublicID(u"b"));
        ap[4]->AddDestination(pNode->ID(), PublicID(u"c"));
        dynamic_cast<CvxVRMLEventOutBase*>(ap[6])->AddRoute(pOther->ID(), PublicID(u"d"));
        dynamic_cast<CvxVRMLExposedFieldBase*>(ap[7])->AddRoute(pNode->ID(), PublicID(u"e"));
    }

    static CvxAttrEventInfo* TableOf(CvxWorld& world)
    {
        // Gives null both when there is no entity called "Node" and when it has no event table, so
        // callers have a single case to check.
        CvxEntity* pNode = world.FindEntity(CvxString(u"Node"));
        return pNode != nullptr
                   ? dynamic_cast<CvxAttrEventInfo*>(pNode->FindAttributeType(CvxAttrEventInfo::TypeID()))
                   : nullptr;
    }
    // Every event's description with the entity IDs of its world turned into names.
    static std::vector<std::string> Events(CvxWorld& world)
    {
        std::vector<std::string> a;
        CvxAttrEventInfo* pTable = TableOf(world);
        // An empty list makes the caller's size check fail with a message, where going on would
        // dereference null.
        if (pTable == nullptr)
            return a;
        for (int32_t i = 0; i < pTable->cElements(); ++i)
        {
            std::string s = Describe((*pTable)[i]);
            for (const char16_t* pszName : {u"Node", u"Other"})
            {
                // The world must contain both names, since the entity is used without a check.
                const CvxEntity* pEntity = world.FindEntity(CvxString(pszName));
                // The bracket and comma belong to the pattern so that ID 12 does not match inside
                // 112: "(12, 5)" becomes "(Node, 5)". The replacement no longer contains the
                // pattern, so the search loop ends.
                const std::string strID = "(" + std::to_string(pEntity->ID()) + ",";
                for (size_t k; (k = s.find(strID)) != std::string::npos;)
                    s.replace(k, strID.size(), "(" + CvxString(pszName).Latin1() + ",");
            }
            const CvxAttribute* pProbe =
                world.FindEntity(CvxString(u"Node"))->FindAttributeType(CvxAttrTestProbe::m_Type);
            // The space at the end keeps ID 12 from matching the start of 123. One replacement is
            // enough, as Describe writes the native part at most once.
            const std::string strNative = "native " + std::to_string(pProbe->ID()) + " ";
            if (size_t k = s.find(strNative); k != std::string::npos)
                s.replace(k, strNative.size(), "native <probe> ");
            a.push_back(s);
        }
        return a;
    }
};

TEST_F(VRMLSceneFiles, EveryValueTargetAndIDReadsBackFromBothFormsAndWritesTheSameBytes)
{
    const CvxFolder folder;
    CvxWorld* pWorld = new CvxWorld(CvxString(u""));
    Build(*pWorld);
    // These are plain strings, so they remain valid for the comparisons after the world is
    // deleted.
    const std::vector<std::string> aEvents = Events(*pWorld);
    ASSERT_EQ(aEvents.size(), size_t(kVRMLTypeCount));
    const std::string strText = Save(*pWorld, folder.File("node.qws"));
    const std::string strBinary = Save(*pWorld, folder.File("node.qwb"));
    CvxWorld::Delete(pWorld);
    // Without this check, a writer that left the values out would be noticed only later, as
    // differences in single events.
    ASSERT_NE(strText.find("Value"), std::string::npos);
    ASSERT_FALSE(strBinary.empty());

    for (const char* pszFile : {"node.qws", "node.qwb"})
    {
        SCOPED_TRACE(pszFile);
        CvxWorld* pLoaded = new CvxWorld(CvxString(u""));
        Load(*pLoaded, folder.File(pszFile));
        const std::vector<std::string> aLoaded = Events(*pLoaded);
        ASSERT_EQ(aLoaded.size(), aEvents.size());
        // The index doubles as the event type, because Build puts the event of type i at place i.
        for (size_t i = 0; i < aEvents.size(); ++i)
            EXPECT_EQ(aLoaded[i], aEvents[i]) << VRMLTypeName(EvxEventType(i)).Latin1();
        CvxAttrEventInfo* pTable = TableOf(*pLoaded);
        EXPECT_EQ(pTable->NodeType(), 9);
        EXPECT_EQ(pTable->NodeIsProto(), 1);
        EXPECT_EQ(pTable->strNodeType().Latin1(), "Sample");
        // Both forms are written from each loaded world, so text to binary and binary to text are
        // covered too. The second pass overwrites the "again" files of the first.
        EXPECT_EQ(Save(*pLoaded, folder.File("again.qws")), strText);
        EXPECT_EQ(Save(*pLoaded, folder.File("again.qwb")), strBinary);
        CvxWorld::Delete(pLoaded);
    }
}

TEST_F(VRMLSceneFiles, AFileWithoutValuesStillReadsAndItsEventsHoldTheirDefaults)
{
    CvxWorld* pWorld = new CvxWorld(CvxString(u""));
    auto* pNode = new CvxEntity(pWorld);
    pWorld->AddRoot(pNode);
    pNode->SetstrName(CvxString(u"Node"));
    auto* pTable = new CvxAttrEventInfo(pNode);
    auto* pInt = Add<CvxVRMLField<SvxVRMLSFInt32>>(pTable, u"a");
    // Seven differs from the default of zero, so the check at the end can tell a value that was
    // read from one that was never set.
    Set(pInt, SvxVRMLSFInt32{7}, pWorld);
    pInt->AddDestination(pNode->ID(), PublicID(u"b"));
    auto* pText = Add<CvxVRMLEventOut<SvxVRMLSFString>>(pTable, u"c");
    Set(pText, Text("kept"), pWorld);
    const CvxFolder folder;
    const std::string strText = Save(*pWorld, folder.File("new.qws"));
    CvxWorld::Delete(pWorld);

    // The file as it was written before events kept their values: no "Value" lines.
    std::string strOld;
    std::istringstream lines(strText);
    int32_t cRemoved = 0;
    for (std::string strLine; std::getline(lines, strLine);)
    {
        // This drops whole lines, so no name or string in this small world may contain "Value".
        // The count of two below confirms that exactly one line went for each event.
        if (strLine.find("Value") != std::string::npos)
        {
            ++cRemoved;
            continue;
        }
        // getline strips the line break, so it is put back to keep the remaining lines separate.
        strOld += strLine + "\n";
    }
    ASSERT_EQ(cRemoved, 2);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(folder.File("old.qws"), std::ios::binary) << strOld;
    CvxWorld* pLoaded = new CvxWorld(CvxString(u""));
    Load(*pLoaded, folder.File("old.qws"));
    CvxAttrEventInfo* pLoadedTable = TableOf(*pLoaded);
    // Stops here if the file could not be read, since the table is dereferenced from now on.
    ASSERT_NE(pLoadedTable, nullptr);
    ASSERT_EQ(pLoadedTable->cElements(), 2);
    // The value falls back to 0, not 7, while the destination in the same event is still read:
    // leaving out the value must not disturb its neighbours.
    EXPECT_EQ(TextOf<SvxVRMLSFInt32>((*pLoadedTable)[0]), "0");
    EXPECT_EQ((*pLoadedTable)[0]->cDestinations(), 1);
    EXPECT_EQ((*pLoadedTable)[0]->Destination(0).PublicID(), PublicID(u"b"));
    // Two quotes with nothing between them: Shown adds the quotes, and the string itself is empty
    // instead of "kept".
    EXPECT_EQ(TextOf<SvxVRMLSFString>((*pLoadedTable)[1]), "''");
    CvxWorld::Delete(pLoaded);
}

} // namespace
} // namespace Quillomere::Test
