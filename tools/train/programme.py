"""Material that sounds like what people put through the plug-in, for training and for the model card.

Eight kinds of clip: speech (espeak-ng in many voices, resampled and sometimes given a room by
sox), singing-like vowels with vibrato, plucked strings (Karplus-Strong), bowed strings, drum
patterns, bass lines, full mixes of those, and sweeps and noise. Everything but the speech is
synthesised here; nothing is downloaded. Every clip ends at the audio band's top (20 kHz).

Three draws never share a clip: training, selection (which weights to keep) and the held-out
set the card measures on. They use their own seeds, their own speakers and sentences, and the
pitched kinds take their notes from alternate semitones: even MIDI notes for training, odd ones
for the two held-out draws.
"""
from dataclasses import dataclass
import shutil
import subprocess

import numpy as np

import data

KINDS = ("speech", "singing", "pluck", "bowed", "drums", "bass", "sustained_bass", "mix", "sweep_noise")
# The level bands the quality goal covers (dBFS peak); every held-out draw has one clip of each kind per band.
BANDS_DB = (-40, -30, -20, -12, -6, 0, 6)


@dataclass(frozen=True)
class Draw:
    seed: int
    voices: tuple
    sentences: tuple
    note_parity: int


TRAINING = Draw(
    seed=11,
    voices=("en+m1", "en+f2", "en-us+m3", "en-us+f1", "de+m4", "fr+f3", "es+m2", "it+f4", "en-gb-x-rp+m6"),
    sentences=(
        "The quick brown fox jumps over the lazy dog and runs into the forest.",
        "Please call Stella and ask her to bring these things with her from the store.",
        "She sells sea shells by the sea shore, and the shells she sells are surely sea shells.",
        "We recorded the whole session live, with two microphones and a lot of coffee.",
        "Turn the drive up slowly until the vocal starts to break up, then back off a little.",
        "Nine hundred and forty seven people watched the concert from the hill.",
        "Is this the right way to the station, or should we take the next street left?",
        "Thank you all for coming tonight. This next song is about a very long winter.",
    ),
    note_parity=0,
)
SELECTION = Draw(
    seed=12,
    voices=("nl+m5", "pt+f5", "en-us+m7", "sv+f3"),
    sentences=(
        "A large fawn jumped quickly over white zinc boxes near the harbour wall.",
        "Every evening the radio played old jazz records until well past midnight.",
        "Could you hand me the red cable? No, the short one, next to the amplifier.",
    ),
    note_parity=1,
)
HELD_OUT = Draw(
    seed=13,
    voices=("en+m7", "en-us+f5", "de+f2", "fr+m1", "pl+m3", "fi+f4"),
    sentences=(
        "How razorback jumping frogs can level six piqued gymnasts.",
        "The bass player missed the first chorus because his strap broke on stage.",
        "Listen to the quiet hiss of the tape between the songs on the second side.",
        "Four thousand three hundred and twelve steps lead up to the old lighthouse.",
    ),
    note_parity=1,
)


def speech_available():
    return shutil.which("espeak-ng") is not None and shutil.which("sox") is not None


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def draw_notes(rng, draw, low, high, count):
    """`count` MIDI notes in [low, high] on the draw's own semitones, moving by small steps like a tune."""
    choices = np.arange(low + (low + draw.note_parity) % 2, high + 1, 2)
    index = rng.integers(len(choices))
    notes = []
    for _ in range(count):
        notes.append(int(choices[index]))
        index = int(np.clip(index + rng.integers(-3, 4), 0, len(choices) - 1))
    return notes


def band_limited(clip, fs):
    """Nothing above the audio band: the networks run on host audio that ends near 20 kHz."""
    spectrum = np.fft.rfft(clip)
    spectrum[np.fft.rfftfreq(len(clip), 1.0 / fs) > data.top_frequency(fs)] = 0.0
    return np.fft.irfft(spectrum, len(clip))


def note_times(rng, length, fs, count, legato):
    """Onsets and lengths (samples) of `count` notes filling a clip, the first one possibly cut in."""
    beat = int(fs * 60.0 / rng.uniform(70.0, 150.0) / rng.choice([1, 2]))
    onsets = [-int(rng.uniform(0.0, 1.0) * beat)]
    for _ in range(count - 1):
        onsets.append(onsets[-1] + beat * int(rng.choice([1, 1, 2, 3])))
    lengths = [int(beat * (rng.uniform(0.9, 1.2) if legato else rng.uniform(0.3, 0.9))) for _ in onsets]
    lengths[-1] = max(lengths[-1], length - onsets[-1])
    return onsets, lengths


def harmonic_voice(rng, length, fs, f0, amplitudes_at, vibrato_cents=0.0, vibrato_hz=5.5):
    """Sum of harmonics of a (vibrating) pitch; `amplitudes_at(freqs)` gives each harmonic's level."""
    t = np.arange(length) / fs
    wobble = 2.0 ** (vibrato_cents / 1200.0 * np.sin(2 * np.pi * vibrato_hz * t + rng.uniform(0, 2 * np.pi)))
    phase = 2 * np.pi * np.cumsum(f0 * wobble) / fs
    harmonics = np.arange(1, int(data.top_frequency(fs) / (f0 * 1.03)) + 1)
    levels = amplitudes_at(harmonics * f0)
    out = np.zeros(length)
    for k, level in zip(harmonics, levels):
        out += level * np.sin(k * phase + rng.uniform(0, 2 * np.pi))
    return out


def resonances(freqs, centres, widths, gains):
    """A smooth spectral envelope: a few resonance peaks on a gently falling floor."""
    envelope = 0.02 * np.ones_like(freqs)
    for centre, width, gain in zip(centres, widths, gains):
        envelope += gain / (1.0 + ((freqs - centre) / width) ** 2)
    return envelope


VOWELS = ((800, 1150, 2900), (400, 1600, 2700), (350, 2000, 2800), (450, 800, 2830), (325, 700, 2530))


def note_envelope(length, fs, attack_s, release_s):
    t = np.arange(length) / fs
    return np.minimum(1.0, t / attack_s) * np.minimum(1.0, (length / fs - t) / release_s).clip(0.0, 1.0)


def place_notes(rng, length, fs, draw, low, high, make_note, legato):
    clip = np.zeros(length)
    onsets, lengths = note_times(rng, length, fs, int(rng.integers(2, 6)), legato)
    for note, onset, note_length in zip(draw_notes(rng, draw, low, high, len(onsets)), onsets, lengths):
        data.add_at_onset(clip, make_note(midi_hz(note), note_length), onset)
    return clip


def singing(rng, length, fs, draw):
    """A sung line: vowels with formants, vibrato that sets in after the attack, breath noise."""
    def note(f0, note_length):
        formants = VOWELS[rng.integers(len(VOWELS))]
        envelope = lambda freqs: resonances(freqs, formants, (80, 100, 150), (1.0, 0.5, 0.25)) / np.sqrt(freqs / f0)
        voice = harmonic_voice(rng, note_length, fs, f0, envelope, vibrato_cents=rng.uniform(10, 60))
        breath = data.coloured_noise(rng, note_length, fs, 1500, 8000) * 0.02
        return (voice / (np.max(np.abs(voice)) + 1e-12) + breath) * note_envelope(note_length, fs, 0.04, 0.08)
    return place_notes(rng, length, fs, draw, 48, 79, note, legato=True)


def karplus_strong(rng, f0, length, fs, brightness, sustain):
    """A plucked string: a noise burst circulating through a delay line with an averaging loss."""
    period = max(2, int(round(fs / f0)))
    burst = data.coloured_noise(rng, period + 1, fs, 20.0, brightness * fs / 2)
    out = np.zeros(length + period + 1)
    out[:period + 1] = burst
    for start in range(period + 1, len(out), period):
        stop = min(start + period, len(out))
        n = np.arange(start, stop)
        out[n] = sustain * 0.5 * (out[n - period] + out[n - period - 1])
    return out[period + 1:]


def pluck(rng, length, fs, draw):
    def note(f0, note_length):
        return karplus_strong(rng, f0, note_length, fs, rng.uniform(0.1, 0.45), rng.uniform(0.990, 0.9995))
    return place_notes(rng, length, fs, draw, 40, 88, note, legato=False)


def bowed(rng, length, fs, draw):
    """A bowed string: a sawtooth through body resonances, slow bow attack, vibrato and bow noise."""
    body = (rng.uniform(250, 300), rng.uniform(400, 500), rng.uniform(2500, 3200))

    def note(f0, note_length):
        envelope = lambda freqs: resonances(freqs, body, (60, 120, 600), (0.6, 0.8, 0.4)) / (freqs / f0)
        voice = harmonic_voice(rng, note_length, fs, f0, envelope, vibrato_cents=rng.uniform(5, 25),
                               vibrato_hz=rng.uniform(4.5, 6.5))
        noise = data.coloured_noise(rng, note_length, fs, 2000, 9000) * 0.01
        return (voice / (np.max(np.abs(voice)) + 1e-12) + noise) * note_envelope(note_length, fs, rng.uniform(0.03, 0.2), 0.1)
    return place_notes(rng, length, fs, draw, 36, 84, note, legato=True)


def bass_spectrum(shape, f0, cutoff):
    """The harmonics' levels of a bass note: 0 a sine, 1 a saw and 2 a square, both low-passed at `cutoff`."""
    if shape == 0:
        return lambda freqs: (freqs < 1.5 * f0) * 1.0
    if shape == 1:
        return lambda freqs: f0 / freqs / (1.0 + (freqs / cutoff) ** 2)
    return lambda freqs: f0 / freqs * (np.round(freqs / f0) % 2 == 1) / (1.0 + (freqs / cutoff) ** 2)


def bass(rng, length, fs, draw):
    """A bass line from 30 to 170 Hz: sine, filtered saw, square or a picked string, short or legato."""
    shape = rng.integers(4)

    def note(f0, note_length):
        if shape == 3:
            return karplus_strong(rng, f0, note_length, fs, rng.uniform(0.005, 0.03), rng.uniform(0.995, 0.9995))
        envelope = bass_spectrum(shape, f0, rng.uniform(300, 2000))
        return harmonic_voice(rng, note_length, fs, f0, envelope) * note_envelope(note_length, fs, 0.003, 0.02)
    return place_notes(rng, length, fs, draw, 23, 53, note, legato=rng.random() < 0.5)


def sustained_bass(rng, length, fs, draw):
    """A sustained bass line from 40 to 100 Hz (an organ or synth bass, a held low string): notes held
    until the next, so the low fundamental carries the clip's energy for seconds, where the slow filters
    of some characters (a transformer's core, a coupling capacitor, a head bump) do their work."""
    shape = rng.integers(3)
    cutoff = rng.uniform(150, 800)
    onsets, _ = note_times(rng, length, fs, int(rng.integers(2, 6)), legato=True)
    ends = onsets[1:] + [length]
    clip = np.zeros(length)
    for note, onset, end in zip(draw_notes(rng, draw, 28, 43, len(onsets)), onsets, ends):
        if onset >= length:
            break
        f0 = midi_hz(note)
        note_length = end - onset + int(0.01 * fs)
        body = harmonic_voice(rng, note_length, fs, f0, bass_spectrum(shape, f0, cutoff)) * \
            note_envelope(note_length, fs, 0.01, 0.01)
        data.add_at_onset(clip, body, onset)
    return clip


def drum_voice(rng, length, fs, kind):
    t = np.arange(length) / fs
    if kind == "kick":
        pitch = rng.uniform(40, 60) + rng.uniform(80, 150) * np.exp(-t / rng.uniform(0.01, 0.04))
        click = data.coloured_noise(rng, length, fs, 1000, 6000) * np.exp(-t / 0.002) * 0.3
        return np.sin(2 * np.pi * np.cumsum(pitch) / fs) * np.exp(-t / rng.uniform(0.1, 0.4)) + click
    if kind == "tom":
        pitch = rng.uniform(80, 250) * (1.0 + 0.3 * np.exp(-t / 0.05))
        return np.sin(2 * np.pi * np.cumsum(pitch) / fs) * np.exp(-t / rng.uniform(0.1, 0.3))
    if kind == "snare":
        tone = np.sin(2 * np.pi * rng.uniform(160, 240) * t) * np.exp(-t / 0.04)
        return 0.5 * tone + data.coloured_noise(rng, length, fs, 600, data.top_frequency(fs)) * np.exp(-t / rng.uniform(0.05, 0.2))
    if kind == "clap":
        bursts = sum(np.exp(-np.clip(t - d, 0, None) / 0.006) * (t >= d) for d in (0.0, 0.01, 0.02, 0.03))
        return data.coloured_noise(rng, length, fs, 800, 6000) * bursts * np.exp(-t / 0.15)
    if kind == "shaker":
        return data.coloured_noise(rng, length, fs, 4000, data.top_frequency(fs)) * np.sin(np.pi * np.clip(t / 0.06, 0, 1)) * 0.5
    # Closed or open hi-hat, ride or crash: bright noise with a metallic ring.
    decay = rng.choice([0.02, 0.05, 0.3, 0.8])
    ring = sum(np.sin(2 * np.pi * f * t) for f in rng.uniform(3000, 9000, 6)) / 6
    return (data.coloured_noise(rng, length, fs, 5000, data.top_frequency(fs)) + 0.3 * ring) * np.exp(-t / decay)


def drums(rng, length, fs, draw):
    """A pattern on a sixteenth-note grid: kick, snare or clap, hats, now and then toms, a shaker or a cymbal."""
    step = int(fs * 60.0 / rng.uniform(70.0, 170.0) / 4)
    clip = np.zeros(length)
    offset = -int(rng.integers(0, 16)) * step
    for index in range(-(offset // step) + length // step + 1):
        onset = offset + index * step
        beat = index % 16
        hits = []
        if beat in (0, 8) or (beat in (6, 10, 14) and rng.random() < 0.3):
            hits.append("kick")
        if beat in (4, 12):
            hits.append("snare" if rng.random() < 0.8 else "clap")
        if beat % 2 == 0 or rng.random() < 0.3:
            hits.append("hat")
        if rng.random() < 0.08:
            hits.append(rng.choice(["tom", "shaker"]))
        for hit in hits:
            data.add_at_onset(clip, drum_voice(rng, length, fs, hit) * rng.uniform(0.5, 1.0), onset)
    return clip


def sweep_noise(rng, length, fs, draw):
    """A sine sweep, white or pink noise bursts, or both."""
    t = np.arange(length) / fs
    choice = rng.integers(3)
    out = np.zeros(length)
    if choice != 1:
        out += data.sweep(rng, length, fs)
    if choice != 0:
        spectrum = np.fft.rfft(rng.standard_normal(length))
        freqs = np.fft.rfftfreq(length, 1.0 / fs)
        pink = rng.random() < 0.6
        spectrum *= ((freqs > 20.0) & (freqs < data.top_frequency(fs))) / np.sqrt(np.maximum(freqs, 20.0) if pink else 1.0)
        noise = np.fft.irfft(spectrum, length)
        gate = np.ones(length)
        if rng.random() < 0.7:
            period = rng.uniform(0.1, 0.4)
            gate = ((t + rng.uniform(0, period)) % period < period * rng.uniform(0.3, 0.8)).astype(float)
            gate = np.convolve(gate, np.ones(int(0.002 * fs)) / int(0.002 * fs), mode="same")
        out += noise / (np.max(np.abs(noise)) + 1e-12) * gate
    return out


def normalised(clip):
    return clip / (np.max(np.abs(clip)) + 1e-12)


def mix(rng, length, fs, draw):
    """A band: drums and bass, with chords (plucked or bowed) and a sung line at their own levels."""
    stems = [drums(rng, length, fs, draw), bass(rng, length, fs, draw),
             (pluck if rng.random() < 0.5 else bowed)(rng, length, fs, draw)]
    if rng.random() < 0.7:
        stems.append(singing(rng, length, fs, draw))
    return sum(normalised(stem) * rng.uniform(0.3, 1.0) for stem in stems)


def rendered_speech(rng, fs, draw):
    """One sentence spoken by one of the draw's voices at a random speed and pitch, at rate fs."""
    voice = draw.voices[rng.integers(len(draw.voices))]
    sentence = draw.sentences[rng.integers(len(draw.sentences))]
    speak = ["espeak-ng", "-v", voice, "-s", str(int(rng.uniform(130, 200))), "-p", str(int(rng.uniform(25, 75))),
             "--stdout", sentence]
    convert = ["sox", "-t", "wav", "-", "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-r", str(fs), "-",
               "rate", "-v"]
    if rng.random() < 0.4:
        convert += ["reverb", str(int(rng.uniform(10, 60))), "50", str(int(rng.uniform(20, 80)))]
    wave = subprocess.run(speak, check=True, capture_output=True).stdout
    raw = subprocess.run(convert, input=wave, check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.float32).astype(np.float64)


def speech(rng, length, fs, draw):
    """A stretch of speech: a window of a rendered sentence, or its start or end with silence around it."""
    spoken = rendered_speech(rng, fs, draw)
    padded = np.concatenate([np.zeros(length // 4), spoken, np.zeros(length // 4)])
    start = int(rng.integers(0, max(1, len(padded) - length)))
    return np.pad(padded[start:start + length], (0, max(0, length - len(padded))))


GENERATORS = dict(speech=speech, singing=singing, pluck=pluck, bowed=bowed, drums=drums, bass=bass,
                  sustained_bass=sustained_bass, mix=mix, sweep_noise=sweep_noise)


def clip(kind, rng, length, fs, draw):
    """One clip of the given kind, band-limited and scaled to a peak of 1."""
    body = GENERATORS[kind](rng, length, fs, draw)
    if np.max(np.abs(body)) < 1e-9:
        body = data.sweep(rng, length, fs)  # a speech window of pure silence: never a silent clip
    return normalised(band_limited(body, fs))


def tone_burst(rng, length, fs, low_hz=60.0, high_hz=5000.0):
    """A bare sine of a random pitch for the whole length (5 ms or more), with 0.5 ms edges."""
    t = np.arange(length) / fs
    edges = np.minimum(1.0, np.minimum(t, length / fs - t) / 0.0005)
    return np.sin(2 * np.pi * np.exp(rng.uniform(np.log(low_hz), np.log(high_hz))) * t) * edges


def lead_in(rng, length, fs, draw):
    """A loud passage of any kind: a programme clip of one of the KINDS, or one in five times a tone burst."""
    if rng.random() < 0.2:
        return tone_burst(rng, length, fs)
    return clip(KINDS[rng.integers(len(KINDS))], rng, length, fs, draw)


# The loud passages of a sequence reach the top of the drive range; what follows them is quiet.
SEQUENCE_LOUD_PEAKS_DB = (-18.0, 12.0)
SEQUENCE_QUIET_PEAKS_DB = (-50.0, -20.0)


def loud_silence_quiet(rng, length, fs, draw):
    """Loud passages (5 ms to 0.8 s), each followed by silence (none, or up to 0.7 s) and then quiet sound
    (a tone or a programme clip, 0.1 to 0.6 s), again and again through the clip. After a loud passage
    a network's state must come back with its target's: a network that settles into a second state
    plays everything quiet afterwards at the wrong level, which material at one level cannot show.
    Passages that go straight from loud to quiet are the tone steps by which a compressor's release
    is heard, and quiet to loud its attack."""
    out = np.zeros(length)
    position = int(rng.uniform(0.0, 0.2) * fs)
    while position < length:
        loud = int(fs * np.exp(rng.uniform(np.log(0.005), np.log(0.8))))
        silence = 0 if rng.random() < 0.25 else int(fs * rng.uniform(0.02, 0.7))
        quiet = int(fs * rng.uniform(0.1, 0.6))
        passage = data.scale_to_peak(lead_in(rng, loud, fs, draw), rng.uniform(*SEQUENCE_LOUD_PEAKS_DB))
        data.add_at_onset(out, passage, position)
        after = tone_burst(rng, quiet, fs) if rng.random() < 0.5 else \
            clip(KINDS[rng.integers(len(KINDS))], rng, quiet, fs, draw)
        data.add_at_onset(out, data.scale_to_peak(after, rng.uniform(*SEQUENCE_QUIET_PEAKS_DB)),
                          position + loud + silence)
        position += loud + silence + quiet
    return out


@dataclass(frozen=True)
class HeldOutSet:
    clips: np.ndarray  # [clip, sample] float32
    bands_db: tuple  # peak of each clip
    kinds: tuple  # kind of each clip


def held_out_set(fs, seconds, draw=HELD_OUT):
    """One clip of every kind in every band of BANDS_DB, each drawn afresh."""
    rng = np.random.default_rng(draw.seed)
    length = int(seconds * fs)
    clips, bands, kinds = [], [], []
    for band in BANDS_DB:
        for kind in KINDS:
            clips.append(data.scale_to_peak(clip(kind, rng, length, fs, draw), band))
            bands.append(band)
            kinds.append(kind)
    return HeldOutSet(np.stack(clips).astype(np.float32), tuple(bands), tuple(kinds))


# Shares of the kinds in training: speech and bass lines carried the largest misses, mixes are what most
# people play.
TRAINING_SHARES = dict(speech=0.2, singing=0.1, pluck=0.1, bowed=0.05, drums=0.1, bass=0.1, sustained_bass=0.1,
                       mix=0.15, sweep_noise=0.1)
BASS_HEAVY_SHARES = dict(TRAINING_SHARES, bass=0.15, sustained_bass=0.2, singing=0.05, pluck=0.05, sweep_noise=0.05)


def training_set(fs, clips, seconds, loud_share, shares=TRAINING_SHARES):
    """The training clips of data.training_set, with programme clips of every kind in its mixed slots and
    loud-silence-quiet sequences of them in its sequence slots."""
    weights = [shares[kind] for kind in KINDS]

    def training_clip(rng, length, fs):
        return clip(KINDS[rng.choice(len(KINDS), p=weights)], rng, length, fs, TRAINING)

    def sequence_clip(rng, length, fs):
        return loud_silence_quiet(rng, length, fs, TRAINING)
    return data.training_set(fs, clips, seconds, loud_share, mixed_clip=training_clip, sequence_clip=sequence_clip)
