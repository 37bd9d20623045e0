"""Every model text the plug-in embeds: its target, sample rate, training budget and starting point.

The name of a model is the stem of its text in assets/models (the build turns
"A_96.json" into the resource A_96_json).
"""
from dataclasses import dataclass
from typing import Optional

from targets import TYPES, variant

# Characters whose gain moves with the programme: they need more time and more loud material.
DYNAMICS_TYPES = {"D", "E", "H"}
# Training segments start inside a clip, where the target already carries the state of everything
# before; the network's state comes from the warm-up alone, so the warm-up must outlast the longest
# memory of any character (a detector's release, a bias leak, the transformer's core). It was 4096
# samples, 43 ms at 96 kHz: a 60-70 ms compressor release had only decayed to half by then, so every
# segment opened with a gain reduction the network could not know, and the loss taught it to guess.
# A warm-up lasts 3.6 time constants of the character's slowest stated one (the release of a
# detector, a bias leak), at least 0.256 s (3.6 of the optical cell's 70 ms), at any rate.
WARM_UP_SECONDS = 0.256
WARM_UP_TIME_CONSTANTS = 3.6


def warm_up_samples(target, fs):
    return round(fs * max(WARM_UP_SECONDS, WARM_UP_TIME_CONSTANTS * target.slowest_time_constant))


# Characters that treat both polarities alike (their targets are odd functions of the input): the
# networks see every segment either way up, or they invent even harmonics the character lacks.
SYMMETRIC_TYPES = {"C", "D", "E", "F"}
# Samples per chunk of truncated back-propagation. The characters whose memory is a slow filter (grid bias
# leak, cathode bypass, head bump, transformer core, coupling capacitor): with gradients cut every 2048 samples
# (21 ms), and a 1000-sample warm-up, their networks learnt the loud behaviour but not the quiet low-frequency
# response (the transformer's network passed 30 Hz without the target's 15 degree phase lead), so their
# gradients run over 4096 samples. The compressors' networks, trained on 2048-sample chunks, learnt to reach
# their gain at once, inside the waveform, where the targets take 2 to 190 ms to attack and release: no
# gradient spanned a release. Their gradients run over 8192 samples (85 ms at 96 kHz).
SLOW_FILTER_CHUNK = 4096
DYNAMICS_CHUNK = 8192


# The transformer saturates only on loud low notes (a 41 Hz square at 0 dBFS: distortion at -15 dB);
# with bass in one clip of eight, mostly quiet, its network learnt to pass them clean (48 % ESR).
# Its material is loud-weighted and its programme clips are bass lines twice as often.
BASS_HEAVY_TYPES = {"F"}


def _recipe(letter, target, fs):
    """(loud share, warm-up, symmetric, chunk) of the training material for a character at a rate."""
    loud_share = 0.6 if letter in DYNAMICS_TYPES | BASS_HEAVY_TYPES else 0.3
    chunk = DYNAMICS_CHUNK if letter in DYNAMICS_TYPES else SLOW_FILTER_CHUNK
    return loud_share, warm_up_samples(target, fs), letter in SYMMETRIC_TYPES, chunk


VARIANT_RATES = {"44N": 44100, "48N": 48000, "96N": 96000}

# Training clips of 4 s: plenty for a type; a variant only fine-tunes for a minute or two, where
# generating its target material would otherwise take as long as the training.
TYPE_CLIPS = 64
VARIANT_CLIPS = 24


@dataclass(frozen=True)
class ModelSpec:
    name: str
    target: object
    fs: int
    minutes: float
    loud_share: float
    warm_up: int
    symmetric: bool
    chunk: int
    clips: int
    start_from: Optional[str] = None
    description: str = ""
    bass_heavy: bool = False

    @property
    def is_type(self):
        return self.start_from is None


def _type_spec(letter):
    minutes = 40.0 if letter in DYNAMICS_TYPES else 25.0
    return ModelSpec(f"{letter}_96", TYPES[letter], 96000, minutes, *_recipe(letter, TYPES[letter], 96000), TYPE_CLIPS,
                     description=f"Type {letter}", bass_heavy=letter in BASS_HEAVY_TYPES)


# R sets: one character each, stepped through six settings (R1 has one).
R_SETS = {
    "R1": ("A", "drive", (1.0,)),
    "R2": ("B", "drive", (2.0, 3.0, 4.0, 6.0, 8.0, 12.0)),
    "R3": ("C", "saturation", (0.8, 1.1, 1.4, 1.8, 2.4, 3.2)),
    "R4": ("D", "threshold", (0.5, 0.35, 0.25, 0.18, 0.12, 0.08)),
    "R5": ("G", "drive", (0.5, 1.0, 2.0, 3.0, 5.0, 8.0)),
}

LETTER_VARIANTS = {
    "X": ("E", dict(threshold=0.25, release_ms=120.0)),
    "Y": ("F", dict(saturation_flux=1.5e-3)),
    "Z": ("H", dict(ratio=4.0, attack_ms=3.0, console_drive=1.5)),
}

VARIANT_MINUTES = 0.4


def _r_specs():
    for set_name, (letter, parameter, values) in R_SETS.items():
        for index, value in enumerate(values, start=1):
            target = variant(letter, **{parameter: value})
            for suffix, fs in VARIANT_RATES.items():
                yield ModelSpec(f"{set_name}A{index}_{suffix}", target, fs, VARIANT_MINUTES,
                                *_recipe(letter, target, fs), VARIANT_CLIPS, start_from=f"{letter}_96",
                                description=f"Type {letter} character, {parameter} {value:g}, at {fs} Hz")


def _letter_specs():
    for name, (letter, changes) in LETTER_VARIANTS.items():
        settings = ", ".join(f"{key} {value:g}" for key, value in changes.items())
        target = variant(letter, **changes)
        yield ModelSpec(f"{name}_96", target, 96000, 2 * VARIANT_MINUTES, *_recipe(letter, target, 96000),
                        VARIANT_CLIPS, start_from=f"{letter}_96",
                        description=f"Type {letter} character, {settings}", bass_heavy=letter in BASS_HEAVY_TYPES)


MODELS = {spec.name: spec for spec in [*(_type_spec(letter) for letter in TYPES), *_r_specs(), *_letter_specs()]}
