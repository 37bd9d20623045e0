"""Training material must be reproducible and keep its levels and slots."""
import unittest

import numpy as np

import data

FS = 48000


class MaterialTest(unittest.TestCase):
    def test_same_seed_same_material(self):
        np.testing.assert_array_equal(data.training_set(FS, 4, 0.2), data.training_set(FS, 4, 0.2))

    def test_training_peaks_stay_in_range(self):
        peaks_db = 20 * np.log10(np.max(np.abs(data.training_set(FS, 64, 0.2)), axis=1))
        self.assertGreaterEqual(peaks_db.min(), data.LOWEST_PEAK_DB - 1e-3)
        self.assertLessEqual(peaks_db.max(), data.HIGHEST_PEAK_DB + 1e-3)
        # Sustained loud tones hold compressors and saturators in their steady state.
        self.assertTrue(np.all(peaks_db[7::8] >= 6.0 - 1e-3))
        self.assertTrue(np.all(peaks_db[3::8] >= data.LOUD_TRANSIENT_PEAKS_DB[0] - 1e-3))
        self.assertTrue(np.all(peaks_db[1::8] <= data.STEADY_TONE_PEAKS_DB[1] + 1e-3))

    def test_bass_clips_live_below_200_hz(self):
        clips = data.training_set(FS, 16, 0.5)[5::8]
        spectrum = np.abs(np.fft.rfft(clips, axis=1)) ** 2
        low = np.fft.rfftfreq(clips.shape[1], 1.0 / FS) < 200.0
        self.assertTrue(np.all(spectrum[:, low].sum(axis=1) / spectrum.sum(axis=1) > 0.8))


if __name__ == "__main__":
    unittest.main()
