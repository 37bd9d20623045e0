#pragma once

#include "FilmStripKnobLook.h"

// The editor's knob and fader looks: the same drawing rule, each with its own strip.

/** The two trims: an arc growing left below the centre of the range and right above it. */
class CustomLookAndFeelBI : public FilmStripKnobLook
{
public:
    CustomLookAndFeelBI() : FilmStripKnobLook (FilmStrips::bidirectionalRing, FilmStrips::bidirectionalCentreFrame) {}
};

/** A ring whose arc runs from the value to the end of the sweep. */
class CustomLookAndFeelREV : public FilmStripKnobLook
{
public:
    CustomLookAndFeelREV() : FilmStripKnobLook (FilmStrips::reverseRing) {}
};

/** A ring whose arc grows from the start of the sweep to the value. */
class CustomLookAndFeelKn : public FilmStripKnobLook
{
public:
    CustomLookAndFeelKn() : FilmStripKnobLook (FilmStrips::ring) {}
};

/** The drive fader. */
class CustomLookAndFeelA : public FilmStripKnobLook
{
public:
    CustomLookAndFeelA() : FilmStripKnobLook (FilmStrips::driveFader) {}
};

/** The teal output knob. */
class CustomLookAndFeelC : public FilmStripKnobLook
{
public:
    CustomLookAndFeelC() : FilmStripKnobLook (FilmStrips::tealKnob) {}
};

/** The orange dust, lo-fi and mix knobs. */
class CustomLookAndFeelD : public FilmStripKnobLook
{
public:
    CustomLookAndFeelD() : FilmStripKnobLook (FilmStrips::orangeKnob) {}
};

/** The silver equaliser knobs. */
class CustomLookAndFeelE : public FilmStripKnobLook
{
public:
    CustomLookAndFeelE() : FilmStripKnobLook (FilmStrips::silverKnob) {}
};
