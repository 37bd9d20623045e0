#pragma once

/** The id strings by which every part of Carvelle names a parameter.
    They are also the "id" properties of the saved state, so their spelling is part of the file format. */
namespace ParameterIds
{
inline constexpr const char* intrimKnob = "intrimKnob";
inline constexpr const char* outtrimKnob = "outtrimKnob";
inline constexpr const char* drymixKnob = "drymixKnob";
inline constexpr const char* driveKnob = "driveKnob";
inline constexpr const char* outPKnob = "outPKnob";
inline constexpr const char* reduxKnob = "reduxKnob";
inline constexpr const char* SdriveKnob = "SdriveKnob";
inline constexpr const char* LFFreqKnob = "LFFreqKnob";
inline constexpr const char* HFFreqKnob = "HFFreqKnob";
inline constexpr const char* LFKnob = "LFKnob";
inline constexpr const char* MFKnob = "MFKnob";
inline constexpr const char* HFKnob = "HFKnob";
inline constexpr const char* smButton = "smButton";
inline constexpr const char* sm2Button = "sm2Button";
inline constexpr const char* powerButton = "powerButton";
inline constexpr const char* AGButton = "AGButton";
inline constexpr const char* typeAbutton = "typeAbutton";
inline constexpr const char* typeBbutton = "typeBbutton";
inline constexpr const char* typeCbutton = "typeCbutton";
inline constexpr const char* typeDbutton = "typeDbutton";
inline constexpr const char* typeEbutton = "typeEbutton";
inline constexpr const char* typeFbutton = "typeFbutton";
inline constexpr const char* typeGbutton = "typeGbutton";
inline constexpr const char* typeHbutton = "typeHbutton";

inline constexpr int numTypes = 8;

/** The eight model-type switches, "Type A" first: the first one that is on chooses the model pair. */
inline constexpr const char* typeButtons[numTypes] = { typeAbutton, typeBbutton, typeCbutton, typeDbutton,
                                                       typeEbutton, typeFbutton, typeGbutton, typeHbutton };
} // namespace ParameterIds
