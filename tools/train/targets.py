"""The eight characters the networks learn, as small circuit-inspired processes.

Each character is a function `process(x, fs, **params)` over a float64 array of
clips [clip, sample] that returns the unscaled output. Every character has
memory (coupling capacitors, detectors, flux, emphasis filters) with time
constants of at most tens of milliseconds, so a 40-unit LSTM at 96 kHz can hold
it. The per-sample recursions run over time with all clips side by side, which
keeps pure numpy fast enough.

A `Target` couples a character and its parameters with a small-signal gain:
the output is scaled so that a quiet 1 kHz sine comes out with exactly that
gain, which lets the automatic gain keep the level when the type changes.
"""
from dataclasses import dataclass, field
import numpy as np


def smoothing(fs, seconds):
    """Per-sample coefficient of a one-pole smoother with the given time constant."""
    return 1.0 - np.exp(-1.0 / (fs * seconds))


def soft_asymmetric(u, positive_knee, negative_knee):
    """tanh saturation with a different knee per polarity; unit slope and zero curvature at 0."""
    return np.where(u >= 0, np.tanh(u * positive_knee) / positive_knee, np.tanh(u * negative_knee) / negative_knee)


def first_order_shelf(fs, corner_hz, gain_db):
    """Bilinear high shelf (b0, b1, a1) with unity gain at DC and `gain_db` at high frequencies."""
    k = np.tan(np.pi * corner_hz / fs)
    g = 10.0 ** (gain_db / 20.0)
    norm = 1.0 + k
    return (g + k) / norm, (k - g) / norm, (k - 1.0) / norm


def inverse_first_order(coefficients):
    """The first-order filter that exactly undoes `coefficients`: numerator and denominator swapped."""
    b0, b1, a1 = coefficients
    return 1.0 / b0, a1 / b0, b1 / b0


def first_order_filter(x, coefficients):
    b0, b1, a1 = coefficients
    y = np.empty_like(x)
    previous_x = np.zeros(x.shape[0])
    previous_y = np.zeros(x.shape[0])
    for n in range(x.shape[1]):
        current = x[:, n]
        previous_y = b0 * current + b1 * previous_x - a1 * previous_y
        previous_x = current
        y[:, n] = previous_y
    return y


def one_pole_lowpass(fs, corner_hz):
    k = np.tan(np.pi * corner_hz / fs)
    return k / (1.0 + k), k / (1.0 + k), (k - 1.0) / (1.0 + k)


def peaking_biquad(fs, centre_hz, q, gain_db):
    """Audio-EQ-cookbook peaking filter as (b0, b1, b2, a1, a2)."""
    a = 10.0 ** (gain_db / 40.0)
    w = 2.0 * np.pi * centre_hz / fs
    alpha = np.sin(w) / (2.0 * q)
    a0 = 1.0 + alpha / a
    return ((1.0 + alpha * a) / a0, -2.0 * np.cos(w) / a0, (1.0 - alpha * a) / a0,
            -2.0 * np.cos(w) / a0, (1.0 - alpha / a) / a0)


def biquad_filter(x, coefficients):
    b0, b1, b2, a1, a2 = coefficients
    y = np.empty_like(x)
    s1 = np.zeros(x.shape[0])
    s2 = np.zeros(x.shape[0])
    for n in range(x.shape[1]):
        current = x[:, n]
        out = b0 * current + s1
        s1 = b1 * current - a1 * out + s2
        s2 = b2 * current - a2 * out
        y[:, n] = out
    return y


def triode_with_bias_shift(x, fs, drive, grid_charge_ms, bias_leak_ms, positive_knee, negative_knee):
    """Triode stage whose grid coupling capacitor charges on positive peaks (grid current) and
    leaks back slowly, so loud passages shift the operating point and change the even harmonics."""
    charge = smoothing(fs, grid_charge_ms / 1000.0)
    leak = smoothing(fs, bias_leak_ms / 1000.0)
    bias = np.zeros(x.shape[0])
    y = np.empty_like(x)
    for n in range(x.shape[1]):
        u = drive * x[:, n] - bias
        y[:, n] = soft_asymmetric(u, positive_knee, negative_knee) - soft_asymmetric(-bias, positive_knee, negative_knee)
        bias = bias + charge * np.maximum(u, 0.0) - leak * bias
    return y / drive


def driven_tube(x, fs, drive, cathode_ms, cathode_depth, positive_knee, negative_knee, miller_hz):
    """Hot preamp stage: the cathode voltage follows the average plate current through the bypass
    capacitor and lowers the gain on sustained loud input; Miller capacitance rounds the top end."""
    follow = smoothing(fs, cathode_ms / 1000.0)
    cathode = np.zeros(x.shape[0])
    y = np.empty_like(x)
    for n in range(x.shape[1]):
        u = drive * x[:, n] - cathode
        plate = soft_asymmetric(u, positive_knee, negative_knee)
        y[:, n] = plate - soft_asymmetric(-cathode, positive_knee, negative_knee)
        cathode = cathode + follow * (cathode_depth * np.abs(plate) - cathode)
    return first_order_filter(y, one_pole_lowpass(fs, miller_hz)) / drive


def tape(x, fs, emphasis_hz, emphasis_db, saturation, head_bump_hz, head_bump_db, head_bump_q):
    """Record pre-emphasis, magnetic saturation, playback de-emphasis (the exact inverse shelf) and
    the low-frequency head bump of the playback head."""
    emphasis = first_order_shelf(fs, emphasis_hz, emphasis_db)
    emphasised = first_order_filter(x, emphasis)
    saturated = np.tanh(emphasised * saturation) / saturation
    flat = first_order_filter(saturated, inverse_first_order(emphasis))
    return biquad_filter(flat, peaking_biquad(fs, head_bump_hz, head_bump_q, head_bump_db))


def optical_compressor(x, fs, threshold, attack_ms, release_ms, exponent, gain_floor):
    """Feedback compressor: the light cell follows the gain stage's own output (fast attack, slower
    release) and its resistance lowers the gain smoothly; no hard knee anywhere. The cell's
    resistance cannot fall below its floor, so the gain never drops below `gain_floor`."""
    attack = smoothing(fs, attack_ms / 1000.0)
    release = smoothing(fs, release_ms / 1000.0)
    light = np.zeros(x.shape[0])
    y = np.empty_like(x)
    for n in range(x.shape[1]):
        gain = gain_floor + (1.0 - gain_floor) * (1.0 + (light / threshold) ** 2) ** (-exponent)
        out = gain * x[:, n]
        y[:, n] = out
        level = np.abs(out)
        light = light + np.where(level > light, attack, release) * (level - light)
    return y


def fet_limiter(x, fs, threshold, attack_ms, release_ms, exponent, gain_floor, output_drive):
    """Fast feedback limiter whose gain element is a FET; the gain moves within the waveform at
    fast attack, and the symmetric output stage adds odd harmonics. The FET's on-resistance
    limits the gain reduction to `gain_floor`."""
    attack = smoothing(fs, attack_ms / 1000.0)
    release = smoothing(fs, release_ms / 1000.0)
    envelope = np.zeros(x.shape[0])
    y = np.empty_like(x)
    for n in range(x.shape[1]):
        gain = gain_floor + (1.0 - gain_floor) * (1.0 + (envelope / threshold) ** 4) ** (-exponent)
        out = gain * x[:, n]
        y[:, n] = np.tanh(out * output_drive) / output_drive
        level = np.abs(out)
        envelope = envelope + np.where(level > envelope, attack, release) * (level - envelope)
    return y


def transformer(x, fs, corner_hz, saturation_flux):
    """Output transformer fed from a source resistance: the magnetising current grows steeply
    once the core flux (the integral of the winding voltage) nears saturation, so loud low
    frequencies lose level and gain odd harmonics while the rest passes."""
    dt = 1.0 / fs
    omega = 2.0 * np.pi * corner_hz
    flux = np.zeros(x.shape[0])
    y = np.empty_like(x)
    for n in range(x.shape[1]):
        ratio4 = (flux / saturation_flux) ** 4
        magnetising = omega * flux * (1.0 + ratio4)
        stiffness = omega * (1.0 + 5.0 * ratio4)
        # Linearly implicit step: the saturated core is stiff, an explicit step would ring.
        out = (x[:, n] - magnetising) / (1.0 + stiffness * dt)
        y[:, n] = out
        flux = flux + dt * out
    return y


def diode_clipper(x, fs, drive, resistor, capacitor, coupling_capacitor, bleed_resistor, saturation_current,
                  thermal_voltage, series_diodes_negative):
    """The classic clipper: coupling capacitor, series resistor, and a capacitor in parallel with
    one diode one way and a string of diodes the other. The unequal strings make the coupling
    capacitor charge on loud passages (a slow bias shift); a bleed resistor across the diodes lets
    it discharge again within tens of milliseconds (through the diodes alone it would take minutes,
    holding a DC offset long after the music). Trapezoidal rule, Newton solve per sample."""
    dt = 1.0 / fs
    clips = x.shape[0]
    voltage = np.zeros(clips)
    coupling = np.zeros(clips)
    previous_slope = np.zeros(clips)
    negative_vt = thermal_voltage * series_diodes_negative

    def diode_exponentials(v):
        """The exponential terms of the diode and of the string at node voltage v: one Newton step needs them
        for the current and for the conductance, so they are computed once for both."""
        return np.exp(np.minimum(v / thermal_voltage, 60.0)), np.exp(np.minimum(-v / negative_vt, 60.0))

    def node_current(v, diode, string):
        """Current leaving the clipping node through the diodes and the bleed resistor."""
        return saturation_current * (diode - 1.0) - saturation_current * (string - 1.0) + v / bleed_resistor

    def node_conductance(diode, string):
        return saturation_current / thermal_voltage * diode + saturation_current / negative_vt * string \
            + 1.0 / bleed_resistor

    y = np.empty_like(x)
    for n in range(x.shape[1]):
        source = drive * x[:, n] - coupling
        guess = voltage
        for _ in range(4):
            exponentials = diode_exponentials(guess)
            slope = ((source - guess) / resistor - node_current(guess, *exponentials)) / capacitor
            residual = guess - voltage - 0.5 * dt * (slope + previous_slope)
            derivative = 1.0 + 0.5 * dt * (1.0 / resistor + node_conductance(*exponentials)) / capacitor
            # The step limited to 0.1 V; np.clip's argument handling would cost more than the arithmetic here.
            guess = guess - np.minimum(np.maximum(residual / derivative, -0.1), 0.1)
        voltage = guess
        previous_slope = ((source - voltage) / resistor - node_current(voltage, *diode_exponentials(voltage))) \
            / capacitor
        coupling = coupling + dt * (source - voltage) / resistor / coupling_capacitor
        y[:, n] = voltage
    return y / drive


def bus_compressor(x, fs, threshold_db, ratio, knee_db, range_db, attack_ms, release_ms, console_drive):
    """Feed-forward VCA bus compressor with an RMS detector and a soft knee, followed by the
    gently asymmetric saturation of a console's summing amplifier. The control voltage is
    soft-limited, so the gain reduction approaches `range_db` and never exceeds it."""
    attack = smoothing(fs, attack_ms / 1000.0)
    release = smoothing(fs, release_ms / 1000.0)
    power = np.zeros(x.shape[0])
    y = np.empty_like(x)
    slope = 1.0 - 1.0 / ratio
    for n in range(x.shape[1]):
        sample = x[:, n]
        squared = sample * sample
        power = power + np.where(squared > power, attack, release) * (squared - power)
        over = 10.0 * np.log10(power + 1e-12) - threshold_db
        knee = np.clip(over + knee_db / 2.0, 0.0, knee_db)
        reduction_db = np.where(over > knee_db / 2.0, slope * over, slope * knee * knee / (2.0 * knee_db))
        reduction_db = range_db * np.tanh(reduction_db / range_db)
        gained = sample * 10.0 ** (-reduction_db / 20.0)
        y[:, n] = soft_asymmetric(gained * console_drive, 1.0, 0.8) / console_drive
    return y


CHARACTERS = {
    "triode": triode_with_bias_shift,
    "tube": driven_tube,
    "tape": tape,
    "optical": optical_compressor,
    "fet": fet_limiter,
    "transformer": transformer,
    "diode": diode_clipper,
    "bus": bus_compressor,
}


# The memory of the characters that state no time in milliseconds: the decay of the head bump's
# resonance, the transformer's corner, the coupling capacitor discharging through the bleed resistor.
FILTER_TIME_CONSTANTS = {
    "tape": lambda p: p["head_bump_q"] / (np.pi * p["head_bump_hz"]),
    "transformer": lambda p: 1.0 / (2.0 * np.pi * p["corner_hz"]),
    "diode": lambda p: p["coupling_capacitor"] * (p["resistor"] + p["bleed_resistor"]),
}


def slowest_time_constant(character, params):
    """Seconds: the slowest of a character's stated times (a detector's release, a bias leak) or filters."""
    stated = max((value / 1000.0 for key, value in params.items() if key.endswith("_ms")), default=0.0)
    filtered = FILTER_TIME_CONSTANTS[character](params) if character in FILTER_TIME_CONSTANTS else 0.0
    return max(stated, filtered)


def sine_gain(process, fs, frequency=1000.0, amplitude=1e-4):
    """Magnitude of the steady-state response of `process` to a quiet sine."""
    n = np.arange(int(0.2 * fs))
    x = amplitude * np.sin(2 * np.pi * frequency * n / fs)
    y = process(x[None, :])[0]
    tail = slice(len(n) // 2, None)
    reference = np.exp(-2j * np.pi * frequency * n[tail] / fs)
    return abs(np.dot(y[tail], reference)) / abs(np.dot(x[tail], reference))


_MAKEUP_GAINS = {}


@dataclass(frozen=True)
class Target:
    character: str
    gain_db: float
    params: dict = field(default_factory=dict)

    @property
    def slowest_time_constant(self):
        return slowest_time_constant(self.character, self.params)

    def raw(self, x, fs):
        return CHARACTERS[self.character](x, fs, **self.params)

    def makeup(self, fs):
        # Measuring the small-signal gain runs the character sample by sample over a 0.2 s tone, which costs
        # more than most clips it scales: measured once per character, settings and rate.
        key = (self.character, self.gain_db, tuple(sorted(self.params.items())), fs)
        if key not in _MAKEUP_GAINS:
            _MAKEUP_GAINS[key] = 10.0 ** (self.gain_db / 20.0) / sine_gain(lambda x: self.raw(x, fs), fs)
        return _MAKEUP_GAINS[key]

    def __call__(self, x, fs):
        """Target output for clips x [clip, sample] (float64) at sample rate fs."""
        return self.makeup(fs) * self.raw(np.asarray(x, dtype=np.float64), fs)


TRIODE = dict(drive=1.6, grid_charge_ms=1.0, bias_leak_ms=40.0, positive_knee=0.9, negative_knee=0.45)
TUBE = dict(drive=4.0, cathode_ms=20.0, cathode_depth=0.35, positive_knee=1.0, negative_knee=0.55, miller_hz=9000.0)
TAPE = dict(emphasis_hz=3000.0, emphasis_db=8.0, saturation=1.4, head_bump_hz=70.0, head_bump_db=2.0, head_bump_q=1.0)
OPTICAL = dict(threshold=0.25, attack_ms=8.0, release_ms=70.0, exponent=0.75, gain_floor=0.25)
FET = dict(threshold=0.35, attack_ms=0.4, release_ms=50.0, exponent=0.75, gain_floor=0.25, output_drive=1.3)
TRANSFORMER = dict(corner_hz=8.0, saturation_flux=2.5e-3)
DIODE = dict(drive=2.2, resistor=2200.0, capacitor=10e-9, coupling_capacitor=1e-6, bleed_resistor=22e3,
             saturation_current=2.52e-9, thermal_voltage=0.04528, series_diodes_negative=2.0)
BUS = dict(threshold_db=-20.0, ratio=2.5, knee_db=8.0, range_db=10.0, attack_ms=10.0, release_ms=60.0,
           console_drive=0.8)

TYPES = {
    "A": Target("triode", -0.972616, TRIODE),
    "B": Target("tube", 9.06994, TUBE),
    "C": Target("tape", 5.01564, TAPE),
    "D": Target("optical", 5.54972, OPTICAL),
    "E": Target("fet", 3.60681, FET),
    "F": Target("transformer", 0.87384, TRANSFORMER),
    "G": Target("diode", 0.787531, DIODE),
    "H": Target("bus", 5.5622, BUS),
}


def variant(type_letter, **changes):
    """The character of a type with some parameters changed, at the type's small-signal gain."""
    base = TYPES[type_letter]
    return Target(base.character, base.gain_db, {**base.params, **changes})
