"""The measures of behaviour over time see the faults they are for: a second resting state after a loud
passage, a gain that moves faster or slower than its target's, a gain that moves within the waveform."""
import unittest

import numpy as np

import behaviour
import targets

FS = 48000
BUS = targets.TYPES["H"]


def following_gain(x, fs, attack_s, release_s, threshold=0.1, ratio=4.0):
    """A compressor whose gain in dB follows its static curve through a one-pole smoother (attack while the
    reduction grows, release while it shrinks): its times are those of the smoother, by construction."""
    period = int(fs / behaviour.TONE_HZ)
    peaks = np.abs(x).reshape(x.shape[0], -1, period).max(axis=2, keepdims=True)
    envelope = np.repeat(peaks, period, axis=2).reshape(x.shape)
    wanted = -np.maximum(0.0, 20 * np.log10(envelope / threshold)) * (1 - 1 / ratio)
    attack, release = targets.smoothing(fs, attack_s), targets.smoothing(fs, release_s)
    gain = np.zeros(x.shape[0])
    out = np.empty_like(x)
    for n in range(x.shape[1]):
        gain = gain + np.where(wanted[:, n] < gain, attack, release) * (wanted[:, n] - gain)
        out[:, n] = x[:, n] * 10 ** (gain / 20)
    return out


class LatchTest(unittest.TestCase):
    def test_a_second_resting_state_shows_as_an_offset_on_the_quiet_tone(self):
        material = behaviour.latch_material(FS, BUS, bands=(-20, 6))
        reference = BUS(material.clips, FS)
        # A network that stays 3 dB down once anything passed -9 dBFS, and one that does not.
        tripped = np.maximum.accumulate(np.abs(material.clips), axis=1) > 10 ** (-9 / 20)
        latched = reference * np.where(tripped, 10 ** (-3 / 20), 1.0)
        offsets = behaviour.latch_offsets_db(latched, reference, material, FS)
        for (kind, band), offset in zip(material.labels, offsets):
            with self.subTest(kind=kind, band=band):
                self.assertAlmostEqual(offset, -3.0 if band == 6 else 0.0, delta=1e-6)
        np.testing.assert_allclose(behaviour.tail_errors(latched, reference, material)[offsets < -1],
                                   (1 - 10 ** (-3 / 20)) ** 2, rtol=1e-6)

    def test_silence_lasts_five_of_the_slowest_time_constants(self):
        # (type, its slowest time constant in seconds): a detector's release, a bias leak, a filter's memory
        for letter, seconds in (("H", 0.06), ("D", 0.07), ("A", 0.04), ("F", 1 / (2 * np.pi * 8)),
                                ("G", 1e-6 * (2200 + 22000))):
            with self.subTest(type=letter):
                material = behaviour.latch_material(FS, targets.TYPES[letter], bands=(0,))
                silence = material.tone_start - int(behaviour.LEAD_IN_SECONDS * FS)
                self.assertEqual(silence, int(5 * seconds * FS))
                self.assertEqual(np.max(np.abs(material.clips[:, material.tone_start - silence:material.tone_start])), 0.0)


class TrainingStepTest(unittest.TestCase):
    def test_every_step_comes_down_to_its_rest_for_longer_than_the_release(self):
        slow = targets.Target("bus", 0.0, dict(release_ms=50.0))
        clips = behaviour.training_steps(FS, slow, seed=1)
        release = int(behaviour.STEP_RELEASE_TIME_CONSTANTS * 0.05 * FS)
        period = int(FS / behaviour.TRAINING_STEP_HZ[0])
        for clip in clips:
            peaks = np.abs(clip[:len(clip) // period * period]).reshape(-1, period).max(axis=1)
            rest, loud = peaks[0], peaks.max()
            self.assertGreater(loud, 1.5 * rest)
            self.assertTrue(np.allclose(peaks[-release // period:], rest, rtol=0.1))
            self.assertLessEqual(20 * np.log10(loud), max(behaviour.TRAINING_STEP_TO_DB) + 0.01)


class TimingTest(unittest.TestCase):
    def test_tone_steps_read_a_smoothed_gain_in_its_own_time(self):
        attack, release = 0.005, 0.05
        slow = targets.Target("bus", 0.0, dict(release_ms=1000 * release))
        material = behaviour.step_material(FS, slow)
        output = following_gain(material.clips.astype(np.float64), FS, attack, release)
        for level, (measured_attack, measured_release, change) in zip(material.levels_db,
                                                                       behaviour.step_times(output, material, FS)):
            with self.subTest(level=level):
                self.assertAlmostEqual(change, (level + 20) * 0.75, delta=0.1)
                self.assertAlmostEqual(measured_attack, attack, delta=0.15 * attack)
                self.assertAlmostEqual(measured_release, release, delta=0.05 * release)

    def test_a_gain_that_moves_at_once_misses_and_an_equal_one_does_not(self):
        slow = targets.Target("bus", 0.0, dict(release_ms=50.0))
        material = behaviour.step_material(FS, slow)
        clips = material.clips.astype(np.float64)
        timed = behaviour.step_times(following_gain(clips, FS, 0.005, 0.05), material, FS)
        instant = behaviour.step_times(following_gain(clips, FS, 1e-5, 1e-5), material, FS)
        self.assertEqual(behaviour.timing_misses(timed, timed), {level: 0.0 for level in material.levels_db})
        self.assertTrue(all(miss > 0.9 for miss in behaviour.timing_misses(instant, timed).values()))

    def test_steps_that_hardly_move_the_target_are_not_timed(self):
        # (attack, release, gain change dB) per level: only the last moves the gain by a decibel or more.
        target_times = [(0.01, 0.05, 0.2), (0.01, 0.05, 0.9), (0.01, 0.05, 3.0)]
        network_times = [(0.0001, 0.0001, 0.2), (0.0001, 0.0001, 0.9), (0.012, 0.05, 3.0)]
        misses = behaviour.timing_misses(network_times, target_times)
        self.assertEqual(list(misses), [behaviour.STEP_LEVELS_DB[2]])
        self.assertAlmostEqual(misses[behaviour.STEP_LEVELS_DB[2]], 0.2)


class ThirdHarmonicTest(unittest.TestCase):
    def test_harmonics_below_the_floor_count_as_the_floor(self):
        # (network H3, target H3, miss in dB)
        for network, target, expected in ((-32.9, -68.9, 36.0), (-60.0, -64.0, 4.0), (-150.0, -85.0, 0.0),
                                          (-77.0, -120.0, 3.0)):
            with self.subTest(network=network, target=target):
                self.assertAlmostEqual(behaviour.third_harmonic_miss_db([0, 0, network], [0, 0, target]), expected)


if __name__ == "__main__":
    unittest.main()
