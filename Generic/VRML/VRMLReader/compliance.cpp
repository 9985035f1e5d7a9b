// The VRML97 compliance message table and the writing of its entries.
#include "VRMLReader/compliance.h"

#include "Core/model/errorlist.h"

#include <array>

namespace Quillomere
{

namespace
{

// The texts in entry order; 14, 15 and 16 share one text, and 138 and 139 follow a file's URL.
constexpr const char16_t* kTexts[] = {
    /*   0 */ u"Unknown Compliance Error",
    /*   1 */
    u"CylinderSensor maxAngle field is must be between -2*PI & 2*PI [section 6.15]. Common cause: "
    u"Representing 2*PI by 6.2832 (actually 6.283185+).",
    /*   2 */
    u"CylinderSensor minAngle field is must be between -2*PI & 2*PI [section 6.15]. Common cause: "
    u"Representing 2*PI by 6.2832 (actually 6.283185+).",
    /*   3 */ u"ProximitySensor must have positive size in the X axis [section 6.38].",
    /*   4 */ u"ProximitySensor must have positive size in the Y axis [section 6.38].",
    /*   5 */ u"ProximitySensor must have positive size in the Z axis [section 6.38].",
    /*   6 */ u"VisibilitySensor must have positive size in the X axis [section 6.54].",
    /*   7 */ u"VisibilitySensor must have positive size in the Y axis [section 6.54].",
    /*   8 */ u"VisibilitySensor must have positive size in the Z axis [section 6.54].",
    /*   9 */ u"TimeSensor cycleInterval field must be greater than 0 [section 6.50].",
    /*  10 */ u"ColorInterpolator must have the same number of keys and keyValues [sections 6.10, 4.6.8].",
    /*  11 */ u"ColorInterpolator must not have consecutive complementary keyValues [sections 6.10, 4.6.8].",
    /*  12 */
    u"CoordinateInterpolator: The number of keyValues should be a multiple of the number of keys "
    u"[sections 6.13, 4.3.8].",
    /*  13 */
    u"NormalInterpolator: The number of keyValues should be a multiple of the number of keys "
    u"[sections 6.31, 4.6.8].",
    /*  14 */ u"NormalInterpolator keyValues must have unit value [section 6.31].",
    /*  15 */ u"NormalInterpolator keyValues must have unit value [section 6.31].",
    /*  16 */ u"NormalInterpolator keyValues must have unit value [section 6.31].",
    /*  17 */
    u"OrientationInterpolator must have the same number of keys and keyValues [sections 6.32, "
    u"4.6.8].",
    /*  18 */ u"PositionInterpolator must have the same number of keys and keyValues [sections 6.37, 4.6.8].",
    /*  19 */ u"ScalarInterpolator must have the same number of keys and keyValues [sections 6.39, 4.6.8].",
    /*  20 */ u"LOD must have one more level value than range values [section 6.26].",
    /*  21 */ u"LOD level field values must be children nodes [sections 6.26, 4.6.5].",
    /*  22 */ u"LOD range field values must sucessively increase [section 6.26].",
    /*  23 */ u"Switch choice field values must be children nodes [sections 6.46, 4.6.5].",
    /*  24 */ u"Switch whichChoice field must be greater than or equal to -1.0 [section 6.46].",
    /*  25 */
    u"Viewpoint FieldOfView field must be between 0.0 & PI [section 6.53]. Common cause: "
    u"Representing PI by 3.1416 (actually 3.14159265+).",
    /*  26 */
    u"Background must have one more groundColor value than there are groundAngle values. "
    u"Therefore there must be at least one groundColor value [section 6.5].",
    /*  27 */ u"Background must have one more groundColor value than groundAngle values [section 6.5].",
    /*  28 */
    u"Background must have one more skyColor value than there are skyAngle values. Therefore "
    u"there must be at least one skyColor value [section 6.5].",
    /*  29 */ u"Background must have one more skyColor value than skyAngle values [section 6.5].",
    /*  30 */
    u"Background groundAngle field values must be between 0 and PI/2 [section 6.5]. Common cause: "
    u"Representing PI/2 by 1.5708 (actually 1.570796+).",
    /*  31 */ u"Background: Successive groundAngle field values must not decrease [section 6.5].",
    /*  32 */
    u"Background skyAngle field values must be between 0 and PI [section 6.5]. Common cause: "
    u"Representing PI by 3.1416 (actually 3.14159265+).",
    /*  33 */ u"Background: Successive skyAngle field values must not decrease [section 6.5].",
    /*  34 */ u"Fog fogType field must be 'EXPONENTIAL' or 'LINEAR' [section 6.19].",
    /*  35 */ u"Fog visibilityRange field must be greater than 0 [section 6.19].",
    /*  36 */ u"NavigationInfo node must not have non-uniform scale [section 6.29].",
    /*  37 */ u"NavigationInfo avatarSize field must hold three values [section 6.29].",
    /*  38 */ u"NavigationInfo avatarSize field values must be positive [section 6.29].",
    /*  39 */ u"NavigationInfo speed field must be positive [section 6.29].",
    /*  40 */ u"NavigationInfo visibilityLimit field must be positive [section 6.29].",
    /*  41 */ u"DirectionalLight ambientIntensity field must be between 0 and 1 [section 6.16].",
    /*  42 */ u"DirectionalLight intensity field must be between 0 and 1 [section 6.16].",
    /*  43 */ u"PointLight ambientIntensity field must be between 0 and 1 [section 6.35].",
    /*  44 */ u"PointLight attenuation field X must be greater than or equal to 0 [section 6.35].",
    /*  45 */ u"PointLight attenuation field Y must be greater than or equal to 0 [section 6.35].",
    /*  46 */ u"PointLight attenuation field Z must be greater than or equal to 0 [section 6.35].",
    /*  47 */ u"PointLight intensity field must be between 0.0 and 1.0 [section 6.35].",
    /*  48 */ u"PointLight radius field must be greater than 0 [section 6.35].",
    /*  49 */ u"SpotLight ambientIntensity field must be between 0.0 and 1.0 [section 6.45].",
    /*  50 */ u"SpotLight attenuation field X must be greater than or equal to 0 [section 6.45].",
    /*  51 */ u"SpotLight attenuation field Y must be greater than or equal to 0 [section 6.45].",
    /*  52 */ u"SpotLight attenuation field Z must be greater than or equal to 0 [section 6.45].",
    /*  53 */
    u"SpotLight beamWidth field must be between 0 and PI/2 [section 6.45]. Common cause: "
    u"Representing PI/2 by 1.5708 (actually 1.570796+).",
    /*  54 */
    u"SpotLight cutOffAngle field must be between 0 and PI/2 [section 6.45]. Common cause: "
    u"Representing PI/2 by 1.5708 (actually 1.570796+).",
    /*  55 */ u"SpotLight intensity field must be between 0 and 1 [section 6.45].",
    /*  56 */ u"SpotLight radius field must be greater than 0 [section 6.45].",
    /*  57 */ u"Shape appearance field must be a Appearance node [section 6.41].",
    /*  58 */ u"Shape geometry field must be a geometry node [sections 6.41, 4.6.3].",
    /*  59 */ u"Appearance material field must be a Material node [section 6.3].",
    /*  60 */ u"Appearance texture field must be a texture node [section 6.3].",
    /*  61 */ u"Appearance textureTransform field must be a TextureTransform node [section 6.3].",
    /*  62 */ u"Material node must have ambientIntensity between 0 and 1 [section 6.27].",
    /*  63 */ u"Material node diffuseColor must have red between 0 and 1 [section 6.27].",
    /*  64 */ u"Material node diffuseColor must have green between 0 and 1 [section 6.27].",
    /*  65 */ u"Material node diffuseColor must have blue between 0 and 1 [section 6.27].",
    /*  66 */ u"Material node emissiveColor must have red between 0 and 1 [section 6.27].",
    /*  67 */ u"Material node emissiveColor must have green between 0 and 1 [section 6.27].",
    /*  68 */ u"Material node emissiveColor must have blue between 0 and 1 [section 6.27].",
    /*  69 */ u"Material node must have shininess between 0 and 1 [section 6.27].",
    /*  70 */ u"Material node specularColor must have red between 0 and 1 [section 6.27].",
    /*  71 */ u"Material node specularColor must have green between 0 and 1 [section 6.27].",
    /*  72 */ u"Material node specularColor must have blue between 0 and 1 [section 6.27].",
    /*  73 */ u"Material node must have transparency between 0 and 1 [section 6.27].",
    /*  74 */ u"Box must have positive size in the X axis [section 6.7].",
    /*  75 */ u"Box must have positive size in the Y axis [section 6.7].",
    /*  76 */ u"Box must have positive size in the Z axis [section 6.7].",
    /*  77 */ u"Cone must have a positive bottom radius [section 6.11].",
    /*  78 */ u"Cone must have a positive height [section 6.11].",
    /*  79 */ u"Cylinder must have a positive radius [section 6.14].",
    /*  80 */ u"Cylinder must have a positive height [section 6.14].",
    /*  81 */ u"Sphere must have a positive radius [section 6.43].",
    /*  82 */ u"PointSet color field must be a Color node [section 6.36].",
    /*  83 */ u"PointSet coord field must be a Coordinate node [section 6.36].",
    /*  84 */ u"PointSet must have 0 colors or at least num_coords colors [section 6.36].",
    /*  85 */
    u"IndexedLineSet coordIndex field must contain a minimum two coordinates per polyline "
    u"[section 6.24].",
    /*  86 */
    u"IndexedLineSet coordIndex field values must not exceed the number of coordinate values "
    u"[section 6.24].",
    /*  87 */ u"IndexedLineSet coordIndex field values must be greater than or equal to -1 [section 6.24].",
    /*  88 */
    u"IndexedLineSet : If colorPerVertex is TRUE and the colorIndex field is not empty, colours "
    u"are applied to each vertex of the IndexedLineSet in exactly the same manner that the "
    u"coordIndex field is used to supply coordinates for each vertex from the Coordinate node. "
    u"The colorIndex field shall contain at least as many indices as the coordIndex field "
    u"[section 6.24].",
    /*  89 */
    u"IndexedLineSet : If colorPerVertex is TRUE and the colorIndex field is not empty, colours "
    u"are applied to each vertex of the IndexedLineSet in exactly the same manner that the "
    u"coordIndex field is used to supply coordinates for each vertex from the Coordinate node. "
    u"The colorIndex field shall contain end-of-polyline markers (-1) in exactly the same places "
    u"as the coordIndex field [section 6.24].",
    /*  90 */
    u"IndexedLineSet : If colorPerVertex is TRUE and the colorIndex field is empty, the "
    u"coordIndex field is used to choose colours from the Color node. If the greatest index in "
    u"the coordIndex field is N, there shall be N+1 colours in the Color node [section 6.24].",
    /*  91 */
    u"IndexedLineSet : If colorPerVertex is FALSE and the colorIndex field is not empty, one "
    u"colour is used for each polyline of the IndexedLineSet. There shall be at least as many "
    u"indices in the colorIndex field as there are polylines in the IndexedLineSet [section 6.24].",
    /*  92 */
    u"IndexedLineSet : If colorPerVertex is FALSE and the colorIndex field is empty, the colours "
    u"from the Color node are applied to each polyline of the IndexedLineSet in order. There "
    u"shall be at least as many colours in the Color node as there are polylines [section 6.24].",
    /*  93 */
    u"IndexedLineSet : If colorPerVertex is FALSE, the colorIndex field shall not contain any "
    u"negative entries [section 6.24].",
    /*  94 */ u"IndexedLineSet colorIndex field values must be greater than or equal to -1 [section 6.24].",
    /*  95 */
    u"IndexedLineSet colorIndex field values must not exceed the number of color values [section "
    u"6.24].",
    /*  96 */ u"IndexedLineSet color field must be a Color node [section 6.24].",
    /*  97 */ u"IndexedLineSet coord field must be a Coordinate node [section 6.24].",
    /*  98 */ u"ElevationGrid height field must have (xDimension * zDimension) values [section 6.17].",
    /*  99 */
    u"ElevationGrid: If not empty & colorPerVertex is TRUE, color field must have at least "
    u"(xDimension * zDimension) colors [section 6.17].",
    /* 100 */
    u"ElevationGrid: If not empty & colorPerVertex is FALSE, color field must have at least "
    u"(xDimension-1) * (zDimension-1) colors [section 6.17].",
    /* 101 */
    u"ElevationGrid: If not empty & normalPerVertex is TRUE, normal field must have at least "
    u"(xDimension * zDimension) normals [section 6.17].",
    /* 102 */
    u"ElevationGrid: If not empty & normalPerVertex is FALSE, normal field must have at least "
    u"(xDimension-1) * (zDimension-1) normals [section 6.17].",
    /* 103 */
    u"ElevationGrid: If not empty, texCoord field must have at least (xDimension * zDimension) "
    u"texture coordinates [section 6.17].",
    /* 104 */ u"ElevationGrid color field must be a Color node [section 6.17].",
    /* 105 */ u"ElevationGrid normal field must be a Normal node [section 6.17].",
    /* 106 */ u"ElevationGrid texCoord field must be a TextureCoordinate node [section 6.17].",
    /* 107 */ u"ElevationGrid creaseAngle field must be greater than or equal to 0 [section 6.17].",
    /* 108 */ u"ElevationGrid xDimension field must not be less than 0 [section 6.17].",
    /* 109 */ u"ElevationGrid: Since xDimension field is 0, the height field must be empty [section 6.17].",
    /* 110 */ u"ElevationGrid: Since xDimension field is 1, ElevationGrid is not renderable [section 6.17].",
    /* 111 */ u"ElevationGrid xSpacing field must be greater than 0 [section 6.17].",
    /* 112 */ u"ElevationGrid zDimension field must not be less than 0 [section 6.17].",
    /* 113 */ u"ElevationGrid: Since zDimension field is 0, height field must be empty [section 6.17].",
    /* 114 */ u"ElevationGrid: Since zDimension field is 1, ElevationGrid is not renderable [section 6.17].",
    /* 115 */ u"ElevationGrid zSpacing field must be greater than 0 [section 6.17].",
    /* 116 */
    u"Extrusion nodes should have one orientation value or as many orientation values as spine "
    u"points [section 6.18].",
    /* 117 */
    u"Extrusion nodes should have one scale value or as many scale values as spine points "
    u"[section 6.18].",
    /* 118 */ u"Extrusion creaseAngle field must be greater than or equal to 0 [section 6.18].",
    /* 119 */ u"Extrusion nodes should have at least one crossSection value [section 6.18].",
    /* 120 */ u"Extrusion nodes should have at least one spine value [section 6.18].",
    /* 121 */ u"Normals must have unit value [section 6.30].",
    /* 122 */ u"Sound intensity field must be between 0 and 1 [section 6.42].",
    /* 123 */ u"Sound maxBack field must be greater than 0 [section 6.42].",
    /* 124 */ u"Sound maxFront field must be greater than 0 [section 6.42].",
    /* 125 */ u"Sound minBack field must be greater than 0 [section 6.42].",
    /* 126 */ u"Sound minFront field must be greater than 0 [section 6.42].",
    /* 127 */ u"Sound priority field must be between 0 and 1 [section 6.42].",
    /* 128 */ u"Sound source field must be an AudioClip node or a MovieTexture node [section 6.42].",
    /* 129 */ u"AudioClip pitch field must be greater than 0 [section 6.4].",
    /* 130 */ u"Text fontStyle field must be a FontStyle node [section 6.47].",
    /* 131 */ u"Text length field values must be positive [section 6.47].",
    /* 132 */ u"Text maxExtent field must be greater than 0 [section 6.47].",
    /* 133 */ u"FontStyle justify field must hold two or less values [section 6.20].",
    /* 134 */
    u"FontStyle justify field values must be '', 'FIRST', 'BEGIN', 'MIDDLE' or 'END' [section "
    u"6.20].",
    /* 135 */ u"FontStyle size field must be greater than 0 [section 6.20].",
    /* 136 */ u"FontStyle spacing field must be non-negative [section 6.20].",
    /* 137 */ u"FontStyle style field must be '', 'PLAIN', 'BOLD', 'ITALIC' or 'BOLDITALIC' [section 6.20].",
    /* 138 */
    u" - File extension for VRML files should be \".WRL\". (\".WRZ\" and \".WRL.GZ\" are "
    u"supported for backward compatibility only.) [section 4.5.1]",
    /* 139 */
    u" - MIME type for VRML files should be \"model/vrml\". (\"x-world/x-vrml\" is supported for "
    u"backward compatibility only.) [section 4.5.1]",
};
// This check catches a text added or dropped without a change to kComplianceMessageCount, but not
// a change of order. The checks name entries by plain number and several of them count on from a
// first one: Box size starts at 74 and reaches 75 and 76 for Y and Z, and the FontStyle justify
// test uses 133 and then 134. A new text therefore belongs at the end, with the count raised.
// Inserting one in the middle shifts each later entry, and the numbers in the rule table, in the
// checks and in ComplianceCode would all have to follow.
static_assert(std::size(kTexts) == kComplianceMessageCount);

// Read once, after which the strings are never changed.
const std::array<CvxConstantString, kComplianceMessageCount>& Table()
{
    // A static local is built when control first reaches it, and the language makes other threads
    // that arrive meanwhile wait for the finished array. No lock is needed here, and the array
    // does not depend on the order in which the program's global objects are set up. Being const,
    // it can then be read from several places at once without further care.
    static const std::array<CvxConstantString, kComplianceMessageCount> table = []
    {
        // The array starts with default strings, and the loop below replaces each of them before
        // the lambda returns. No caller can see the half-filled state, because the static is not
        // initialised until the return value is in place.
        std::array<CvxConstantString, kComplianceMessageCount> entries;
        // The loop bound is the same constant that the assertion above ties to the size of kTexts,
        // so the index stays inside both arrays. Position i in the result is text i, which keeps
        // the entry numbers identical in the two: kTexts[20], the LOD level count message, becomes
        // entries[20].
        for (int32_t i = 0; i < kComplianceMessageCount; ++i)
            entries[static_cast<size_t>(i)] = CvxConstantString(kTexts[i]);
        // Returning the local by value initialises the static itself, so the strings are made one
        // time and there is no second array to keep in step.
        return entries;
    }();
    // Callers get a reference to the one table, not a copy of 140 strings. ComplianceMessage
    // passes a reference to one element on to its own callers, which works because the table is
    // neither moved nor resized after it is built.
    return table;
}

} // namespace

// This is a matter of timing and not of correctness. ComplianceMessage goes through Table() as
// well, so the first message would build the strings if this had not been called. Calling it early
// moves the cost of making the 140 strings away from the first compliance message of a file.
void InitComplianceMessages()
{
    // The result is dropped on purpose: the call is made for its side effect of initialising the
    // static. A second call finds the static ready and returns at once.
    Table();
}

// The returned reference points into the static table, so the caller neither owns nor frees the
// string, and two calls with the same number give the same object. The text is complete in itself
// except for entries 138 and 139, which begin with a space and a dash because they are meant to
// follow a URL.
const CvxConstantString& ComplianceMessage(int32_t iEntry)
{
    // Both ends are tested while the number is still signed. A negative entry cast to size_t first
    // would turn into a huge index, so the order of test and cast matters. With 140 entries, 0 and
    // 139 are inside, while -1 and 140 are outside.
    const bool fInside = iEntry >= 0 && iEntry < kComplianceMessageCount;
    // A number outside the table is answered with entry 0 instead of a failure, so a wrong entry
    // number in a check still leaves a visible message. For example, 140 gives "Unknown Compliance
    // Error". ComplianceCode handles such a number separately, through its default case.
    return Table()[fInside ? static_cast<size_t>(iEntry) : 0];
}

// The code depends on the entry number alone, not on the node or the value that failed. It does
// not touch the string table, which lets it be noexcept and usable before the table is built. An
// entry is an error unless it is listed here, so a new warning needs its own case label, while a
// new error needs no change.
int32_t ComplianceCode(int32_t iEntry) noexcept
{
    // The listed entries share one return by falling through from label to label. A label added to
    // the list has to stand above the return of the warning code, or it would join the default.
    switch (iEntry)
    {
    // Complementary neighbouring colours can still be interpolated, so this entry is a warning,
    // unlike entry 10 for a wrong number of colours in the same node.
    case 11:
    // Entries 26 and 28 are the cases where a Background has angles but no colour at all. Their
    // neighbours 27 and 29, where colours are present but their number does not fit the angles,
    // are not listed and so come out as errors.
    case 26:
    case 28:
    // Entries 110 and 114 report a grid dimension of exactly 1, which leaves nothing to draw. The
    // neighbours for a negative dimension, 108 and 112, and for 0, 109 and 113, stay errors.
    case 110:
    case 114:
    // The two advisories are named by their constants, so the header and this list cannot drift
    // apart. They concern the file's extension and MIME type and say nothing against its content.
    case kComplianceOldExtension:
    case kComplianceOldMIMEType:
        return kComplianceWarningCode;
    default:
        // This also covers entry 0 and numbers outside the table. A check that passes 500 by
        // mistake writes the text of entry 0 with code 20000, so the mistake shows up as an error
        // and not as a warning.
        return kComplianceErrorCode;
    }
}

void WriteCompliance(CvxErrorInterface* pErrors, int32_t iLine, int32_t iEntry)
{
    // The null test lets checks run without a list to write to, so the callers need no test of
    // their own before each message. Without it they would all have to guard their calls,
    // including the ones inside loops.
    if (pErrors != nullptr)
        pErrors->WriteError(iLine, ComplianceCode(iEntry), ComplianceMessage(iEntry));
}

} // namespace Quillomere
