// nivrel convert: read a scene file into a new world and write it in the form its output name asks for.
#pragma once

#include "hostoptions.h"

#include "Core/io/url.h"

#include <string>
#include <vector>

namespace Quillomere
{

// "nivrel convert IN OUT": the reader and the writer are chosen by the names' endings; OUT "-" writes the
// text form to standard output. The error list's messages go to standard error. The exit status is 0; 1 when
// anything at error level was reported (a damaged IN, a failed write); 2 when IN could not be read at all
// or the command line is wrong.
int RunConvert(const SvxHostOptions& options);

class CvxArchiveDescriptionInput;
class CvxBootstrapHost;
class CvxWorld;

// IN with the reader its name chooses, found and checked but not yet read.
struct SvxInput
{
    const CvxArchiveDescriptionInput* pDescription = nullptr;
    CvxURL url;
};

// Finds the reader of IN, loading the reader modules it needs (their names added to astrModules), and checks
// that a local IN can be read; false, with the reason on standard error or in the error list, when not.
bool FindInput(CvxBootstrapHost& host, const std::string& strIn, std::vector<std::string>& astrModules,
               SvxInput& input);
// A new world read from the input, with its loads ended and the modules given; null, with the reason in the
// error list, when reading failed.
CvxWorld* LoadWorld(SvxInput& input, const std::string& strIn, const std::vector<std::string>& astrModules);
// Deletes a world read from IN; a failure is reported for IN.
void DeleteWorld(CvxWorld* pWorld, const std::string& strIn);
// The error list's entries, in its own print form, when there are any, on standard error.
void PrintErrors();

// The command's help text.
extern const char* const kConvertHelp;

} // namespace Quillomere
