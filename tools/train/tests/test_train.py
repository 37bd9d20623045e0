"""The loss's high-band term and the held-out run of a network."""
import unittest

import numpy as np
import torch

import behaviour
import train
from catalog import MODELS
from lstm import ResidualLstm

FS = 96000


def sine(hz, seconds=0.05, amplitude=0.5):
    n = torch.arange(int(seconds * FS), dtype=torch.float64)
    return (amplitude * torch.sin(2 * np.pi * hz * n / FS))[:, None]


class HighBandTest(unittest.TestCase):
    def test_high_band_energy_sees_only_what_lies_above_10_khz(self):
        # (frequency, share of the mean square expected above 10 kHz)
        for hz, share in ((1000.0, 0.0), (5000.0, 0.0), (15000.0, 1.0), (30000.0, 1.0)):
            with self.subTest(hz=hz):
                signal = sine(hz)
                measured = train.high_band_energy(signal, FS) / (signal ** 2).mean(dim=0)
                self.assertAlmostEqual(float(measured), share, delta=2e-3)

    def test_ratio_grows_with_stray_high_band_output_over_a_dull_target(self):
        target = sine(200.0)
        self.assertEqual(float(train.high_band_ratio(target, target, FS)), 0.0)
        ratios = [float(train.high_band_ratio(target + sine(14000.0, amplitude=a), target, FS))
                  for a in (1e-4, 1e-3)]
        self.assertGreater(ratios[0], 1.0)
        self.assertAlmostEqual(ratios[1] / ratios[0], 100.0, delta=1.0)

    def test_bright_target_error_counts_against_its_own_high_band(self):
        target = sine(200.0) + sine(12000.0, amplitude=0.1)
        output = target + sine(14000.0, amplitude=0.01)
        self.assertAlmostEqual(float(train.high_band_ratio(output, target, FS)), 0.01, delta=1e-3)


class SpectralErrorTest(unittest.TestCase):
    def test_a_third_harmonic_that_esr_hardly_sees_outweighs_a_gain_error_of_larger_esr(self):
        target = sine(1000.0, seconds=0.1)
        distorted = target + sine(3000.0, seconds=0.1, amplitude=0.5 * 10 ** (-40 / 20))
        louder = target * 10 ** (0.1 / 20)
        self.assertLess(float(train.esr(distorted, target)), float(train.esr(louder, target)))
        self.assertEqual(float(train.spectral_error(target, target)), 0.0)
        self.assertGreater(float(train.spectral_error(distorted, target)),
                           10 * float(train.spectral_error(louder, target)))


class EnvelopeErrorTest(unittest.TestCase):
    @staticmethod
    def compressed_step(attack_seconds, amplitude):
        """A 1 kHz tone stepping up by 18 dB, its gain falling by 2 dB with the given attack."""
        tone = sine(1000.0, seconds=0.085, amplitude=amplitude)[:, 0]
        t = torch.arange(tone.shape[0], dtype=torch.float64) / FS - 0.02
        step = torch.where(t < 0, 1.0, 10 ** (18 / 20))
        gain_db = torch.where(t < 0, 0.0, -2.0 * (1 - torch.exp(-t.clamp(min=0) / attack_seconds)))
        return (tone * step * 10 ** (gain_db / 20))[:, None]

    def test_a_late_attack_counts_as_much_on_a_quiet_step_as_on_a_loud_one(self):
        errors = []
        for amplitude in (0.001, 0.1):
            target, late = self.compressed_step(0.013, amplitude), self.compressed_step(0.017, amplitude)
            errors.append(float(train.envelope_error(late, target, FS)))
            self.assertEqual(float(train.envelope_error(target, target, FS)), 0.0)
            # ESR barely sees the late gain; the level error outweighs it several times over.
            self.assertGreater(train.ENVELOPE_WEIGHT * errors[-1], 4 * float(train.loss(late, target, FS)))
        self.assertAlmostEqual(errors[0], errors[1], delta=0.01 * errors[1])

    def test_a_loud_residue_after_a_step_down_counts_no_more_than_the_ceiling(self):
        target = self.compressed_step(0.013, 0.1)
        residue = target.clone()
        residue[-FS // 100:] *= 10 ** (8 / 20)  # the last 10 ms, an eighth of the windows, 8 dB too loud
        self.assertLess(float(train.envelope_error(residue, target, FS)), 0.15 * train.ENVELOPE_CEILING)


class LossTest(unittest.TestCase):
    def test_an_offset_over_silence_cannot_swamp_the_batch(self):
        target = torch.cat([sine(300.0), torch.zeros_like(sine(300.0))], dim=1)
        output = target.clone()
        output[:, 0] *= 1.01  # 0.01 % ESR on the sounding segment
        output[:, 1] += 0.015  # an ESR of about 200 on the silent one
        self.assertLess(float(train.loss(output, target, FS)), train.ESR_CEILING / 2)
        small = float(train.loss(output[:, :1], target[:, :1], FS))
        self.assertAlmostEqual(small, 1e-4, delta=1e-5)


class SegmentTest(unittest.TestCase):
    def test_segments_fit_the_clips_of_every_model(self):
        for spec in {(spec.fs, spec.warm_up, spec.chunk): spec for spec in MODELS.values()}.values():
            with self.subTest(model=spec.name):
                clip_samples = int(train.CLIP_SECONDS * spec.fs)
                length = train.loss_samples(clip_samples, spec.warm_up, spec.chunk)
                self.assertEqual(length % spec.chunk, 0)
                self.assertLess(spec.warm_up + length, clip_samples)
                self.assertGreaterEqual(length, min(train.LOSS_SAMPLES, clip_samples - spec.warm_up - spec.chunk))

    def test_warm_up_outlasts_three_time_constants_of_every_character(self):
        for spec in MODELS.values():
            longest_ms = max((value for key, value in spec.target.params.items() if key.endswith("_ms")), default=0.0)
            with self.subTest(model=spec.name):
                self.assertGreater(spec.warm_up / spec.fs, 3.0 * longest_ms / 1000.0)
                self.assertGreater(spec.warm_up / spec.fs, 3.0 * spec.target.slowest_time_constant)


class HeldOutRunTest(unittest.TestCase):
    def test_network_output_in_stretches_equals_one_pass(self):
        model = ResidualLstm(seed=2)
        clips = (np.random.default_rng(0).standard_normal((2, train.STRETCH + 500)) * 0.3).astype(np.float32)
        pre_roll = int(train.PRE_ROLL_SECONDS * FS)
        with torch.no_grad():
            x = torch.from_numpy(np.ascontiguousarray(np.pad(clips, ((0, 0), (pre_roll, 0))).T))
            whole, _ = model(x, model.zero_state(2))
        np.testing.assert_allclose(train.network_output(model, clips, FS).numpy(), whole[pre_roll:].numpy(),
                                   atol=1e-6)


class LatchBatchTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.spec = MODELS["R3A1_44N"]  # the tape: a short silence and a quick target
        cls.latch = train.FocusBatches.latch(cls.spec)

    def test_loss_starts_at_the_quiet_tone_after_the_silence(self):
        latch = self.latch
        silence_end = latch.inputs[latch.loss_start - 20:latch.loss_start]
        tone = latch.inputs[latch.loss_start:]
        self.assertEqual(float(silence_end.abs().max()), 0.0)
        self.assertTrue(torch.allclose(tone, tone[:, :1].expand_as(tone)))
        self.assertAlmostEqual(20 * np.log10(float(tone.abs().max())), behaviour.QUIET_TONE_DB, delta=0.1)
        self.assertEqual(latch.targets.shape, latch.inputs.shape)

    def test_a_latch_batch_steps_the_network(self):
        model = ResidualLstm(seed=1)
        before = model.lin_w.detach().clone()
        optimiser = torch.optim.Adam(model.parameters(), lr=1e-3)
        # The sequences' last 1000 samples of silence and one chunk of the tone are enough to show the step.
        start, end = self.latch.loss_start - 1000, self.latch.loss_start + 1024
        short = train.FocusBatches(self.latch.inputs[start:end], self.latch.targets[start:end], 1000)
        loss = short.train(model, optimiser, np.random.default_rng(0), 1024, self.spec.fs)
        self.assertTrue(np.isfinite(loss))
        self.assertFalse(torch.equal(before, model.lin_w))


if __name__ == "__main__":
    unittest.main()
