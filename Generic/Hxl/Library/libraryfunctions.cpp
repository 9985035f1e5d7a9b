// The registration table, built from its data file.
#include "Library/libraryfunctions.h"

#include "Library/execfunc.h"
#include "Library/execlist.h"
#include "Library/execmath.h"
#include "Library/execobject.h"
#include "Library/execstring.h"
#include "Library/execvalue.h"
#include "Library/execwrld.h"

namespace Quillomere
{

namespace
{

using namespace HxlLibrary;

#define VX_LIBRARY_FUNCTION(name, signature, handler) {name, signature, handler},
constexpr SvxLibraryFunction kFunctions[] = {
#include "Library/libraryfunctions.def"
};
#undef VX_LIBRARY_FUNCTION

static_assert(std::size(kFunctions) == 549, "the library registers 549 functions");

} // namespace

std::span<const SvxLibraryFunction> LibraryFunctions()
{
    return kFunctions;
}

} // namespace Quillomere
