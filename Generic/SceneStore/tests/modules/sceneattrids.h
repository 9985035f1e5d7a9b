// The property IDs and registry paths of the scene store's test types (see sceneattrs.h), for the tests that
// reach those types through the registry and ID paths only.
#pragma once

#include <cstdint>

namespace Quillomere::SceneTest
{

inline constexpr const char16_t* kAllTypesPath = u"Attributes/SceneTest/AllTypes";
inline constexpr const char16_t* kNotePath = u"Attributes/SceneTest/Note";
inline constexpr const char16_t* kPartPath = u"AttributeComponents/SceneTest/Part";

// Property IDs of the AllTypes attribute.
enum EvxAllTypesProperty : int32_t
{
    evxInt = 1,
    evxFloat = 2,
    evxDouble = 3,
    evxText = 4,
    evxPosition = 5,  // 3D vector
    evxPlane = 6,     // 4D vector
    evxTransform = 7, // matrix
    evxTint = 8,      // colour
    evxTarget = 9,    // entity reference
    evxLink = 10,     // attribute reference
    evxGroup = 11,    // group of GroupInt and GroupText
    evxGroupInt = 12,
    evxGroupText = 13,
    evxPacked = 14, // compact group of the four below
    evxPackedInt = 15,
    evxPackedFloat = 16,
    evxPackedDouble = 17,
    evxPackedText = 18,
    evxInts = 19,       // variable int array
    evxTriple = 20,     // float array of fixed length 3
    evxTexts = 21,      // string array
    evxPoints = 22,     // array of 3D vectors
    evxParts = 23,      // array of embedded components
    evxScratch = 24,    // never stored (usage 1)
    evxEditorNote = 25, // standard files only (usage 2)
    evxDoubles = 26,    // double array
    evxPairs = 27,      // array of groups of PairInt and PairFloat
    evxPairInt = 28,
    evxPairFloat = 29,
    evxHandle = 30,   // pointer: no file form
    evxFlat = 31,     // 2D vector: no file form
    evxHome = 32,     // world ID: no file form
    evxColors = 33,   // array of colours
    evxMatrices = 34, // array of matrices
};

// Property IDs of the embedded component and of the Note attribute.
enum EvxPartProperty : int32_t
{
    evxPartCount = 1,
    evxPartLabel = 2,
};
enum EvxNoteProperty : int32_t
{
    evxRemark = 1,
};

} // namespace Quillomere::SceneTest
