"""Synthetic material for training the networks and for the export's probes.

Every clip mixes a few musical events (plucked strings, chords, drum hits,
noise bursts with envelopes, sweeps, sustained tones) and is scaled to a peak
level. Training and the probes draw from different seeds; the held-out and
selection sets are programme.py's. All material is float32 at the rate the
model is trained for.
"""
import numpy as np

TRAINING_SEED = 1
PROBE_SEED = 3

LOWEST_PEAK_DB = -60.0
HIGHEST_PEAK_DB = 12.0

# The networks run on host audio oversampled twice (or on 96 kHz host audio), whose content ends
# near 20 kHz; material above that would spend the network's effort on sounds it never meets.
AUDIO_BAND_HZ = 20000.0


def top_frequency(fs):
    return min(AUDIO_BAND_HZ, 0.45 * fs)


def _envelope(rng, length, fs):
    attack = int(fs * rng.uniform(0.0005, 0.03))
    decay = rng.uniform(0.05, 0.6)
    t = np.arange(length) / fs
    env = np.exp(-t / decay)
    env[:attack] *= np.linspace(0.0, 1.0, attack, endpoint=False)
    return env


def pluck(rng, length, fs):
    """A decaying string: harmonics whose upper partials die faster, slightly inharmonic."""
    f0 = np.exp(rng.uniform(np.log(55.0), np.log(1200.0)))
    t = np.arange(length) / fs
    decay = rng.uniform(0.2, 1.5)
    out = np.zeros(length)
    for k in range(1, 16):
        fk = f0 * k * np.sqrt(1.0 + 1e-4 * k * k)
        if fk > top_frequency(fs):
            break
        out += np.sin(2 * np.pi * fk * t + rng.uniform(0, 2 * np.pi)) * np.exp(-t * k / decay) / k
    return out


def chord(rng, length, fs):
    """Three or four sustained voices with a slow swell and fade."""
    root = np.exp(rng.uniform(np.log(80.0), np.log(500.0)))
    voicings = ((0, 4, 7), (0, 3, 7), (0, 4, 7, 11), (0, 5, 7, 12), (0, 7, 12, 16))
    intervals = voicings[rng.integers(len(voicings))]
    t = np.arange(length) / fs
    out = np.zeros(length)
    for semitones in intervals:
        f = root * 2 ** (semitones / 12.0)
        for k in range(1, 6):
            if f * k < top_frequency(fs):
                out += np.sin(2 * np.pi * f * k * t + rng.uniform(0, 2 * np.pi)) / k ** 1.5
    swell = np.minimum(1.0, t / rng.uniform(0.005, 0.2)) * np.exp(-t / rng.uniform(0.3, 3.0))
    return out * swell


def coloured_noise(rng, length, fs, low_hz, high_hz):
    spectrum = np.fft.rfft(rng.standard_normal(length))
    freqs = np.fft.rfftfreq(length, 1.0 / fs)
    spectrum[(freqs < low_hz) | (freqs > high_hz)] = 0.0
    noise = np.fft.irfft(spectrum, length)
    return noise / (np.max(np.abs(noise)) + 1e-12)


def noise_burst(rng, length, fs):
    low = np.exp(rng.uniform(np.log(20.0), np.log(4000.0)))
    high = min(top_frequency(fs), low * np.exp(rng.uniform(np.log(2.0), np.log(200.0))))
    return coloured_noise(rng, length, fs, low, high) * _envelope(rng, length, fs)


def drum_hit(rng, length, fs):
    """Kick (falling pitch), snare (tone and noise) or hat (bright short noise)."""
    t = np.arange(length) / fs
    kind = rng.integers(3)
    if kind == 0:
        pitch = 45.0 + 120.0 * np.exp(-t / 0.03)
        phase = 2 * np.pi * np.cumsum(pitch) / fs
        return np.sin(phase) * np.exp(-t / rng.uniform(0.08, 0.4))
    if kind == 1:
        tone = np.sin(2 * np.pi * rng.uniform(150, 250) * t) * np.exp(-t / 0.05)
        rattle = coloured_noise(rng, length, fs, 800, top_frequency(fs))
        return 0.6 * tone + rattle * np.exp(-t / rng.uniform(0.05, 0.2))
    return coloured_noise(rng, length, fs, 6000, top_frequency(fs)) * np.exp(-t / rng.uniform(0.01, 0.08))


def sweep(rng, length, fs):
    """Exponential sine sweep across most of the audio band, in either direction."""
    start = np.exp(rng.uniform(np.log(20.0), np.log(200.0)))
    stop = np.exp(rng.uniform(np.log(2000.0), np.log(top_frequency(fs))))
    if rng.random() < 0.5:
        start, stop = stop, start
    t = np.arange(length) / fs
    duration = length / fs
    rate = np.log(stop / start) / duration
    phase = 2 * np.pi * start * (np.exp(rate * t) - 1.0) / rate
    return np.sin(phase)


def sustained_tone(rng, length, fs):
    """A steady tone with a few harmonics: holds compressors and saturators in steady state."""
    f = np.exp(rng.uniform(np.log(30.0), np.log(3000.0)))
    t = np.arange(length) / fs
    out = np.sin(2 * np.pi * f * t)
    if rng.random() < 0.5 and 3 * f < top_frequency(fs):
        out += 0.3 * np.sin(2 * np.pi * 2 * f * t) + 0.2 * np.sin(2 * np.pi * 3 * f * t)
    return out * np.minimum(1.0, t / 0.002)


def stepped_levels(rng, length, fs, low_db, high_db):
    """A gain envelope that holds a level for 20 ms to 0.6 s, then steps to another, uniform in dB between
    low_db and high_db: the tone steps by which a compressor's attack and release are heard."""
    envelope = np.empty(length)
    position = 0
    while position < length:
        hold = int(fs * np.exp(rng.uniform(np.log(0.02), np.log(0.6))))
        envelope[position:position + hold] = 10.0 ** (rng.uniform(low_db, high_db) / 20.0)
        position += hold
    return envelope


EVENTS = (pluck, chord, noise_burst, drum_hit, sweep, sustained_tone)
TRANSIENTS = (drum_hit, noise_burst)
# Loud transients: from -6 dBFS up to the top of the drive range.
LOUD_TRANSIENT_PEAKS_DB = (-6.0, 12.0)
# Steady tones through the range where the compressors work, below the loud ones.
STEADY_TONE_PEAKS_DB = (-30.0, 6.0)


def add_at_onset(clip, body, onset):
    """Adds `body`, of any length, starting at sample `onset` of `clip`; a negative onset cuts into a sound
    already playing, and what falls outside the clip is dropped."""
    start = max(onset, 0)
    stop = min(len(clip), onset + len(body))
    if stop > start:
        clip[start:stop] += body[start - onset:stop - onset]


def programme_clip(rng, length, fs):
    """A clip of one to four events at random onsets, some starting before the clip (cut-in)."""
    clip = np.zeros(length)
    for _ in range(rng.integers(1, 5)):
        event = EVENTS[rng.integers(len(EVENTS))]
        onset = int(rng.uniform(-0.2, 0.8) * length)
        add_at_onset(clip, event(rng, length, fs) * rng.uniform(0.3, 1.0), onset)
    return clip


def transient_clip(rng, length, fs):
    """One to three hits or bursts out of silence: a saturator's bright, loud edge and a
    compressor's attack from rest, which mixed programme clips seldom reach."""
    clip = np.zeros(length)
    for _ in range(rng.integers(1, 4)):
        event = TRANSIENTS[rng.integers(len(TRANSIENTS))]
        onset = int(rng.uniform(0.05, 0.8) * length)
        clip[onset:] += event(rng, length - onset, fs) * rng.uniform(0.3, 1.0)
    return clip


def low_frequency_clip(rng, length, fs):
    """Bass notes and kicks between 25 and 160 Hz. The slow filters of some characters (a
    transformer's core, a tape head's bump, a coupling capacitor) act only down there, and in
    mixed clips the low end carries too little of the error for a network to learn them."""
    t = np.arange(length) / fs
    clip = np.zeros(length)
    for _ in range(rng.integers(1, 4)):
        f0 = np.exp(rng.uniform(np.log(25.0), np.log(160.0)))
        if rng.random() < 0.3:
            pitch = f0 + 2.0 * f0 * np.exp(-t / rng.uniform(0.01, 0.05))
            note = np.sin(2 * np.pi * np.cumsum(pitch) / fs)
        else:
            note = sum(np.sin(2 * np.pi * k * f0 * t + rng.uniform(0, 2 * np.pi)) / k ** 1.5 for k in range(1, 5))
        note *= np.minimum(1.0, t / rng.uniform(0.002, 0.03)) * np.exp(-t / rng.uniform(0.1, 2.0))
        onset = int(rng.uniform(-0.2, 0.8) * length)
        add_at_onset(clip, note * rng.uniform(0.3, 1.0), onset)
    return clip


def scale_to_peak(clip, peak_db):
    return clip * (10.0 ** (peak_db / 20.0) / (np.max(np.abs(clip)) + 1e-12))


def draw_peak_db(rng, loud_share):
    """Peak level: uniform in dB over the whole drive range, except a `loud_share` of clips drawn
    from the range where dynamics processors work hardest."""
    if rng.random() < loud_share:
        return rng.uniform(-24.0, HIGHEST_PEAK_DB)
    return rng.uniform(LOWEST_PEAK_DB, HIGHEST_PEAK_DB)


def training_set(fs, clips, seconds, loud_share=0.3, seed=TRAINING_SEED, mixed_clip=programme_clip,
                 sequence_clip=None):
    """[clips, samples] float32 programme material; of every eight clips one is a sustained loud tone,
    one a sustained tone stepping between moderate levels, one loud transients out of silence and one bass notes
    and kicks; the other four come from `mixed_clip(rng, length, fs)`, scaled to a peak, except that
    with a `sequence_clip(rng, length, fs)` two of them are that, at the levels it chooses itself."""
    rng = np.random.default_rng(seed)
    length = int(seconds * fs)
    out = np.empty((clips, length), dtype=np.float32)
    for k in range(clips):
        if k % 8 == 7:
            out[k] = scale_to_peak(sustained_tone(rng, length, fs), rng.uniform(6.0, HIGHEST_PEAK_DB))
        elif k % 8 == 1:
            steps = stepped_levels(rng, length, fs, *STEADY_TONE_PEAKS_DB)
            out[k] = scale_to_peak(sustained_tone(rng, length, fs) * steps, 20.0 * np.log10(steps.max()))
        elif k % 8 == 3:
            out[k] = scale_to_peak(transient_clip(rng, length, fs), rng.uniform(*LOUD_TRANSIENT_PEAKS_DB))
        elif k % 8 in (2, 6) and sequence_clip is not None:
            out[k] = sequence_clip(rng, length, fs)
        elif k % 8 == 5:
            out[k] = scale_to_peak(low_frequency_clip(rng, length, fs), draw_peak_db(rng, loud_share))
        else:
            out[k] = scale_to_peak(mixed_clip(rng, length, fs), draw_peak_db(rng, loud_share))
    return out
