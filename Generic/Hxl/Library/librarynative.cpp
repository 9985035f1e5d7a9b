// The property operands of the library's handlers.
#include "Hxl/Library/librarynative.h"

namespace Quillomere
{

namespace HxlLibrary
{

CvxPropertyOperand::CvxPropertyOperand(CvxLibraryArguments& args, EvxPlace ePlace) : m_pState(args.pState())
{
    if (ePlace == evxPlaceAttribute)
    {
        const CvxAttributeID id = args.AttributeID();
        m_uPath = args.Reference();
        m_pComponent = id.pAttribute();
        return;
    }
    const CvxObjectHandleBase hComponent = args.Handle();
    m_uPath = args.Reference();
    // The component value stays alive through the stack's copy of its handle only while the call runs, so the
    // handle taken over here keeps it for the handler's life; a null or dead handle is a missing owner.
    m_hComponent = hComponent;
    if (CvxExecutorState::HandleObject(m_hComponent.Get()) != nullptr)
        m_pComponent = m_pState->ResolveComponent(m_hComponent.Get());
}

void CvxPropertyOperand::LoadPath()
{
    if (m_fPathRead)
        return;
    m_pState->ReadIDPath(m_uPath, m_aPath);
    m_fPathRead = true;
}

void CvxPropertyOperand::Read(CvxPropertyValue& value)
{
    if (m_pComponent == nullptr)
        return;
    LoadPath();
    m_pComponent->GetPropertyValue(m_aPath.Data(), &value);
}

void CvxPropertyOperand::Write(const CvxPropertyValue& value)
{
    if (m_pComponent == nullptr)
        return;
    LoadPath();
    m_pComponent->SetPropertyValue(m_aPath.Data(), value);
}

} // namespace HxlLibrary

} // namespace Quillomere
