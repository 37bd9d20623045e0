"""How a network moves over time against its target, measured the way a listener meets it.

- Latch: a loud lead-in (a clip of any kind, or a 5 ms tone burst, at peaks up to +6 dBFS), then
  silence for five of the target's slowest time constants, then a quiet 1 kHz tone at -30 dBFS.
  By then the target has come back to rest; a network whose state has settled into a second
  resting point plays the tone, and everything quiet after it, at another level. The offset is
  the network's level on the tone over the target's, in dB.
- Tone steps: a 1 kHz tone steps from -30 dBFS up to -12, -6 or 0 dBFS and back down. Attack and
  release are the times in which the gain, read cycle by cycle, covers 1 - 1/e of its way to where
  it settles; a compressor whose network reaches its gain at once has its gain move inside the
  waveform, which is heard as distortion.
- Third harmonic of a 1 kHz sine at -12 dBFS, over its settled second half.
"""
from dataclasses import dataclass
import functools

import numpy as np

import data
import programme

TONE_HZ = 1000.0

LEAD_IN_BANDS_DB = (-20, -12, -6, 0, 6)
LEAD_IN_SECONDS = 0.5
BURST_SECONDS = 0.005
SILENCE_TIME_CONSTANTS = 5.0
QUIET_TONE_DB = -30.0
QUIET_TONE_SECONDS = 0.2
LATCH_LIMIT_DB = 0.3

STEP_FROM_DB = -30.0
STEP_LEVELS_DB = (-12.0, -6.0, 0.0)
STEP_QUIET_SECONDS = 0.2
STEP_LOUD_SECONDS = 0.4
STEP_RELEASE_TIME_CONSTANTS = 6.0
# Steps over which the target's gain moves less than this are not timed: there is nothing to hear.
TIMED_GAIN_CHANGE_DB = 1.0
TIMING_TOLERANCE = 0.3

THIRD_HARMONIC_INPUT_DB = -12.0
THIRD_HARMONIC_TOLERANCE_DB = 6.0
# Harmonics below this (68 dB under the -12 dBFS fundamental) count as this: a target with none at all
# cannot ask a network for -150 dBFS.
HARMONIC_FLOOR_DBFS = -80.0
SINE_SECONDS = 0.2

# The characters whose gain follows the programme through a detector: their timing is checked.
TIMED_CHARACTERS = {"optical", "fet", "bus"}


def is_timed(target):
    return target.character in TIMED_CHARACTERS


def sine(level_db, samples, fs, start=0):
    n = np.arange(start, start + samples)
    return 10 ** (level_db / 20) * np.sin(2 * np.pi * TONE_HZ * n / fs)


def harmonic_levels_db(signal, fs, count, frequency=TONE_HZ):
    """Level (dBFS, sine peak) of the first `count` harmonics over the settled second half."""
    tail = signal[len(signal) // 2:]
    n = np.arange(len(tail))
    levels = []
    for k in range(1, count + 1):
        amplitude = 2 * abs(np.dot(tail, np.exp(-2j * np.pi * k * frequency * n / fs))) / len(tail)
        levels.append(20 * np.log10(max(amplitude, 1e-12)))
    return levels


@functools.lru_cache(maxsize=None)
def lead_ins(fs, draw, bands=LEAD_IN_BANDS_DB):
    """((kind, band) labels, [clip, sample] lead-ins): every kind of programme clip and a tone burst in every band."""
    rng = np.random.default_rng(draw.seed + 100)
    length = int(LEAD_IN_SECONDS * fs)
    labels, clips = [], []
    for band in bands:
        for kind in programme.KINDS + ("tone_burst",):
            if kind == "tone_burst":
                body = np.zeros(length)
                body[:int(BURST_SECONDS * fs)] = sine(0.0, int(BURST_SECONDS * fs), fs)
            else:
                body = programme.clip(kind, rng, length, fs, draw)
            labels.append((kind, band))
            clips.append(data.scale_to_peak(body, band))
    return tuple(labels), np.stack(clips)


@dataclass(frozen=True)
class LatchMaterial:
    clips: np.ndarray  # [clip, sample] float32
    labels: tuple  # (kind, band) of each clip's lead-in
    tone_start: int


def silence_seconds(target):
    return SILENCE_TIME_CONSTANTS * target.slowest_time_constant


def latch_material(fs, target, draw=programme.HELD_OUT, bands=LEAD_IN_BANDS_DB):
    labels, loud = lead_ins(fs, draw, bands)
    silence = np.zeros((len(loud), int(silence_seconds(target) * fs)))
    tone = np.tile(sine(QUIET_TONE_DB, int(QUIET_TONE_SECONDS * fs), fs), (len(loud), 1))
    clips = np.concatenate([loud, silence, tone], axis=1).astype(np.float32)
    return LatchMaterial(clips, labels, loud.shape[1] + silence.shape[1])


def settled_tone(signals, material):
    """The quiet tone's second half of each clip [clip, sample]."""
    start = material.tone_start + (material.clips.shape[1] - material.tone_start) // 2
    return signals[:, start:]


def fundamental(signals, fs):
    n = np.arange(signals.shape[1])
    return np.abs(signals @ np.exp(-2j * np.pi * TONE_HZ * n / fs))


def latch_offsets_db(network, target, material, fs):
    """Per clip: the network's level on the quiet tone over the target's (dB); outputs are [clip, sample]."""
    return 20 * np.log10(fundamental(settled_tone(network, material), fs) /
                         fundamental(settled_tone(target, material), fs))


def tail_errors(network, target, material):
    """Per clip: ESR on the settled quiet tone, the part of a latch clip that shows a second resting state."""
    error = settled_tone(network - target, material)
    return (error ** 2).sum(axis=1) / (settled_tone(target, material) ** 2).sum(axis=1)


@dataclass(frozen=True)
class StepMaterial:
    clips: np.ndarray  # [level, sample] float32
    levels_db: tuple
    up: int  # sample at which the tone steps up
    down: int  # and back down


def step_material(fs, target):
    quiet = int(STEP_QUIET_SECONDS * fs)
    loud = int(STEP_LOUD_SECONDS * fs)
    after = int(max(STEP_QUIET_SECONDS, STEP_RELEASE_TIME_CONSTANTS * target.slowest_time_constant) * fs)
    clips = []
    for level in STEP_LEVELS_DB:
        envelope = np.concatenate([np.full(quiet, STEP_FROM_DB), np.full(loud, level), np.full(after, STEP_FROM_DB)])
        clips.append(10 ** (envelope / 20) * sine(0.0, len(envelope), fs))
    return StepMaterial(np.stack(clips).astype(np.float32), STEP_LEVELS_DB, quiet, quiet + loud)


# Tone steps for training, drawn apart from the measured ones: other frequencies, rests, loud levels and
# durations, so that a network learns how its target's gain moves rather than the steps it is timed on.
# Programme material rarely holds a steady tone long enough to show a detector's attack and release
# apart from the music: networks trained on it alone reached their gain within a millisecond.
TRAINING_STEPS = 64
TRAINING_STEP_HZ = (80.0, 5000.0)
TRAINING_STEP_FROM_DB = (-42.0, -24.0)
TRAINING_STEP_TO_DB = (-18.0, 6.0)
TRAINING_STEP_QUIET_SECONDS = (0.1, 0.3)
TRAINING_STEP_LOUD_SECONDS = (0.05, 0.5)


def training_steps(fs, target, seed, count=TRAINING_STEPS):
    """[sequence, sample] float32: tones of random frequency and phase that step up from a random rest to a
    random loud level, hold it for a random time, and step back down for the rest of the sequence, which
    lasts at least as long as the measured steps' release."""
    rng = np.random.default_rng(seed)
    release = max(STEP_QUIET_SECONDS, STEP_RELEASE_TIME_CONSTANTS * target.slowest_time_constant)
    length = int((TRAINING_STEP_QUIET_SECONDS[1] + TRAINING_STEP_LOUD_SECONDS[1] + release) * fs)
    n = np.arange(length)
    clips = []
    for _ in range(count):
        up = int(rng.uniform(*TRAINING_STEP_QUIET_SECONDS) * fs)
        down = up + int(rng.uniform(*TRAINING_STEP_LOUD_SECONDS) * fs)
        envelope = np.full(length, rng.uniform(*TRAINING_STEP_FROM_DB))
        envelope[up:down] = rng.uniform(*TRAINING_STEP_TO_DB)
        hz = np.exp(rng.uniform(*np.log(TRAINING_STEP_HZ)))
        clips.append(10 ** (envelope / 20) * np.sin(2 * np.pi * hz * n / fs + rng.uniform(0, 2 * np.pi)))
    return np.stack(clips).astype(np.float32)


def gain_track_db(output, clips, fs):
    """The gain at the tone's frequency, cycle by cycle: the fundamental of output and input, each
    averaged over one period centred on every sample, in dB. [clip, sample]."""
    n = np.arange(clips.shape[1])
    carrier = np.exp(-2j * np.pi * TONE_HZ * n / fs)
    period = np.ones(int(round(fs / TONE_HZ))) / round(fs / TONE_HZ)

    def envelope(signal):
        demodulated = signal * carrier
        return np.abs(np.convolve(demodulated.real, period, "same") + 1j * np.convolve(demodulated.imag, period, "same"))
    return np.stack([20 * np.log10(envelope(y) / envelope(x) + 1e-12) for y, x in zip(output, clips)])


def time_to_settle(track, start, settled, fs):
    """Seconds from `start` until the gain has covered 1 - 1/e of its way from its value at `start` to `settled`."""
    initial = track[start - int(0.002 * fs)]
    within = np.abs(track[start:] - settled) <= np.abs(initial - settled) / np.e
    return float(np.argmax(within)) / fs if within.any() else float("inf")


def step_times(output, material, fs):
    """Per step level: (attack s, release s, gain change dB) from the tone steps' output [level, sample]."""
    tracks = gain_track_db(output, material.clips, fs)
    hold = int(0.02 * fs)
    times = []
    for track in tracks:
        loud = float(np.mean(track[material.down - hold:material.down - hold // 4]))
        rest = float(np.mean(track[-hold:-hold // 4]))
        times.append((time_to_settle(track, material.up, loud, fs), time_to_settle(track, material.down, rest, fs),
                      rest - loud))
    return times


# The gain is read over one period of the tone, so times shorter than that are not told apart.
TIME_RESOLUTION = 1.0 / TONE_HZ


def timing_misses(network_times, target_times):
    """Per step level the network is timed on: the worst of its attack and release ratios to the
    target's (times shorter than a period count as one period), minus one, as a magnitude."""
    misses = {}
    for level, (net, ref) in zip(STEP_LEVELS_DB, zip(network_times, target_times)):
        if abs(ref[2]) < TIMED_GAIN_CHANGE_DB:
            continue
        ratios = [max(n, TIME_RESOLUTION) / max(r, TIME_RESOLUTION) for n, r in zip(net[:2], ref[:2])]
        misses[level] = max(abs(ratio - 1.0) for ratio in ratios)
    return misses


def third_harmonic_miss_db(network_levels, target_levels):
    """How far (dB) the network's third harmonic lies from the target's, both floored."""
    return abs(max(network_levels[2], HARMONIC_FLOOR_DBFS) - max(target_levels[2], HARMONIC_FLOOR_DBFS))
