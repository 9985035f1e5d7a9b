// The component value codec: what it writes for each property type, that it reads back what it wrote, and
// how it fails on streams that are malformed, too deep or claim more elements than they hold.
#include "Core/tests/archive_fixture.h"

#include "Core/io/codec.h"
#include "Core/model/attribute.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace Quillomere::Test
{
namespace
{

// Values kept by ID path, for any description. Like a real attribute class it finds out from the description
// how much of a path belongs to one value, and it refuses element indices at or past an array's length, so a
// codec that sets elements before the length fails here.
class CvxBag
{
public:
    // The description is not owned and must outlive the bag, as each access walks its properties.
    explicit CvxBag(const CvxDescription* pDescription) : m_pDescription(pDescription) {}

    // Has one member for each form a value can take. The base field tells which of them was set;
    // entity and attribute references share id.
    struct SvxValue
    {
        int32_t base = 0;
        int32_t i = 0;
        float f = 0.0f;
        double d = 0.0;
        CvxString s;
        CvxVector3D v3;
        CvxVector4D v4;
        CvxMatrix m;
        CvxTransparentColor c;
        CvxAttributeID id;
        CvxAttributeComponent* pComponent = nullptr;
    };

    // Answers a length or a value, as Decode finds. A fixed array answers with the length in its
    // description, another with the last length set.
    void Get(const int32_t* pPath, CvxPropertyValue* pValue, int32_t idType)
    {
        const SvxDecoded d = Decode(pPath, idType);
        if (d.fCount)
        {
            pValue->SetInt(d.p->Index() != 0 ? d.p->Index() : CountAt(d.key));
            return;
        }
        // An unset value is answered with defaults and without making an entry. Indexing the map
        // straight away would add one, and a mere read would then show up in Dump().
        const SvxValue v = m_values.count(d.key) != 0 ? m_values[d.key] : SvxValue();
        switch (d.p->BaseType())
        {
        case evxPropInt:
            pValue->SetInt(v.i);
            break;
        case evxPropFloat:
            pValue->SetFloat(v.f);
            break;
        case evxPropDouble:
            pValue->SetDouble(v.d);
            break;
        case evxPropString:
            pValue->SetString(v.s);
            break;
        case evxPropVector3D:
            pValue->SetVector3D(v.v3);
            break;
        case evxPropVector4D:
            pValue->SetVector4D(v.v4);
            break;
        case evxPropMatrix:
            pValue->SetMatrix(v.m);
            break;
        case evxPropColor:
            pValue->SetColor(v.c);
            break;
        case evxPropEntityRef:
            pValue->SetEntityID(CvxEntityID(v.id.WorldID(), v.id.ID()));
            break;
        case evxPropAttributeRef:
            pValue->SetAttrID(v.id);
            break;
        case evxPropComponent:
        case evxPropPointer:
            pValue->SetPointer(v.pComponent);
            break;
        default:
            // Types with no case, such as the two-component vector and the world ID, end here. The
            // codec can write the whole test description, which has both, so it must not ask for
            // them.
            throw XvxPropertyValueID(pPath[0], idType, __LINE__, __FILE__);
        }
    }

    // Decode comes first, so an unknown ID or an index outside the array throws before anything is
    // stored.
    void Set(const int32_t* pPath, const CvxPropertyValue& value, int32_t idType)
    {
        const SvxDecoded d = Decode(pPath, idType);
        if (d.fCount)
        {
            SetCount(d.key, value.Int());
            return;
        }
        SvxValue& v = m_values[d.key];
        v.base = d.p->BaseType();
        switch (v.base)
        {
        case evxPropInt:
            v.i = value.Int();
            break;
        case evxPropFloat:
            v.f = value.Float();
            break;
        case evxPropDouble:
            v.d = value.Double();
            break;
        case evxPropString:
            v.s = value.String();
            break;
        case evxPropVector3D:
            v.v3 = value.Vector3D();
            break;
        case evxPropVector4D:
            v.v4 = value.Vector4D();
            break;
        case evxPropMatrix:
            v.m = value.Matrix();
            break;
        case evxPropColor:
            v.c = value.Color();
            break;
        case evxPropEntityRef:
            v.id = value.EntityID();
            break;
        case evxPropAttributeRef:
            v.id = value.AttrID();
            break;
        case evxPropComponent:
            // The bag owns the components set into it.
            v.pComponent = static_cast<CvxAttributeComponent*>(value.Pointer());
            // Components stay owned until the bag dies, even after another value replaces them or
            // a shorter length drops them. A pointer may be set just once, into one bag, since
            // each setting adds an owner that will delete it.
            m_owned.emplace_back(v.pComponent);
            break;
        default:
            throw XvxPropertyValueID(pPath[0], idType, __LINE__, __FILE__);
        }
    }

    // Sets a value by a path given as a list.
    template <class V, class A>
    void Put(std::initializer_list<int32_t> path, const A& argument, int32_t idType)
    {
        // The path is passed without an end mark. Decode stops as soon as it has reached a value,
        // so it reads no further than a complete path.
        const std::vector<int32_t> ids(path);
        Set(ids.data(), V(argument), idType);
    }
    void PutCount(std::initializer_list<int32_t> path, int32_t n, int32_t idType)
    {
        std::vector<int32_t> ids(path);
        // A -1 where an index would stand asks for the length: {20} becomes 20, -1. A path inside
        // an element works too, as long as the outer length was set first.
        ids.push_back(-1);
        Set(ids.data(), CvxPropertyValueInt(n), idType);
    }

    // Every count and value, ordered by path, embedded components written out in braces.
    std::string Dump() const
    {
        // Lengths come first, then values, both in the order of their paths. Two elements in array
        // 20, the value 3 at ID 1 and 5 in the second element give "20#2; 1=3; 20.1=5; ".
        std::ostringstream os;
        for (const auto& [key, n] : m_counts)
            os << Key(key) << "#" << n << "; ";
        for (const auto& [key, v] : m_values)
        {
            os << Key(key) << "=";
            switch (v.base)
            {
            case evxPropInt:
                os << v.i;
                break;
            case evxPropFloat:
                os << v.f;
                break;
            case evxPropDouble:
                os << v.d;
                break;
            case evxPropString:
                os << '"' << v.s.Latin1() << '"';
                break;
            case evxPropVector3D:
                os << v.v3.x() << ',' << v.v3.y() << ',' << v.v3.z();
                break;
            case evxPropVector4D:
                os << v.v4.x() << ',' << v.v4.y() << ',' << v.v4.z() << ',' << v.v4.h();
                break;
            case evxPropMatrix:
                for (int32_t k = 0; k < 16; ++k)
                    os << v.m.Elements()[k] << ',';
                break;
            case evxPropColor:
                os << v.c.Red() << ',' << v.c.Green() << ',' << v.c.Blue() << ',' << v.c.Alpha();
                break;
            case evxPropEntityRef:
            case evxPropAttributeRef:
                os << v.id.WorldID() << ':' << v.id.ID();
                break;
            case evxPropComponent:
                // An embedded component is dumped by the same method through its own bag, so the
                // braces can be nested.
                os << '{' << DumpComponent(v.pComponent) << '}';
                break;
            default:
                break;
            }
            os << "; ";
        }
        return os.str();
    }

    // The largest length ever set on the array at the path (without its -1).
    int32_t MaxCount(std::initializer_list<int32_t> path) const
    {
        // The answer -1 means that no length was ever set, which is not the same as a length of 0.
        const auto it = m_maxCounts.find(std::vector<int32_t>(path));
        return it != m_maxCounts.end() ? it->second : -1;
    }
    const SvxValue* pValue(std::initializer_list<int32_t> path) const
    {
        // The pointer leads into the map and is null when nothing was set. It goes bad when a
        // shorter length drops that element.
        const auto it = m_values.find(std::vector<int32_t>(path));
        return it != m_values.end() ? &it->second : nullptr;
    }

    // Defined after CvxLeaf, because it looks into that class.
    static std::string DumpComponent(const CvxAttributeComponent* p);

private:
    // A path taken apart: key has the IDs and indices up to the value but no -1, p is the last
    // property reached, and fCount tells that the length was asked for.
    struct SvxDecoded
    {
        std::vector<int32_t> key;
        const CvxAttributeProperty* p = nullptr;
        bool fCount = false;
    };

    // Joins the steps with dots: {34, 1, 343} becomes "34.1.343".
    static std::string Key(const std::vector<int32_t>& key)
    {
        std::string s;
        for (int32_t id : key)
            s += (s.empty() ? "" : ".") + std::to_string(id);
        return s;
    }

    // The property with that ID on a level, looking into plain groups (which take no place in paths).
    static const CvxAttributeProperty* Find(const CvxDAGNode* pLevel, int32_t id)
    {
        // Walks one level depth first and returns the first match. IDs must therefore be unique
        // among a level's properties together with those inside its plain groups.
        for (IvxChildren it(pLevel); it.This() != nullptr; it.Next())
        {
            // Children that are not properties, and methods, hold no value and are passed over.
            const auto* p = dynamic_cast<const CvxAttributeProperty*>(it.This());
            if (p == nullptr || p->BaseType() == evxPropMethod)
                continue;
            if (p->IsGroup())
            {
                // The group's own ID is not compared, so no path can name a plain group. The path
                // {1631} finds X through Group and Pair without naming either.
                if (const CvxAttributeProperty* pFound = Find(p, id))
                    return pFound;
            }
            else if (p->ID() == id)
            {
                return p;
            }
        }
        return nullptr;
    }

    // Reads a property ID and, for an array, an index after it, then goes on with the array's
    // members. With two records, {34, 1, 342} finds Records, accepts index 1, steps inside and
    // ends at Text with the whole path as key.
    SvxDecoded Decode(const int32_t* pPath, int32_t idType) const
    {
        SvxDecoded d;
        const CvxDAGNode* pLevel = &m_pDescription->PropertyRoot();
        for (int32_t i = 0;;)
        {
            const int32_t id = pPath[i++];
            d.p = Find(pLevel, id);
            if (d.p == nullptr)
                throw XvxPropertyValueID(id, idType, __LINE__, __FILE__);
            d.key.push_back(id);
            if (!d.p->IsArray())
                return d;
            const int32_t index = pPath[i++];
            // The end mark in place of an index means the array itself, so the key stays that of
            // the array, under which its length is kept.
            if (index == -1)
            {
                d.fCount = true;
                return d;
            }
            // The length has to be looked up before the index is added to the key, because lengths
            // are stored under the path of the array.
            const int32_t cElements = d.p->Index() != 0 ? d.p->Index() : CountAt(d.key);
            if (index < 0 || index >= cElements)
                throw XvxPropertyValueIndex(index, id, idType, __LINE__, __FILE__);
            d.key.push_back(index);
            // With no members below, the element is itself the value. Otherwise the next ID is
            // looked up among the array's members.
            if (d.p->Child() == nullptr)
                return d;
            pLevel = d.p;
        }
    }

    // A length never set counts as 0, so an array without a fixed length refuses each index until
    // its length is set.
    int32_t CountAt(const std::vector<int32_t>& key) const
    {
        const auto it = m_counts.find(key);
        return it != m_counts.end() ? it->second : 0;
    }

    // A new length keeps the elements below it and drops the others.
    void SetCount(const std::vector<int32_t>& key, int32_t n)
    {
        // The highest length is kept apart from the current one, so a test can see a length that
        // was set for a moment and then lowered.
        m_counts[key] = n;
        int32_t& cMax = m_maxCounts[key];
        cMax = std::max(cMax, n);
        for (auto it = m_values.begin(); it != m_values.end();)
        {
            const std::vector<int32_t>& k = it->first;
            // An entry lies in the array if it is longer than the array's path and begins with it.
            // The step after that is the element's index. Setting {20} to 2 drops {20, 2} and
            // keeps {20, 1}.
            const bool fBelow = k.size() > key.size() && std::equal(key.begin(), key.end(), k.begin());
            // The index may be read only when fBelow holds, since shorter keys end before it; the
            // order of the two tests matters.
            if (fBelow && k[key.size()] >= n)
                it = m_values.erase(it);
            else
                ++it;
        }
    }

    const CvxDescription* m_pDescription;
    mutable std::map<std::vector<int32_t>, SvxValue> m_values;
    std::map<std::vector<int32_t>, int32_t> m_counts;
    std::map<std::vector<int32_t>, int32_t> m_maxCounts;
    std::vector<std::unique_ptr<CvxAttributeComponent>> m_owned;
};

// A free-standing component made by its description's factory; it reads its values through the codec.
class CvxLeaf : public CvxAttributeComponent
{
public:
    // Looks up the description by the type ID, so s_idType has to be set before the first leaf is
    // made. SetUpTestSuite does so right after creating the description.
    CvxLeaf() : m_bag(CvxDescription::TranslateID(s_idType)) {}

    int32_t Type() const override { return s_idType; }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        m_bag.Get(pPath, pValue, s_idType);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        m_bag.Set(pPath, value, s_idType);
    }
    // Hands back the token that ended the values, so the caller can check that it is the closing
    // brace.
    const CvxAttributeProperty* Serialize(CvxArchiveInput& archive) override
    {
        return CvxComponentCodec::Read(*this, archive);
    }

    static CvxAttributeComponent* Create() { return new CvxLeaf; }

    CvxBag m_bag;
    // Stays -1 until the description exists, because the ID is given out at run time.
    inline static int32_t s_idType = -1;
};

std::string CvxBag::DumpComponent(const CvxAttributeComponent* p)
{
    // A null pointer and an object of another class are told apart in the dump, as "null" and "?".
    const CvxLeaf* pLeaf = dynamic_cast<const CvxLeaf*>(p);
    return pLeaf != nullptr ? pLeaf->m_bag.Dump() : p == nullptr ? "null" : "?";
}

// An attribute whose values live in a bag; the standard properties go to the attribute base.
class CvxBagAttribute : public CvxAttribute
{
public:
    // The type is that of the description, so one class can stand for any attribute a test
    // describes. The constructor does not link the attribute to the entity; NewBag does.
    CvxBagAttribute(CvxEntity* pEntity, const CvxDescription* pDescription)
        : CvxAttribute(pEntity), m_bag(pDescription), m_idType(pDescription->ID())
    {
    }

    int32_t Type() const override { return m_idType; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return nullptr; }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        // The name and the entity live in the attribute base and not in the bag, so neither turns
        // up in Dump().
        if (pPath[0] == kPropIDName || pPath[0] == kPropIDEntity)
            CvxAttribute::GetPropertyValue(pPath, pValue);
        else
            m_bag.Get(pPath, pValue, m_idType);
    }
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override
    {
        // Here just the name goes to the base. A write to the entity property would be looked up
        // in the bag's description like any other ID.
        if (pPath[0] == kPropIDName)
            CvxAttribute::SetPropertyValue(pPath, value);
        else
            m_bag.Set(pPath, value, m_idType);
    }

    CvxBag m_bag;

private:
    int32_t m_idType;
};

// Property IDs of the description with every kind of property.
enum : int32_t
{
    // These numbers also stand in the expected streams, where T17 is the token of property 17. A
    // changed number has to be changed in those texts too.
    kInt = 1,
    kFloat = 2,
    kDouble = 3,
    kPointer = 4,
    kText = 5,
    kVec2 = 6,
    kVec3 = 7,
    kVec4 = 8,
    kMatrix = 9,
    kPart = 11,
    kColor = 12,
    kTarget = 13,
    kLink = 14,
    kWorld = 15,
    kGroup = 16,
    kGroupInt = 161,
    kGroupWhere = 162,
    kPairX = 1631,
    kPairLabel = 1632,
    kFlat = 17,
    kFlatInt = 171,
    kFlatFloat = 172,
    kFlatDouble = 173,
    kFlatText = 174,
    kFlatTarget = 175,
    kMixed = 18,
    kMixedInt = 181,
    kMixedWhere = 182,
    kInts = 20,
    kFloats = 21,
    kDoubles = 22,
    kTexts = 23,
    kTargets = 24,
    kLinks = 25,
    kPointers = 26,
    kFixedInts = 27,
    kVec3s = 30,
    kVec4s = 31,
    kColors = 32,
    kMatrices = 33,
    kRecords = 34,
    kRecordInt = 341,
    kRecordText = 342,
    kRecordInts = 343,
    kPoints = 35,
    kPointX = 351,
    kPointN = 352,
    kParts = 36,
    kEmpty = 37,
    kEditorOnly = 38,
    kReleaseOnly = 39,
    kReadOnly = 40,
};

// Property IDs of the leaf component.
enum : int32_t
{
    // The IDs repeat those of the bag but belong to another description. Inside an embedded
    // component T1 is the leaf's N, outside it is the bag's Int.
    kLeafInt = 1,
    kLeafText = 2,
    kLeafInts = 3,
    kLeafParts = 4,
};

// The token table and both descriptions are shared by all tests of the suite, while the worlds and
// the small descriptions are new for each test.
class CvxCodecTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pTokens = new CvxTokenTable;
        s_pLeaf = new CvxAttributeComponentDescription(u"AttributeComponents/CodecTest/Leaf", u"Leaf",
                                                       &CvxLeaf::Create, nullptr, nullptr);
        // Has to come before any leaf is made, since the leaf's constructor finds its description
        // by this ID.
        CvxLeaf::s_idType = s_pLeaf->ID();
        new CvxAttributeProperty(s_pLeaf, u"N", evxPropInt, evxUsageAll, kLeafInt);
        new CvxAttributeProperty(s_pLeaf, u"Text", evxPropString, evxUsageAll, kLeafText);
        new CvxAttributeProperty(s_pLeaf, u"Ints", evxPropInt | evxPropArray, evxUsageAll, kLeafInts, 0);
        new CvxAttributeProperty(s_pLeaf, u"Parts", evxPropComponent | evxPropArray, evxUsageAll, kLeafParts,
                                 0);

        s_pBag = new CvxAttributeDescription(u"Attributes/CodecTest/Bag", u"Bag", u"Bag", nullptr, nullptr,
                                             nullptr);
        CvxAttributeDescription* d = s_pBag;
        // Shortens the list below. The owner is a description or a property, so its type is left
        // open. A count of 0 marks an array whose length is set at run time, while a larger one
        // fixes the length.
        auto P = [](auto* pOwner, const char16_t* pszName, int32_t type, int32_t id, int32_t count = 1,
                    int32_t usage = evxUsageAll)
        { return new CvxAttributeProperty(pOwner, CvxConstantString(pszName), type, usage, id, count); };
        const int32_t A = evxPropArray;
        const int32_t C = evxPropCompact;
        P(d, u"Name", evxPropString, kPropIDName, 1, evxUsageNotSaved);
        P(d, u"Int", evxPropInt, kInt);
        P(d, u"Float", evxPropFloat, kFloat);
        P(d, u"Double", evxPropDouble, kDouble);
        P(d, u"Pointer", evxPropPointer, kPointer);
        P(d, u"Text", evxPropString, kText);
        P(d, u"Vec2", evxPropVector2D, kVec2);
        P(d, u"Vec3", evxPropVector3D, kVec3);
        P(d, u"Vec4", evxPropVector4D, kVec4);
        P(d, u"Matrix", evxPropMatrix, kMatrix);
        // A method among the properties: it has no value, so the stream must not mention it and
        // the bag's search must skip it.
        new CvxAttributeMethod(d, u"Run", u"Bag@Run");
        P(d, u"Part", evxPropComponent, kPart);
        P(d, u"Color", evxPropColor, kColor);
        P(d, u"Target", evxPropEntityRef, kTarget);
        P(d, u"Link", evxPropAttributeRef, kLink);
        P(d, u"World", evxPropWorldID, kWorld);
        CvxAttributeProperty* pGroup = P(d, u"Group", evxPropGroup, kGroup);
        P(pGroup, u"A", evxPropInt, kGroupInt);
        P(pGroup, u"Where", evxPropVector3D, kGroupWhere);
        // The group's ID 163 has no name in the list above, as paths lead to its members directly.
        CvxAttributeProperty* pPair = P(pGroup, u"Pair", evxPropGroup | C, 163);
        P(pPair, u"X", evxPropFloat, kPairX);
        P(pPair, u"Label", evxPropString, kPairLabel);
        // This compact group holds no vectors, so its members can be written as bare values. Mixed
        // below contains a vector, which is itself written as a list, and so serves as the
        // opposite case.
        CvxAttributeProperty* pFlat = P(d, u"Flat", evxPropGroup | C, kFlat);
        P(pFlat, u"N", evxPropInt, kFlatInt);
        P(pFlat, u"F", evxPropFloat, kFlatFloat);
        P(pFlat, u"D", evxPropDouble, kFlatDouble);
        P(pFlat, u"S", evxPropString, kFlatText);
        P(pFlat, u"E", evxPropEntityRef, kFlatTarget);
        CvxAttributeProperty* pMixed = P(d, u"Mixed", evxPropGroup | C, kMixed);
        P(pMixed, u"N", evxPropInt, kMixedInt);
        P(pMixed, u"Where", evxPropVector3D, kMixedWhere);
        P(d, u"Ints", evxPropInt | A, kInts, 0);
        P(d, u"Floats", evxPropFloat | A, kFloats, 0);
        P(d, u"Doubles", evxPropDouble | A, kDoubles, 0);
        P(d, u"Texts", evxPropString | A, kTexts, 0);
        P(d, u"Targets", evxPropEntityRef | A, kTargets, 0);
        P(d, u"Links", evxPropAttributeRef | A, kLinks, 0);
        P(d, u"Pointers", evxPropPointer | A, kPointers, 0);
        // Fixed at four elements: a stream that claims five must be refused.
        P(d, u"FixedInts", evxPropInt | A, kFixedInts, 4);
        P(d, u"Vec3s", evxPropVector3D | A, kVec3s, 0);
        P(d, u"Vec4s", evxPropVector4D | A, kVec4s, 0);
        P(d, u"Colors", evxPropColor | A, kColors, 0);
        P(d, u"Matrices", evxPropMatrix | A, kMatrices, 0);
        CvxAttributeProperty* pRecords = P(d, u"Records", evxPropGroup | A, kRecords, 0);
        P(pRecords, u"N", evxPropInt, kRecordInt);
        P(pRecords, u"Text", evxPropString, kRecordText);
        P(pRecords, u"Ints", evxPropInt | A, kRecordInts, 0);
        CvxAttributeProperty* pPoints = P(d, u"Points", evxPropGroup | A | C, kPoints, 0);
        P(pPoints, u"X", evxPropFloat, kPointX);
        P(pPoints, u"N", evxPropInt, kPointN);
        P(d, u"Parts", evxPropComponent | A, kParts, 0);
        // Never gets an element in these tests, to show that an empty array is not written.
        P(d, u"Empty", evxPropInt | A, kEmpty, 0);
        // These three differ in usage alone: one is never saved, one goes into release files, and
        // one is read-only but saved like the others.
        P(d, u"EditorOnly", evxPropInt, kEditorOnly, 1, evxUsageNotSaved);
        P(d, u"ReleaseOnly", evxPropInt, kReleaseOnly, 1, evxUsageReleaseFile);
        P(d, u"ReadOnly", evxPropInt | evxPropReadOnly, kReadOnly);
    }
    static void TearDownTestSuite()
    {
        DeleteRegistryEntry(s_pBag);
        DeleteRegistryEntry(s_pLeaf);
        delete s_pTokens;
    }

    void SetUp() override
    {
        m_pWorld = new CvxWorld(u"CodecTest");
        m_pOther = new CvxWorld(u"CodecTestOther");
    }
    void TearDown() override
    {
        // The worlds go before the descriptions, because the attributes in them hold pointers to
        // descriptions.
        delete m_pOther;
        delete m_pWorld;
        for (CvxRegistryEntry* p : m_apEntries)
            DeleteRegistryEntry(p);
    }

    // A new attribute of a description on a new entity of a world.
    CvxBagAttribute* NewBag(const CvxDescription* pDescription = s_pBag, CvxWorld* pWorld = nullptr)
    {
        // A null world stands for m_pWorld, since a default argument cannot name a member of the
        // object.
        CvxEntity* pEntity = new CvxEntity((pWorld != nullptr ? pWorld : m_pWorld)->pentRoot());
        CvxBagAttribute* pBag = new CvxBagAttribute(pEntity, pDescription);
        pEntity->LinkAttribute(pBag);
        return pBag;
    }
    // A description of its own for one test, deleted afterwards.
    CvxAttributeDescription* NewDescription()
    {
        // Counts across all tests, so each description gets a registry path of its own, even
        // within one test.
        static int32_t s_i = 0;
        const std::string path = "Attributes/CodecTest/Small" + std::to_string(++s_i);
        auto* p = new CvxAttributeDescription(CvxString(path.c_str()), u"Small", u"Small", nullptr, nullptr,
                                              nullptr);
        // Put in at the front, so TearDown deletes the newest entry first.
        m_apEntries.insert(m_apEntries.begin(), p);
        return p;
    }

    CvxArcEvents Write(CvxAttributeComponent& component, int32_t usage = evxUsageSceneFile)
    {
        // The archive is told which world is being saved. References to objects of another world
        // are written as -1 on that ground.
        CvxRecordingOutput out(*s_pTokens, usage, m_pWorld->ID());
        CvxComponentCodec::Write(component, out);
        return out.m_events;
    }
    // Replays the events followed by the "}" that ends an attribute's instance, and checks that the codec
    // returned that "}" with nothing left over.
    void Read(CvxAttributeComponent& component, CvxArcEvents events)
    {
        // The events are taken by value, so the closing token can be added without changing the
        // caller's list, which some tests compare again afterwards.
        events.push_back(SvxArcEvent{SvxArcEvent::evxToken});
        events.back().pToken = s_pTokens->pToken(kTokenIDClose);
        CvxReplayInput in(*s_pTokens, std::move(events), m_pWorld->ID());
        // The codec reads until it meets a token that is no property and returns it, leaving it to
        // the caller to check it. Here it must be the added brace, with no event left behind it.
        const CvxAttributeProperty* pEnd = CvxComponentCodec::Read(component, in);
        ASSERT_NE(pEnd, nullptr);
        EXPECT_EQ(pEnd->ID(), kTokenIDClose);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(in.pContext(), nullptr);
    }
    // The code of the XvxArchive that reading the hand-made stream throws, or -1.
    int32_t ReadFailure(CvxAttributeComponent& component, const std::vector<std::string>& items,
                        std::string* pText = nullptr)
    {
        // Tokens in the items are looked up in both descriptions. No closing brace is added, so a
        // stream that is too short fails at its end.
        CvxReplayInput in(*s_pTokens, MakeEvents(*s_pTokens, {s_pBag, s_pLeaf}, items), m_pWorld->ID());
        try
        {
            CvxComponentCodec::Read(component, in);
        }
        catch (const XvxArchive& x)
        {
            if (pText != nullptr)
                *pText = x.strText().Latin1();
            // Archive exceptions are caught here. Others pass through and fail the test.
            return x.Error();
        }
        return -1;
    }

    inline static CvxTokenTable* s_pTokens = nullptr;
    inline static CvxAttributeDescription* s_pBag = nullptr;
    inline static CvxAttributeComponentDescription* s_pLeaf = nullptr;
    CvxWorld* m_pWorld = nullptr;
    CvxWorld* m_pOther = nullptr;
    std::vector<CvxRegistryEntry*> m_apEntries;
};

template <class V, class A>
void Put(CvxBagAttribute* p, std::initializer_list<int32_t> path, const A& argument)
{
    p->m_bag.Put<V>(path, argument, p->Type());
}

// Every "path=value; " entry of the expected dump stands in the actual one.
void ExpectHolds(const std::string& actual, const std::string& expected)
{
    // Looks for each entry by itself, so the actual dump may hold more than the expected one. It
    // will, because values never set in the source are written as defaults and set in the reader.
    for (size_t i = 0; i < expected.size();)
    {
        // Entries end at "; " outside braces.
        size_t j = i;
        // The dump of a component has separators of its own inside the braces. In "36.0={1=8; };
        // 1=2; " the first entry ends after the brace, not after the 8.
        for (int32_t cDepth = 0; j < expected.size(); ++j)
        {
            if (expected[j] == '{')
                ++cDepth;
            else if (expected[j] == '}')
                --cDepth;
            else if (cDepth == 0 && expected.compare(j, 2, "; ") == 0)
                break;
        }
        // The separator is part of the entry looked for, so that 1=2 is not found in 1=25.
        const std::string entry = expected.substr(i, j + 2 - i);
        EXPECT_NE(actual.find(entry), std::string::npos) << entry << " missing from " << actual;
        i = j + 2;
    }
}

CvxLeaf* NewLeaf(int32_t n, const char* pszText)
{
    // The caller owns the leaf until it is set into a bag, which then deletes it.
    CvxLeaf* p = new CvxLeaf;
    p->m_bag.Put<CvxPropertyValueInt>({kLeafInt}, n, p->Type());
    p->m_bag.Put<CvxPropertyValueString>({kLeafText}, CvxString(pszText), p->Type());
    return p;
}

// --- what is written ---------------------------------------------------------------------------------------

TEST_F(CvxCodecTest, IntegerAndStringStandAsTokenValueAndLineEndAndReadBack)
{
    CvxAttributeDescription* d = NewDescription();
    new CvxAttributeProperty(d, u"Count", evxPropInt, evxUsageAll, 3);
    new CvxAttributeProperty(d, u"Label", evxPropString, evxUsageAll, 4);
    CvxBagAttribute* pSource = NewBag(d);
    Put<CvxPropertyValueInt>(pSource, {3}, 12);
    Put<CvxPropertyValueString>(pSource, {4}, CvxString("ab"));

    const CvxArcEvents events = Write(*pSource);
    EXPECT_EQ(Texts(events), (std::vector<std::string>{"T3", "N4", "I12", "L", "T4", "N3", "S:ab", "L"}));

    CvxBagAttribute* pTarget = NewBag(d);
    Read(*pTarget, events);
    EXPECT_EQ(pTarget->m_bag.Dump(), "3=12; 4=\"ab\"; ");
}

TEST_F(CvxCodecTest, SimpleArrayBreaksLinesBeforeEvery32ndElement)
{
    CvxAttributeDescription* d = NewDescription();
    new CvxAttributeProperty(d, u"Values", evxPropInt | evxPropArray, evxUsageAll, 5, 0);
    CvxBagAttribute* pSource = NewBag(d);
    // The length has to be set before the elements, as the bag refuses an index at or past it.
    pSource->m_bag.PutCount({5}, 70, pSource->Type());
    for (int32_t i = 0; i < 70; ++i)
        Put<CvxPropertyValueInt>(pSource, {5, i}, 1000 + i);

    // The list opens with its data length, 70 elements of 4 bytes being 280, and then gives the
    // count as an integer with a length of its own.
    std::vector<std::string> expected = {"T5", "{", "N280", "N4", "I70"};
    for (int32_t i = 0; i < 70; ++i)
    {
        // Breaks come before elements 32 and 64 but not before element 0, so the first line also
        // holds the count.
        if (i == 32 || i == 64)
            expected.push_back("L");
        expected.push_back("I" + std::to_string(1000 + i));
    }
    expected.insert(expected.end(), {"}", "L"});
    const CvxArcEvents events = Write(*pSource);
    EXPECT_EQ(Texts(events), expected);

    CvxBagAttribute* pTarget = NewBag(d);
    Read(*pTarget, events);
    EXPECT_EQ(pTarget->m_bag.Dump(), pSource->m_bag.Dump());
}

TEST_F(CvxCodecTest, ReferencesOutsideTheSavedWorldAreWrittenAsMinusOneAndReadAsNull)
{
    CvxEntity* pHere = new CvxEntity(m_pWorld->pentRoot());
    CvxEntity* pThere = new CvxEntity(m_pOther->pentRoot());
    struct SvxCase
    {
        const char* pszWhat;
        CvxAttributeID id;
        int32_t iWritten;
        CvxAttributeID read;
    };
    // Just the first case keeps its number. A reference into another world, the null one and one
    // with an ID but no world cannot be told apart in the file: each is written as -1 and comes
    // back null.
    const SvxCase cases[] = {
        {"same world", pHere->EntityID(), pHere->ID(), pHere->EntityID()},
        {"other world", pThere->EntityID(), -1, CvxAttributeID()},
        {"null", CvxAttributeID(), -1, CvxAttributeID()},
        {"no world but an ID", CvxAttributeID(0, 5), -1, CvxAttributeID()},
    };
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CvxAttributeDescription* d = NewDescription();
        new CvxAttributeProperty(d, u"Target", evxPropEntityRef, evxUsageAll, 1);
        new CvxAttributeProperty(d, u"Link", evxPropAttributeRef, evxUsageAll, 2);
        // The array has a fixed length of 1, so no length has to be set before its element.
        new CvxAttributeProperty(d, u"Links", evxPropAttributeRef | evxPropArray, evxUsageAll, 3, 1);
        CvxBagAttribute* pSource = NewBag(d);
        Put<CvxPropertyValueEntityID>(pSource, {1}, CvxEntityID(c.id.WorldID(), c.id.ID()));
        Put<CvxPropertyValueAttributeID>(pSource, {2}, c.id);
        Put<CvxPropertyValueAttributeID>(pSource, {3, 0}, c.id);

        const CvxArcEvents events = Write(*pSource);
        const std::string written = "I" + std::to_string(c.iWritten);
        // The second argument leaves line ends and data lengths out of the texts. The I1 after the
        // brace is the array's count, and the next integer is the reference.
        EXPECT_EQ(Texts(events, false),
                  (std::vector<std::string>{"T1", written, "T2", written, "T3", "{", "I1", written, "}"}));

        CvxBagAttribute* pTarget = NewBag(d);
        Read(*pTarget, events);
        for (int32_t id : {1, 2})
        {
            const CvxBag::SvxValue* pValue = pTarget->m_bag.pValue({id});
            ASSERT_NE(pValue, nullptr);
            EXPECT_EQ(pValue->id, c.read);
        }
        ASSERT_NE(pTarget->m_bag.pValue({3, 0}), nullptr);
        EXPECT_EQ(pTarget->m_bag.pValue({3, 0})->id, c.read);
    }
}

TEST_F(CvxCodecTest, CompactGroupMembersStandWithoutTokensUnlessOneOfThemIsAList)
{
    CvxBagAttribute* pSource = NewBag();
    Put<CvxPropertyValueInt>(pSource, {kFlatInt}, 7);
    Put<CvxPropertyValueFloat>(pSource, {kFlatFloat}, 0.5f);
    Put<CvxPropertyValueDouble>(pSource, {kFlatDouble}, 0.25);
    Put<CvxPropertyValueString>(pSource, {kFlatText}, CvxString("xyz"));
    Put<CvxPropertyValueInt>(pSource, {kMixedInt}, 9);
    Put<CvxPropertyValueVector3D>(pSource, {kMixedWhere}, CvxVector3D(1, 2, 3));

    const std::vector<std::string> texts = Texts(Write(*pSource));
    auto Slice = [&](const std::string& from, size_t n)
    {
        // Takes n texts from the given token on. The caller has to choose n so that it stays
        // within the stream.
        const auto it = std::find(texts.begin(), texts.end(), from);
        EXPECT_NE(it, texts.end()) << from;
        return it == texts.end() ? std::vector<std::string>() : std::vector<std::string>(it, it + n);
    };
    // The data length counts the int, the float, the double and the string with its terminator (4 + 4 + 8 +
    // 4); the entity member carries no length of its own.
    EXPECT_EQ(Slice("T17", 11), (std::vector<std::string>{"T17", "{", "N20", "I7", "F0.5", "D0.25", "S:xyz",
                                                          "I-1", "}", "L", "T18"}));
    // The vector needs braces of its own, so the whole group is written the long way: both members
    // get tokens, the integer with length 4 and the vector with 12 for its three floats.
    EXPECT_EQ(Slice("T18", 18),
              (std::vector<std::string>{"T18", "L", "{", "L", "T181", "N4", "I9", "L", "T182", "{", "N12",
                                        "F1", "F2", "F3", "}", "L", "}", "L"}));
}

TEST_F(CvxCodecTest, StructuredArraysWriteCountThenOneInstancePerElement)
{
    CvxBagAttribute* pSource = NewBag();
    pSource->m_bag.PutCount({kVec3s}, 2, pSource->Type());
    Put<CvxPropertyValueVector3D>(pSource, {kVec3s, 0}, CvxVector3D(1, 2, 3));
    Put<CvxPropertyValueVector3D>(pSource, {kVec3s, 1}, CvxVector3D(4, 5, 6));
    pSource->m_bag.PutCount({kParts}, 1, pSource->Type());
    // The parts array takes over the leaf, so the test does not delete it.
    Put<CvxPropertyValuePointer>(pSource, {kParts, 0}, static_cast<void*>(NewLeaf(8, "in")));

    const std::vector<std::string> texts = Texts(Write(*pSource));
    const auto it = std::find(texts.begin(), texts.end(), "T30");
    ASSERT_NE(it, texts.end());
    // The count stands behind its own Count token. Each vector then follows as an Instance with a
    // list of three floats, 12 bytes long.
    EXPECT_EQ(std::vector<std::string>(it, it + 25),
              (std::vector<std::string>{"T30", "L",  "{",  "L",  "Count", "I2", "L",        "Instance", "{",
                                        "N12", "F1", "F2", "F3", "}",     "L",  "Instance", "{",        "N12",
                                        "F4",  "F5", "F6", "}",  "L",     "}",  "L"}));
    // An embedded component names its type and its description, then its own values with their tokens.
    const auto itParts = std::find(texts.begin(), texts.end(), "T36");
    ASSERT_NE(itParts, texts.end());
    // The type ID is given out when the description is registered, so the expected text is put
    // together at run time.
    const std::string typeID = "I" + std::to_string(s_pLeaf->ID());
    EXPECT_EQ(std::vector<std::string>(itParts, itParts + 25),
              (std::vector<std::string>{
                  "T36",      "L",  "{",  "L",  "Count", "I1",   "L",
                  "Instance", "L",  "{",  "L",  "Type",  typeID, "M:AttributeComponents/CodecTest/Leaf",
                  "L",        "T1", "N4", "I8", "L",     "T2",   "N3",
                  "S:in",     "L",  "}",  "L"}));
}

TEST_F(CvxCodecTest, UsageCodeSelectsWhatIsWritten)
{
    CvxBagAttribute* pSource = NewBag();
    // The attribute has a name, so its absence from the stream is due to the property's usage and
    // not to an empty value.
    pSource->SetstrName(u"Named");
    Put<CvxPropertyValueInt>(pSource, {kEditorOnly}, 5);
    Put<CvxPropertyValueInt>(pSource, {kReleaseOnly}, 6);
    struct SvxCase
    {
        int32_t usage;
        bool fRelease;
    };
    // Both runs write the same attribute. Property 39 appears in the release file alone, and
    // property 38 in neither.
    for (const SvxCase& c : {SvxCase{evxUsageSceneFile, false}, SvxCase{evxUsageReleaseFile, true}})
    {
        SCOPED_TRACE(c.usage);
        const std::vector<std::string> texts = Texts(Write(*pSource, c.usage));
        auto Has = [&](const std::string& t)
        { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
        EXPECT_TRUE(Has("T1"));
        EXPECT_TRUE(Has("T40")) << "read-only values are stored like any other";
        EXPECT_FALSE(Has("Name")) << "the name is not a stored value";
        EXPECT_FALSE(Has("T38"));
        EXPECT_FALSE(Has("T0")) << "methods have no value";
        EXPECT_EQ(Has("T39"), c.fRelease);
        EXPECT_FALSE(Has("T37")) << "an empty array leaves no trace";
    }
}

// --- what is read ------------------------------------------------------------------------------------------

TEST_F(CvxCodecTest, EveryPropertyTypeReadsBackAsWritten)
{
    CvxEntity* pTarget = new CvxEntity(m_pWorld->pentRoot());
    CvxBagAttribute* pSource = NewBag();
    const int32_t t = pSource->Type();
    CvxBag& b = pSource->m_bag;
    CvxMatrix m;
    // The sixteen elements run from -3 to 4.5 in steps of a half. They all differ, so swapped rows
    // and columns would show, and a float holds each exactly.
    for (int32_t k = 0; k < 16; ++k)
        m.SetElement(k / 4, k % 4, 0.5f * k - 3.0f);
    Put<CvxPropertyValueInt>(pSource, {kInt}, -42);
    Put<CvxPropertyValueFloat>(pSource, {kFloat}, 1.5f);
    Put<CvxPropertyValueDouble>(pSource, {kDouble}, -2.125);
    Put<CvxPropertyValueString>(pSource, {kText}, CvxString("text with \"quotes\""));
    Put<CvxPropertyValueVector3D>(pSource, {kVec3}, CvxVector3D(1, -2, 3.5f));
    Put<CvxPropertyValueVector4D>(pSource, {kVec4}, CvxVector4D(4, 5, 6, 0.5f));
    Put<CvxPropertyValueMatrix>(pSource, {kMatrix}, m);
    Put<CvxPropertyValueColor>(pSource, {kColor}, CvxTransparentColor(0.25f, 0.5f, 0.75f, 0.125f));
    Put<CvxPropertyValueEntityID>(pSource, {kTarget}, pTarget->EntityID());
    Put<CvxPropertyValueAttributeID>(pSource, {kLink}, pSource->AttributeID());
    Put<CvxPropertyValueInt>(pSource, {kGroupInt}, 16);
    Put<CvxPropertyValueVector3D>(pSource, {kGroupWhere}, CvxVector3D(7, 8, 9));
    Put<CvxPropertyValueFloat>(pSource, {kPairX}, -0.5f);
    Put<CvxPropertyValueString>(pSource, {kPairLabel}, CvxString("pair"));
    Put<CvxPropertyValueInt>(pSource, {kFlatInt}, 17);
    Put<CvxPropertyValueFloat>(pSource, {kFlatFloat}, 17.5f);
    Put<CvxPropertyValueDouble>(pSource, {kFlatDouble}, 17.25);
    Put<CvxPropertyValueString>(pSource, {kFlatText}, CvxString("flat"));
    Put<CvxPropertyValueEntityID>(pSource, {kFlatTarget}, pTarget->EntityID());
    Put<CvxPropertyValueInt>(pSource, {kMixedInt}, 18);
    Put<CvxPropertyValueVector3D>(pSource, {kMixedWhere}, CvxVector3D(1, 8, 1));
    b.PutCount({kInts}, 3, t);
    b.PutCount({kFloats}, 2, t);
    b.PutCount({kDoubles}, 2, t);
    b.PutCount({kTexts}, 2, t);
    b.PutCount({kTargets}, 1, t);
    b.PutCount({kLinks}, 1, t);
    for (int32_t i = 0; i < 3; ++i)
        Put<CvxPropertyValueInt>(pSource, {kInts, i}, 100 * i - 1);
    Put<CvxPropertyValueFloat>(pSource, {kFloats, 1}, 2.75f);
    // Far below the smallest float, so the value would come back as 0 if it passed through single
    // precision on the way.
    Put<CvxPropertyValueDouble>(pSource, {kDoubles, 0}, 1e-300);
    // An empty string is an element like any other and must not shift the one after it.
    Put<CvxPropertyValueString>(pSource, {kTexts, 0}, CvxString(""));
    Put<CvxPropertyValueString>(pSource, {kTexts, 1}, CvxString("second"));
    Put<CvxPropertyValueEntityID>(pSource, {kTargets, 0}, pTarget->EntityID());
    Put<CvxPropertyValueAttributeID>(pSource, {kLinks, 0}, pTarget->AttributeID());
    b.PutCount({kFixedInts}, 4, t);
    for (int32_t i = 0; i < 4; ++i)
        Put<CvxPropertyValueInt>(pSource, {kFixedInts, i}, i * i);
    b.PutCount({kVec3s}, 2, t);
    b.PutCount({kVec4s}, 1, t);
    b.PutCount({kColors}, 2, t);
    b.PutCount({kMatrices}, 1, t);
    Put<CvxPropertyValueVector3D>(pSource, {kVec3s, 1}, CvxVector3D(0.5f, 0.25f, 0.125f));
    Put<CvxPropertyValueVector4D>(pSource, {kVec4s, 0}, CvxVector4D(1, 2, 3, 4));
    Put<CvxPropertyValueColor>(pSource, {kColors, 0}, CvxTransparentColor(1, 0, 0, 1));
    Put<CvxPropertyValueColor>(pSource, {kColors, 1}, CvxTransparentColor(0, 1, 0, 0.5f));
    Put<CvxPropertyValueMatrix>(pSource, {kMatrices, 0}, m);
    b.PutCount({kRecords}, 2, t);
    Put<CvxPropertyValueInt>(pSource, {kRecords, 0, kRecordInt}, 340);
    Put<CvxPropertyValueString>(pSource, {kRecords, 1, kRecordText}, CvxString("record"));
    // The inner length can be set only after the outer one, since the path goes through element 1
    // of the records.
    b.PutCount({kRecords, 1, kRecordInts}, 2, t);
    Put<CvxPropertyValueInt>(pSource, {kRecords, 1, kRecordInts, 1}, 343);
    b.PutCount({kPoints}, 2, t);
    Put<CvxPropertyValueFloat>(pSource, {kPoints, 0, kPointX}, 3.5f);
    Put<CvxPropertyValueInt>(pSource, {kPoints, 1, kPointN}, 352);
    // Components inside components, and an array of them inside one.
    CvxLeaf* pOuter = NewLeaf(1, "outer");
    // The leaf's own arrays follow the same rule: length first, then elements. The inner leaf is
    // owned by the outer one, and that by the bag of the source.
    pOuter->m_bag.PutCount({kLeafInts}, 2, pOuter->Type());
    pOuter->m_bag.Put<CvxPropertyValueInt>({kLeafInts, 0}, 10, pOuter->Type());
    pOuter->m_bag.Put<CvxPropertyValueInt>({kLeafInts, 1}, 11, pOuter->Type());
    pOuter->m_bag.PutCount({kLeafParts}, 1, pOuter->Type());
    pOuter->m_bag.Put<CvxPropertyValuePointer>({kLeafParts, 0}, static_cast<void*>(NewLeaf(2, "inner")),
                                               pOuter->Type());
    b.PutCount({kParts}, 2, t);
    Put<CvxPropertyValuePointer>(pSource, {kParts, 0}, static_cast<void*>(pOuter));
    Put<CvxPropertyValuePointer>(pSource, {kParts, 1}, static_cast<void*>(NewLeaf(3, "third")));
    Put<CvxPropertyValueInt>(pSource, {kReadOnly}, 40);

    const CvxArcEvents events = Write(*pSource);
    CvxBagAttribute* pRead = NewBag();
    // The target starts empty, so whatever it holds afterwards came from the stream.
    Read(*pRead, events);
    // Every value that was set is back (values left at their defaults were written and read as defaults)...
    ExpectHolds(pRead->m_bag.Dump(), pSource->m_bag.Dump());
    // ... and what was read writes the very same stream again.
    EXPECT_EQ(Texts(Write(*pRead)), Texts(events));
    // Matrices read back are general, whatever the written ones were known to be.
    ASSERT_NE(pRead->m_bag.pValue({kMatrix}), nullptr);
    EXPECT_EQ(pRead->m_bag.pValue({kMatrix})->m.Type(), evxMatrixGeneral);
}

TEST_F(CvxCodecTest, ValuesNotUsedForTheReaderArePassedOverAndNotSet)
{
    CvxBagAttribute* pTarget = NewBag();
    // Property 38 is known but not used in files, so its value has to be skipped as a whole for
    // the reader to find the next token. The closing brace is in the list because the fixture's
    // Read is not used here.
    CvxReplayInput in(*s_pTokens, MakeEvents(*s_pTokens, {s_pBag}, {"T38", "I5", "T1", "I2", "}"}),
                      m_pWorld->ID());
    CvxComponentCodec::Read(*pTarget, in);
    EXPECT_EQ(pTarget->m_bag.Dump(), "1=2; ");
    // One skip for one unused property. The integer of property 1 was read in the normal way.
    EXPECT_EQ(in.m_cSkips, 1);
}

TEST_F(CvxCodecTest, AbsentArraysKeepWhatTheComponentHadAndEmptyArraysLeaveNoTrace)
{
    CvxBagAttribute* pTarget = NewBag();
    // The target already has two elements, and the stream names property 1 alone. The array must
    // keep both its length and its second element.
    pTarget->m_bag.PutCount({kInts}, 2, pTarget->Type());
    Put<CvxPropertyValueInt>(pTarget, {kInts, 1}, 5);
    Read(*pTarget, MakeEvents(*s_pTokens, {s_pBag}, {"T1", "I3"}));
    EXPECT_EQ(pTarget->m_bag.Dump(), "20#2; 1=3; 20.1=5; ");

    CvxBagAttribute* pEmpty = NewBag();
    // Sets a length of 0 outright, where the test of usage codes leaves the length unset.
    pEmpty->m_bag.PutCount({kEmpty}, 0, pEmpty->Type());
    const std::vector<std::string> texts = Texts(Write(*pEmpty));
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "T37"), texts.end());
}

TEST_F(CvxCodecTest, NullEmbeddedComponentStandsAsAnEmptyInstanceAndReadsBackAsNull)
{
    CvxBagAttribute* pSource = NewBag();
    // Element 0 is never set, so the writer gets a null pointer for it. Its instance must still be
    // written, or the leaf would move from index 1 to index 0.
    pSource->m_bag.PutCount({kParts}, 2, pSource->Type());
    Put<CvxPropertyValuePointer>(pSource, {kParts, 1}, static_cast<void*>(NewLeaf(4, "four")));
    const CvxArcEvents events = Write(*pSource);
    CvxBagAttribute* pRead = NewBag();
    Read(*pRead, events);
    // The reader sets nothing for the empty instance, so the bag has no entry there at all.
    EXPECT_EQ(pRead->m_bag.pValue({kParts, 0}), nullptr);
    ExpectHolds(pRead->m_bag.Dump(), pSource->m_bag.Dump());
}

TEST_F(CvxCodecTest, MalformedStreamsThrowTheirCodes)
{
    const std::string leafType = "I" + std::to_string(s_pLeaf->ID());
    struct SvxCase
    {
        const char* pszWhat;
        std::vector<std::string> items;
        int32_t iCode;
        const char* pszText;
    };
    // Each list stops at the item that is wrong. T161 is a real property but belongs inside group
    // 16, so at the top it is refused. The count 5 fails because FixedInts has four elements, and
    // a negative count fails whether it is bare or stands behind Count.
    const SvxCase cases[] = {
        {"vector without its list", {"T7", "Name"}, 8, "Expecting '{'."},
        {"colour closed early", {"T12", "{", "F1", "F2", "F3", "F4", "{"}, 9, "Expecting '}'."},
        {"structured array without Count", {"T30", "{", "Instance"}, 10, "Expecting count for array."},
        {"element without Instance",
         {"T30", "{", "Count", "I1", "{"},
         11,
         "Expecting instance of array element."},
        {"component without Type",
         {"T36", "{", "Count", "I1", "Instance", "{", "Name"},
         12,
         "Expecting component type."},
        {"unknown component type",
         {"T36", "{", "Count", "I1", "Instance", "{", "Type", "I99999"},
         1,
         "Unknown attribute component type99999."},
        {"component ends on another token",
         {"T36", "{", "Count", "I1", "Instance", "{", "Type", leafType, "T1", "I1", "Name"},
         9,
         "Expecting '}'."},
        {"negative count", {"T20", "{", "I-1"}, 13, "Invalid count -1 for array."},
        {"count above a fixed length", {"T27", "{", "I5"}, 13, "Invalid count 5 for array."},
        {"negative structured count", {"T31", "{", "Count", "I-7"}, 13, "Invalid count -7 for array."},
        {"a group member at the top", {"T161", "I1"}, 14, nullptr},
        {"structural token inside a group", {"T16", "{", "Name"}, 9, "Expecting '}'."},
        {"a stream that ends", {"T1"}, 7, "Unexpected end of file found"},
    };
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        // Reading may have set some values before it fails, so each case starts with a new
        // attribute.
        CvxBagAttribute* pTarget = NewBag();
        std::string text;
        EXPECT_EQ(ReadFailure(*pTarget, c.items, &text), c.iCode);
        // A null text means that just the code is checked.
        if (c.pszText != nullptr)
        {
            EXPECT_EQ(text, c.pszText);
        }
    }
}

TEST_F(CvxCodecTest, CountsFromAStreamGrowArraysOnlyAsElementsArrive)
{
    struct SvxCase
    {
        const char* pszWhat;
        std::vector<std::string> items;
        int32_t idArray;
    };
    // Each stream claims two thousand million elements and ends after a few at most, once for each
    // way an array is read.
    const SvxCase cases[] = {
        {"simple", {"T20", "{", "I2000000000", "I1", "I2", "I3"}, kInts},
        {"structured", {"T30", "{", "Count", "I2000000000", "Instance", "{", "F1", "F2", "F3", "}"}, kVec3s},
        {"components", {"T36", "{", "Count", "I2000000000", "Instance", "{", "}"}, kParts},
    };
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CvxBagAttribute* pTarget = NewBag();
        EXPECT_EQ(ReadFailure(*pTarget, c.items), evxArcEndOfFile);
        // No more than one growth step may have been set when the stream ran out. At least 1 shows
        // that the array was in fact being filled and not refused because of its count.
        EXPECT_LE(pTarget->m_bag.MaxCount({c.idArray}), CvxComponentCodec::kGrowthStep);
        EXPECT_GE(pTarget->m_bag.MaxCount({c.idArray}), 1);
    }

    // Past the first step the length doubles, and it ends exactly at the count.
    CvxBagAttribute* pSource = NewBag();
    // Doubling gives one step, two steps and then four, which is more than needed. The last growth
    // must therefore be cut to three steps and 5.
    const int32_t cElements = 3 * CvxComponentCodec::kGrowthStep + 5;
    pSource->m_bag.PutCount({kInts}, cElements, pSource->Type());
    for (int32_t i = 0; i < cElements; ++i)
        Put<CvxPropertyValueInt>(pSource, {kInts, i}, i);
    CvxBagAttribute* pRead = NewBag();
    Read(*pRead, Write(*pSource));
    ExpectHolds(pRead->m_bag.Dump(), pSource->m_bag.Dump());
    // The highest length ever set equals the count, so the array was never longer than that, not
    // even for a moment.
    EXPECT_EQ(pRead->m_bag.MaxCount({kInts}), cElements);
}

TEST_F(CvxCodecTest, ArraysWithoutAFileFormTakeNoLengthFromAStream)
{
    CvxBagAttribute* pTarget = NewBag();
    // Pointers have no form in a file, so the list is passed over with its count. Setting that
    // length would let the stream size an array that gets no elements.
    Read(*pTarget, MakeEvents(*s_pTokens, {s_pBag}, {"T26", "{", "I2000000000", "}"}));
    // The result is -1 and not 0: no length was set at all.
    EXPECT_EQ(pTarget->m_bag.MaxCount({kPointers}), -1);
}

TEST_F(CvxCodecTest, ComponentsNestedBeyondTheLimitThrowBothWays)
{
    // Reading: each element opens a component whose array holds the next one.
    const std::string leafType = "I" + std::to_string(s_pLeaf->ID());
    std::vector<std::string> items;
    // The outermost array is property 36 of the bag, the others property 4 of a leaf. Five levels
    // more than allowed make sure that the limit is hit before the stream ends.
    for (int32_t i = 0; i < CvxComponentCodec::kMaxComponentDepth + 5; ++i)
        items.insert(items.end(),
                     {i == 0 ? "T36" : "T4", "{", "Count", "I1", "Instance", "{", "Type", leafType});
    CvxBagAttribute* pTarget = NewBag();
    std::string text;
    EXPECT_EQ(ReadFailure(*pTarget, items, &text), evxArcTooDeep);
    EXPECT_EQ(text, "Values nested too deeply.");

    // Writing: a chain of components just as deep.
    CvxBagAttribute* pSource = NewBag();
    CvxLeaf* pLeaf = NewLeaf(0, "top");
    pSource->m_bag.PutCount({kParts}, 1, pSource->Type());
    Put<CvxPropertyValuePointer>(pSource, {kParts, 0}, static_cast<void*>(pLeaf));
    for (int32_t i = 0; i < CvxComponentCodec::kMaxComponentDepth + 5; ++i)
    {
        // Each new leaf goes into the bag of the one before, so the whole chain is owned from the
        // top and pLeaf just marks its end.
        CvxLeaf* pNext = NewLeaf(i, "next");
        pLeaf->m_bag.PutCount({kLeafParts}, 1, pLeaf->Type());
        pLeaf->m_bag.Put<CvxPropertyValuePointer>({kLeafParts, 0}, static_cast<void*>(pNext), pLeaf->Type());
        pLeaf = pNext;
    }
    // The archive is declared outside the try block because it is used again after the failure.
    CvxRecordingOutput out(*s_pTokens, evxUsageSceneFile, m_pWorld->ID());
    try
    {
        CvxComponentCodec::Write(*pSource, out);
        ADD_FAILURE() << "no exception";
    }
    catch (const XvxArchive& x)
    {
        EXPECT_EQ(x.Error(), evxArcTooDeep);
    }
    // Nothing of the failed writes stays counted: the same archive writes a shallow component afterwards.
    CvxBagAttribute* pShallow = NewBag();
    // The depth must be taken back while the exception leaves the nested calls. If a level stayed
    // counted, this write would start near the limit and throw too.
    EXPECT_NO_THROW(CvxComponentCodec::Write(*pShallow, out));
}

TEST_F(CvxCodecTest, ArraysNestedBeyondThePathLimitThrow)
{
    // Arrays of groups, each group holding the next array: every level takes two IDs of the path.
    CvxAttributeDescription* d = NewDescription();
    CvxAttributeProperty* pLevel = nullptr;
    // Half the limit in levels, at two IDs each, just fills the path. One level more goes over it:
    // with a limit of 64 that would be 33 levels and 66 IDs.
    const int32_t cLevels = CvxComponentCodec::kMaxPathLength / 2 + 1;
    // The first level belongs to the description, each further one to the level before. All have a
    // fixed length of 1, so the writer goes down without any length being set.
    for (int32_t i = 0; i < cLevels; ++i)
        pLevel = i == 0 ? new CvxAttributeProperty(d, u"L", evxPropGroup | evxPropArray, evxUsageAll, 1, 1)
                        : new CvxAttributeProperty(pLevel, u"L", evxPropGroup | evxPropArray, evxUsageAll,
                                                   1 + i, 1);
    // A value at the bottom gives the innermost group a member to write.
    new CvxAttributeProperty(pLevel, u"N", evxPropInt, evxUsageAll, 1000);
    CvxBagAttribute* pSource = NewBag(d);
    CvxRecordingOutput out(*s_pTokens, evxUsageSceneFile, m_pWorld->ID());
    try
    {
        CvxComponentCodec::Write(*pSource, out);
        ADD_FAILURE() << "no exception";
    }
    catch (const XvxArchive& x)
    {
        EXPECT_EQ(x.Error(), evxArcTooDeep);
    }
}

TEST_F(CvxCodecTest, ArchivesThatAreNoTokenStreamsAreRefused)
{
    // An archive that derives from the general output class alone and offers no token stream.
    class CvxPlainOutput : public CvxArchiveOutput
    {
    public:
        void Save(CvxWorld&) override {}
    } plain;
    CvxBagAttribute* pSource = NewBag();
    try
    {
        // Passed as the general type, so that the refusal has to come at run time.
        CvxComponentCodec::Write(*pSource, static_cast<CvxArchiveOutput&>(plain));
        ADD_FAILURE() << "no exception";
    }
    catch (const XvxArchive& x)
    {
        EXPECT_EQ(x.Error(), evxArcBadFormat);
    }
}

TEST_F(CvxCodecTest, TwoThreadsSerialiseAtTheSameTime)
{
    // Each call has its own paths, so writers on two threads do not mix their values.
    CvxBagAttribute* apSources[2] = {NewBag(), NewBag()};
    CvxArcEvents aExpected[2];
    for (int32_t k = 0; k < 2; ++k)
    {
        CvxBag& b = apSources[k]->m_bag;
        b.PutCount({kRecords}, 8, apSources[k]->Type());
        for (int32_t i = 0; i < 8; ++i)
        {
            b.PutCount({kRecords, i, kRecordInts}, 4, apSources[k]->Type());
            for (int32_t j = 0; j < 4; ++j)
                Put<CvxPropertyValueInt>(apSources[k], {kRecords, i, kRecordInts, j}, 1000 * k + 10 * i + j);
        }
        // The expected streams are made before the second thread starts, so they come from
        // undisturbed calls.
        aExpected[k] = Write(*apSources[k]);
    }
    bool afSame[2] = {true, true};
    auto Run = [&](int32_t k)
    {
        for (int32_t n = 0; n < 50; ++n)
        {
            // The archive is new in each round, so what could be shared by mistake is state inside
            // the codec.
            CvxRecordingOutput out(*s_pTokens, evxUsageSceneFile, m_pWorld->ID());
            CvxComponentCodec::Write(*apSources[k], out);
            // Each thread writes to its own element of afSame, and the test's checks wait until
            // both are done.
            if (Texts(out.m_events) != Texts(aExpected[k]))
                afSame[k] = false;
        }
    };
    std::thread other(Run, 1);
    // The second stream is handled here while the other thread runs, so the calls can overlap.
    Run(0);
    // The join has to come before afSame is read, since it makes the other thread's result visible
    // here.
    other.join();
    EXPECT_TRUE(afSame[0]);
    EXPECT_TRUE(afSame[1]);
}

} // namespace
} // namespace Quillomere::Test
