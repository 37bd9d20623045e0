"""The targets fix each type's level and character; these are the properties the plug-in relies on."""
import unittest

import numpy as np

import targets

FS = 96000


def tone(seconds, amplitude, frequency=1000.0):
    n = np.arange(int(seconds * FS))
    return amplitude * np.sin(2 * np.pi * frequency * n / FS)


class TargetTest(unittest.TestCase):
    def test_small_signal_gain_is_the_negated_type_offset(self):
        # The automatic gain subtracts these offsets; a type off by 0.1 dB jumps in level when chosen.
        offsets_db = dict(A=0.972616, B=-9.069940, C=-5.015640, D=-5.549720, E=-3.606810, F=-0.873840,
                          G=-0.787531, H=-5.562200)
        for letter, offset in offsets_db.items():
            with self.subTest(type=letter):
                target = targets.TYPES[letter]
                gain = targets.sine_gain(lambda x: target(x, FS), FS)
                self.assertAlmostEqual(20 * np.log10(gain), -offset, places=4)

    def test_every_type_has_memory(self):
        # A quiet probe tone must come out differently after a loud burst than after silence,
        # otherwise a static curve would do and the network has nothing to learn over time.
        probe = tone(0.01, 0.05)
        after_silence = np.concatenate([np.zeros(int(0.1 * FS)), probe])
        after_burst = np.concatenate([tone(0.1, 3.0, 110.0), probe])
        for letter, target in targets.TYPES.items():
            with self.subTest(type=letter):
                quiet = target(after_silence[None, :], FS)[0, -len(probe):]
                loud = target(after_burst[None, :], FS)[0, -len(probe):]
                self.assertGreater(np.sqrt(np.mean((quiet - loud) ** 2)) / np.sqrt(np.mean(quiet ** 2)), 0.01)

    def test_silence_stays_silent_and_loud_input_stays_finite(self):
        clips = np.stack([np.zeros(4800), tone(0.05, 4.0, 40.0), np.sign(tone(0.05, 4.0, 3000.0)) * 4.0])
        for letter, target in targets.TYPES.items():
            with self.subTest(type=letter):
                y = target(clips, FS)
                self.assertEqual(np.max(np.abs(y[0])), 0.0)
                self.assertTrue(np.all(np.isfinite(y)))
                self.assertLess(np.max(np.abs(y)), 16.0)

    def test_loud_input_is_shaped(self):
        # At +6 dBFS every type departs from its small-signal gain: it saturates or compresses.
        # 50 Hz, because the transformer only saturates at low frequencies.
        x = tone(0.2, 2.0, 50.0)
        for letter, target in targets.TYPES.items():
            with self.subTest(type=letter):
                gain = 10 ** (target.gain_db / 20)
                y = target(x[None, :], FS)[0, len(x) // 2:]
                linear = gain * x[len(x) // 2:]
                self.assertLess(np.sqrt(np.mean(y ** 2)), 0.97 * np.sqrt(np.mean(linear ** 2)))

    def test_polarity_rule_matches_each_character(self):
        # Training turns the symmetric characters' material upside down at random; that is only
        # right where the target is an odd function, and the others must really be asymmetric.
        from catalog import SYMMETRIC_TYPES
        x = np.stack([tone(0.05, 2.0, 110.0), tone(0.05, 0.3, 3000.0)])
        for letter, target in targets.TYPES.items():
            with self.subTest(type=letter):
                y = target(x, FS)
                mismatch = np.max(np.abs(target(-x, FS) + y)) / np.max(np.abs(y))
                if letter in SYMMETRIC_TYPES:
                    self.assertLess(mismatch, 1e-9)
                else:
                    self.assertGreater(mismatch, 1e-3)

    def test_tape_de_emphasis_undoes_its_pre_emphasis(self):
        # Quiet sines see no saturation: above the head bump the tape is flat. The two shelves once shared a
        # pole, which left a bell of +3.3 dB at 3 kHz.
        tape = targets.TYPES["C"]
        for hz in (1000.0, 3000.0, 6000.0, 15000.0):
            with self.subTest(hz=hz):
                gain = targets.sine_gain(lambda x: tape(x, FS), FS, frequency=hz)
                self.assertAlmostEqual(20 * np.log10(gain), tape.gain_db, delta=0.02)

    def test_variant_keeps_type_gain_and_changes_character(self):
        varied = targets.variant("B", drive=12.0)
        self.assertEqual(varied.gain_db, targets.TYPES["B"].gain_db)
        self.assertEqual(varied.params["drive"], 12.0)
        self.assertEqual(targets.TYPES["B"].params["drive"], targets.TUBE["drive"])


if __name__ == "__main__":
    unittest.main()
