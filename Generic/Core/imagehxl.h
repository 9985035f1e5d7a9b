// The script functions of the image and sound data interfaces: the tables of their names, signatures and
// native bodies, in publishing order.
#pragma once

#include "Core/executor.h"
#include "Core/hxlfunction.h"

#include <span>

namespace Quillomere
{

std::span<const SvxHxlFunction> ImageDataInterfaceHxlFunctions();
std::span<const SvxHxlFunction> WriteImageDataInterfaceHxlFunctions();
std::span<const SvxHxlFunction> SoundDataInterfaceHxlFunctions();

} // namespace Quillomere
