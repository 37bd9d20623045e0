"""The hand-written LSTM must be nn.LSTM with other bookkeeping: same outputs, same gradients."""
import unittest

import torch

from lstm import ResidualLstm, own_gate_rows, torch_gate_rows


def reference_lstm(model):
    reference = torch.nn.LSTM(1, 40)
    weights = model.torch_state_dict()
    with torch.no_grad():
        for key in ("weight_ih_l0", "weight_hh_l0", "bias_ih_l0", "bias_hh_l0"):
            getattr(reference, key).copy_(weights["rec." + key])
    return reference, weights


class HandWrittenLstmTest(unittest.TestCase):
    def test_matches_torch_lstm_forward_and_backward(self):
        # (steps, batch): a single step, and a sequence long enough for the recursion to matter.
        for steps, batch in ((1, 1), (300, 3)):
            with self.subTest(steps=steps, batch=batch):
                torch.manual_seed(steps)
                model = ResidualLstm(seed=steps)
                reference, weights = reference_lstm(model)
                x = torch.randn(steps, batch)
                h0, c0 = torch.randn(batch, 40) * 0.5, torch.randn(batch, 40) * 0.5

                y, (h, c) = model(x, (h0, c0))
                (y.pow(2).sum() + (1.5 * h).sum() + c.pow(2).sum()).backward()

                hidden, (h_ref, c_ref) = reference(x.unsqueeze(-1), (h0.unsqueeze(0), c0.unsqueeze(0)))
                y_ref = hidden.squeeze(-1) @ weights["lin.weight"][0] + weights["lin.bias"] + x
                (y_ref.pow(2).sum() + (1.5 * h_ref).sum() + c_ref.pow(2).sum()).backward()

                torch.testing.assert_close(y, y_ref, atol=1e-5, rtol=1e-5)
                torch.testing.assert_close(h, h_ref[0], atol=1e-6, rtol=1e-5)
                torch.testing.assert_close(c, c_ref[0], atol=1e-6, rtol=1e-5)
                for own, key in ((model.w_ih, "weight_ih_l0"), (model.w_hh, "weight_hh_l0"),
                                 (model.b_ih, "bias_ih_l0"), (model.b_hh, "bias_hh_l0")):
                    torch.testing.assert_close(torch_gate_rows(own.grad), getattr(reference, key).grad,
                                               atol=1e-4, rtol=1e-4, msg=key)

    def test_state_carries_across_calls(self):
        # Truncated back-propagation relies on two half-length calls giving one full-length call.
        model = ResidualLstm(seed=5)
        x = torch.randn(64, 2)
        with torch.no_grad():
            whole, _ = model(x, model.zero_state(2))
            first, state = model(x[:40], model.zero_state(2))
            second, _ = model(x[40:], state)
        torch.testing.assert_close(torch.cat([first, second]), whole)

    def test_spread_memories_decay_from_a_sample_to_the_longest(self):
        # A cell charged and left in silence decays by its forget gate each step: the slowest of a fresh
        # network with memories up to 10000 samples keeps most of its state for thousands of samples.
        memory = 10000
        model = ResidualLstm(seed=1, memory_samples=memory)
        with torch.no_grad():
            forget = torch.sigmoid(model.b_ih[40:80] + model.b_hh[40:80])
        time_constants = 1.0 / (1.0 - forget)
        # A quarter of them follow the waveform within ten samples.
        self.assertGreaterEqual(int((time_constants < 10).sum()), 6)
        self.assertGreater(time_constants.max().item(), 0.5 * memory)
        self.assertLessEqual(time_constants.max().item(), memory + 1)
        # A slow cell lets its input in as slowly as it forgets.
        torch.testing.assert_close(model.b_ih[:40], -model.b_ih[40:80])

    def test_rescaled_memories_last_as_long_in_seconds(self):
        # A network trained at 96 kHz, fine-tuned at 44.1 kHz: each slow cell must forget in as many
        # seconds, so in 0.46 times the samples, and settle at the same level (input over leak).
        ratio = 44100 / 96000
        model = ResidualLstm(seed=3, memory_samples=10000)

        def time_constants_and_levels():
            with torch.no_grad():
                forget = torch.sigmoid(model.b_ih[40:80] + model.b_hh[40:80])
                admitted = torch.sigmoid(model.b_ih[:40] + model.b_hh[:40])
            return 1.0 / (1.0 - forget), admitted / (1.0 - forget)
        before, levels_before = time_constants_and_levels()
        model.rescale_memories(ratio)
        after, levels_after = time_constants_and_levels()
        slow = before > 30
        self.assertGreaterEqual(int(slow.sum()), 20)
        torch.testing.assert_close(after[slow], before[slow] * ratio, rtol=0.05, atol=0)
        torch.testing.assert_close(levels_after[slow], levels_before[slow], rtol=0.05, atol=0)
        fast = before < 2
        torch.testing.assert_close(after[fast], before[fast])

    def test_gate_order_round_trip(self):
        rows = torch.arange(160.0)
        torch.testing.assert_close(own_gate_rows(torch_gate_rows(rows)), rows)
        # PyTorch's third block is the candidate, which this module keeps last.
        torch.testing.assert_close(torch_gate_rows(rows)[80:120], rows[120:160])


if __name__ == "__main__":
    unittest.main()
