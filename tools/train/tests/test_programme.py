"""Programme material: every kind sounds, stays in the audio band, and the three draws stay apart."""
import unittest

import numpy as np

import data
import programme

SYNTHESISED = [kind for kind in programme.KINDS if kind != "speech"]


def spectrum_share(clip, fs, low_hz, high_hz):
    power = np.abs(np.fft.rfft(clip)) ** 2
    freqs = np.fft.rfftfreq(len(clip), 1.0 / fs)
    return power[(freqs >= low_hz) & (freqs < high_hz)].sum() / power.sum()


class KindsTest(unittest.TestCase):
    def test_every_synthesised_kind_is_audible_and_ends_at_the_audio_band(self):
        for fs in (44100, 96000):
            for kind in SYNTHESISED:
                with self.subTest(kind=kind, fs=fs):
                    clip = programme.clip(kind, np.random.default_rng(5), int(0.4 * fs), fs, programme.TRAINING)
                    self.assertTrue(np.all(np.isfinite(clip)))
                    self.assertAlmostEqual(np.max(np.abs(clip)), 1.0, places=6)
                    self.assertGreater(np.sqrt(np.mean(clip ** 2)), 0.02)
                    self.assertLess(spectrum_share(clip, fs, data.top_frequency(fs) + 50.0, fs), 1e-9)

    def test_bass_lines_sit_low_and_hats_make_drums_bright(self):
        fs = 48000
        for seed in range(4):
            bass = programme.clip("bass", np.random.default_rng(seed), fs, fs, programme.TRAINING)
            self.assertGreater(spectrum_share(bass, fs, 0.0, 1000.0), 0.9)
            drums = programme.clip("drums", np.random.default_rng(seed), fs, fs, programme.TRAINING)
            self.assertGreater(spectrum_share(drums, fs, 5000.0, fs), 0.01)

    def test_sustained_bass_holds_its_low_fundamental_through_the_clip(self):
        fs = 48000
        for seed in range(4):
            with self.subTest(seed=seed):
                bass = programme.clip("sustained_bass", np.random.default_rng(seed), 4 * fs, fs, programme.TRAINING)
                self.assertGreater(spectrum_share(bass, fs, 38.0, 100.0), 0.5)
                self.assertGreater(spectrum_share(bass, fs, 0.0, 400.0), 0.9)
                # Held notes: no stretch of a quarter second falls silent.
                windows = bass[:len(bass) // 12000 * 12000].reshape(-1, 12000)
                self.assertGreater(np.min(np.sqrt(np.mean(windows ** 2, axis=1))), 0.05)

    def test_loud_passages_are_followed_by_silence_and_quiet_sound(self):
        fs = 48000
        for seed in range(3):
            with self.subTest(seed=seed):
                clip = programme.loud_silence_quiet(np.random.default_rng(seed), 4 * fs, fs, programme.TRAINING)
                peaks_db = 20 * np.log10(np.abs(clip).reshape(-1, 240).max(axis=1) + 1e-30)  # 5 ms windows
                loud = np.flatnonzero(peaks_db > programme.SEQUENCE_LOUD_PEAKS_DB[0] - 1.0)
                quiet = np.flatnonzero((peaks_db < programme.SEQUENCE_QUIET_PEAKS_DB[1] + 1e-6) & (peaks_db > -80.0))
                self.assertGreater(len(loud), 0)
                self.assertTrue(np.any(peaks_db < -200.0))
                # Quiet sound after the first loud passage, over a tenth of the clip at least.
                self.assertGreater(np.sum(quiet > loud[0]), len(peaks_db) // 10)
                self.assertLessEqual(np.max(np.abs(clip)), 10 ** (programme.SEQUENCE_LOUD_PEAKS_DB[1] / 20) + 1e-9)

    def test_same_seed_same_clip(self):
        for kind in SYNTHESISED:
            first, second = (programme.clip(kind, np.random.default_rng(9), 4000, 48000, programme.HELD_OUT)
                             for _ in range(2))
            np.testing.assert_array_equal(first, second)


class DrawsTest(unittest.TestCase):
    DRAWS = (programme.TRAINING, programme.SELECTION, programme.HELD_OUT)

    def test_draws_share_no_seed_voice_or_sentence(self):
        for field in ("seed", "voices", "sentences"):
            values = [getattr(draw, field) for draw in self.DRAWS]
            flat = [v for value in values for v in (value if isinstance(value, tuple) else (value,))]
            self.assertEqual(len(flat), len(set(flat)), field)

    def test_training_plays_other_notes_than_the_held_out_draws(self):
        rng = np.random.default_rng(0)
        training = set(programme.draw_notes(rng, programme.TRAINING, 23, 88, 200))
        held_out = set(programme.draw_notes(rng, programme.HELD_OUT, 23, 88, 200))
        self.assertFalse(training & held_out)
        self.assertTrue(all(23 <= note <= 88 for note in training | held_out))


@unittest.skipUnless(programme.speech_available(), "needs espeak-ng and sox")
class SpeechTest(unittest.TestCase):
    def test_speech_is_rendered_at_the_asked_rate(self):
        fs = 44100
        clip = programme.clip("speech", np.random.default_rng(1), fs, fs, programme.TRAINING)
        self.assertGreater(np.sqrt(np.mean(clip ** 2)), 0.02)
        # Voiced speech: most of the energy between 100 Hz and 4 kHz.
        self.assertGreater(spectrum_share(clip, fs, 100.0, 4000.0), 0.6)

    def test_held_out_set_has_every_kind_in_every_band(self):
        material = programme.held_out_set(48000, 0.1)
        self.assertEqual(len(material.clips), len(programme.BANDS_DB) * len(programme.KINDS))
        for band in programme.BANDS_DB:
            self.assertEqual(sorted(k for k, b in zip(material.kinds, material.bands_db) if b == band),
                             sorted(programme.KINDS))
        np.testing.assert_allclose(20 * np.log10(np.max(np.abs(material.clips), axis=1)), material.bands_db,
                                   atol=1e-4)

    def test_training_set_keeps_its_special_slots(self):
        clips = programme.training_set(48000, 16, 0.2, loud_share=0.3)
        peaks_db = 20 * np.log10(np.max(np.abs(clips), axis=1))
        self.assertTrue(np.all(peaks_db[7::8] >= 6.0 - 1e-3))
        np.testing.assert_array_equal(clips, programme.training_set(48000, 16, 0.2, loud_share=0.3))


if __name__ == "__main__":
    unittest.main()
