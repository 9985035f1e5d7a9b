// The Browser object's members and their argument conversions.
#include "JsEngine/browserobject.h"

#include "JsEngine/mfobjects.h"
#include "JsEngine/sfobjects.h"
#include "JsEngine/sftypes.h"

#include "VRMLNodes/browser.h"

#include <memory>

namespace Quillomere
{

namespace
{

// Serves the script's calls on the Browser object through one static table: the dispatch base
// class gets kBrowserInterface, and OnMember receives the chosen row and picks the browser call by
// its ID. The Arg helpers first turn script objects into node ids, strings and arrays, and results
// go back as variants. The object keeps no browser pointer of its own, so each call looks the
// browser up afresh.
constexpr SvxDispParam kNodesParam[] = {{u"nodes", evxVtDispatch}};
constexpr SvxDispParam kTextParam[] = {{u"vrmlSyntax", evxVtBstr}};
constexpr SvxDispParam kFromURLParams[] = {
    {u"url", evxVtDispatch}, {u"node", evxVtDispatch}, {u"event", evxVtBstr}};
// Shared by addRoute and deleteRoute; the order fixes the indices OnMember reads, nodes at 0 and 2
// and event names at 1 and 3.
constexpr SvxDispParam kRouteParams[] = {{u"fromNode", evxVtDispatch},
                                         {u"fromEventOut", evxVtBstr},
                                         {u"toNode", evxVtDispatch},
                                         {u"toEventIn", evxVtBstr}};
constexpr SvxDispParam kLoadParams[] = {{u"url", evxVtDispatch}, {u"parameter", evxVtDispatch}};
constexpr SvxDispParam kDescriptionParam[] = {{u"description", evxVtBstr}};

constexpr auto kMethod = EvxDispMemberKind::Method;

// The first column ties a row to its case in OnMember, so the two must change together. A row's
// parameter list also sets the meaning of aArgs: for loadURL, aArgs[0] is url and aArgs[1] is
// parameter.
constexpr SvxDispMember kBrowserMembers[] = {
    {1, u"getName", kMethod, evxVtBstr, {}},
    {2, u"getVersion", kMethod, evxVtBstr, {}},
    {3, u"getCurrentSpeed", kMethod, evxVtR8, {}},
    {4, u"getCurrentFrameRate", kMethod, evxVtR8, {}},
    {5, u"getWorldURL", kMethod, evxVtBstr, {}},
    {6, u"replaceWorld", kMethod, evxVtEmpty, kNodesParam},
    {7, u"createVrmlFromString", kMethod, evxVtDispatch, kTextParam},
    {8, u"createVrmlFromURL", kMethod, evxVtEmpty, kFromURLParams},
    {9, u"addRoute", kMethod, evxVtEmpty, kRouteParams},
    {10, u"deleteRoute", kMethod, evxVtEmpty, kRouteParams},
    {11, u"loadURL", kMethod, evxVtEmpty, kLoadParams},
    {12, u"setDescription", kMethod, evxVtEmpty, kDescriptionParam},
};
constexpr SvxClassId kIidBrowser{
    {0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x02, 0x00, 0x00, 0x00, 0x00, 0x05, 0x01}};
constexpr SvxDispInterface kBrowserInterface{kIidBrowser, u"IBrowser", u"", false, kBrowserMembers};

// Throws instead of returning null, so callers can use the result unchecked.
CvxVRMLBrowser& TheBrowser()
{
    CvxVRMLBrowser* p = CvxVRMLBrowser::pTheBrowser();
    if (p == nullptr)
        throw XvxBrowser(CvxString(u"Browser: there is no browser."), __LINE__, __FILE__);
    return *p;
}

// Passes the length along, so the text does not depend on a terminating NUL.
CvxVariant Text(const CvxConstantString& str)
{
    return CvxVariant::String(std::u16string_view(str.String(), size_t(str.Length())));
}

// A null string from the script is the empty one.
CvxString StringArg(const CvxVariant& value)
{
    // The std::u16string supplies the terminated buffer that this constructor reads, since it is
    // given no length.
    return CvxString(std::u16string(value.AsString()).c_str());
}

SvxVRMLSFNode NodeArg(const CvxVariant& value)
{
    return ObjectFromVariant<CvxSFNode>(value)->Read();
}

// Sizes the array before filling it by index, as Data() is written directly. The ids are a
// snapshot: an empty list gives an empty array, and later changes to the script's list do not
// reach it.
CvxContiguousArray<CvxEntityID> NodeListArg(const CvxVariant& value)
{
    auto* pList = ObjectFromVariant<CvxMFTypeBase<SvxVRMLSFNode>>(value);
    CvxContiguousArray<CvxEntityID> aNodes;
    aNodes.SetCount(pList->Length());
    for (int32_t i = 0; i < pList->Length(); ++i)
        aNodes.Data()[i] = pList->Element(i)->Holder().Get();
    return aNodes;
}

CvxContiguousArray<CvxString> URLListArg(const CvxVariant& value)
{
    auto* pList = ObjectFromVariant<CvxMFTypeBase<SvxVRMLSFString>>(value);
    CvxContiguousArray<CvxString> aURLs;
    aURLs.SetCount(pList->Length());
    for (int32_t i = 0; i < pList->Length(); ++i)
        aURLs.Data()[i] = TvxSimpleSF<SvxVRMLSFString>::Text(pList->Element(i)->Holder().Get());
    return aURLs;
}

// The members catch nothing: a browser's failure reaches the script as a run-time error with its message.
class CvxBrowser final : public CvxExceptionSafeDispatch<IvxDispatch>
{
public:
    CvxBrowser() noexcept : CvxExceptionSafeDispatch(&kBrowserInterface) {}

protected:
    // Reads aArgs by position without checking its length, so the caller must pass as many
    // arguments as the row declares, four for addRoute. Members declared evxVtEmpty return an
    // empty variant.
    CvxVariant OnMember(const SvxDispMember& member, uint16_t, std::span<const CvxVariant> aArgs) override
    {
        switch (member.iDispId)
        {
        case 1:
            return Text(TheBrowser().getName());
        case 2:
            return Text(TheBrowser().getVersion());
        case 3:
            return CvxVariant::Double(TheBrowser().getCurrentSpeed());
        case 4:
            return CvxVariant::Double(TheBrowser().getCurrentFrameRate());
        case 5:
        {
            // Asks for the browser directly because this member answers a null string when there
            // is none, where the others throw.
            const CvxVRMLBrowser* p = CvxVRMLBrowser::pTheBrowser();
            return p != nullptr ? Text(p->getWorldURL()) : CvxVariant::NullString();
        }
        case 6:
            TheBrowser().replaceWorld(NodeListArg(aArgs[0]));
            return CvxVariant();
        case 7:
        {
            CvxVRMLBrowser& browser = TheBrowser();
            // Takes ownership of the returned array, so it is freed even if building the list
            // throws. A null result counts as zero nodes and the script gets an empty list.
            const std::unique_ptr<CvxObjectDynArray<CvxEntityID>> pNodes(
                browser.createVRMLFromString(StringArg(aArgs[0])));
            CvxComPtr<CvxConcreteMFType<SvxVRMLSFNode>> pList(CvxConcreteMFType<SvxVRMLSFNode>::Create());
            // Gives back the reference from Create; the one held by pList keeps the list alive and
            // frees it if an append throws.
            pList->Release();
            const int32_t cNodes = pNodes != nullptr ? pNodes->Count() : 0;
            for (int32_t i = 0; i < cNodes; ++i)
                pList->AppendElement(CvxSFNode::CreateFree(pNodes->Data()[i]));
            return CvxVariant::Dispatch(static_cast<IvxDispatch*>(pList.Get()));
        }
        case 8:
        {
            // The list and the node are converted before the browser is looked up, so an argument
            // that fails there leaves the browser untouched.
            const CvxContiguousArray<CvxString> aURLs = URLListArg(aArgs[0]);
            const SvxVRMLSFNode idNode = NodeArg(aArgs[1]);
            TheBrowser().createVRMLFromURL(aURLs, idNode, StringArg(aArgs[2]));
            return CvxVariant();
        }
        case 9:
        case 10:
        {
            // Both route members unpack alike and differ only in the final call: for (a, "out", b,
            // "go"), idFrom comes from a and idTo from b.
            const SvxVRMLSFNode idFrom = NodeArg(aArgs[0]);
            const SvxVRMLSFNode idTo = NodeArg(aArgs[2]);
            if (member.iDispId == 9)
                TheBrowser().addRoute(idFrom, StringArg(aArgs[1]), idTo, StringArg(aArgs[3]));
            else
                TheBrowser().deleteRoute(idFrom, StringArg(aArgs[1]), idTo, StringArg(aArgs[3]));
            return CvxVariant();
        }
        case 11:
        {
            const CvxContiguousArray<CvxString> aURLs = URLListArg(aArgs[0]);
            TheBrowser().loadURL(aURLs, URLListArg(aArgs[1]));
            return CvxVariant();
        }
        case 12:
            TheBrowser().setDescription(StringArg(aArgs[0]));
            return CvxVariant();
        default:
            // Reached by a table row whose ID has no case above.
            throw XvxMemberNotFound();
        }
    }
};

} // namespace

IvxDispatch* CreateBrowserObject()
{
    return new CvxBrowser();
}

} // namespace Quillomere
