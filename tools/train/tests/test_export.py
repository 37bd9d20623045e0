"""The model text is read by the plug-in's loader byte for byte; the probe must mirror its inference."""
import json
import re
import unittest

import numpy as np
import torch

import export
from lstm import ResidualLstm

PREFIX = ('{"model_data": {"model": "SimpleRNN", "input_size": 1, "skip": 1, "output_size": 1, '
          '"unit_type": "LSTM", "num_layers": 1, "hidden_size": 40, "bias_fl": true}, '
          '"state_dict": {"rec.weight_ih_l0": [[')
SHAPES = {"rec.weight_ih_l0": (160, 1), "rec.weight_hh_l0": (160, 40), "rec.bias_ih_l0": (160,),
          "rec.bias_hh_l0": (160,), "lin.weight": (1, 40), "lin.bias": (1,)}


def trained_looking_weights(seed=1):
    model = ResidualLstm(seed=seed)
    with torch.no_grad():
        model.lin_b.fill_(0.05)  # an offset on silence, as every trained network has
        model.w_ih.mul_(5.0)
    return model.torch_state_dict()


class ModelTextTest(unittest.TestCase):
    def test_layout_is_one_line_in_fixed_member_order(self):
        text = export.model_text(trained_looking_weights())
        self.assertTrue(text.startswith(PREFIX), text[:len(PREFIX) + 20])
        self.assertNotIn("\n", text)
        self.assertTrue(text.endswith("]}}"))
        document = json.loads(text)
        self.assertEqual(list(document), ["model_data", "state_dict"])
        self.assertEqual(list(document["state_dict"]), list(SHAPES))
        for key, shape in SHAPES.items():
            self.assertEqual(np.array(document["state_dict"][key]).shape, shape, key)

    def test_numbers_are_shortest_decimals_of_the_float32_weights(self):
        weights = trained_looking_weights()
        text = export.model_text(weights)
        for token in re.findall(r"-?\d[\d.e+-]*", text[text.index('"state_dict"'):]):
            if token in ("0", "1"):
                continue  # the "_l0" suffix digit of the key names
            self.assertEqual(repr(float(token)), token)
            self.assertEqual(float(np.float32(token)), float(token), token)
        document = json.loads(text)["state_dict"]
        for key in SHAPES:
            np.testing.assert_array_equal(np.array(document[key], dtype=np.float32), weights[key].numpy())

    def test_offset_on_silence_is_folded_into_the_dense_bias(self):
        weights = trained_looking_weights()
        folded = export.without_silence_offset(weights, 96000)
        # The fold moves the bias by the offset it measured (one second of the network at 96 kHz, not run twice).
        self.assertGreater(abs(float(weights["lin.bias"] - folded["lin.bias"])), 1e-3)
        self.assertLess(abs(export.silence_offset(folded, 96000)), 1e-6)
        for key in SHAPES:
            if key != "lin.bias":
                self.assertTrue(torch.equal(folded[key], weights[key]))


class ProbeTest(unittest.TestCase):
    def test_plugin_inference_follows_the_trained_network(self):
        # The plug-in's tanh and sigmoid stand-ins differ from the exact ones by about 1e-5, so a
        # mismatch beyond that means a gate or weight is wired differently.
        weights = trained_looking_weights(seed=3)
        model = ResidualLstm()
        model.load_torch_state_dict(weights)
        x = (np.random.default_rng(0).standard_normal(2000) * 0.5).astype(np.float32)
        with torch.no_grad():
            expected, _ = model(torch.from_numpy(x)[:, None], model.zero_state(1))
        np.testing.assert_allclose(export.plugin_inference(weights, x), expected[:, 0].numpy(), atol=2e-4)

    def test_plugin_activations_within_stated_accuracy(self):
        x = np.linspace(-20, 20, 40001, dtype=np.float32)
        self.assertLess(np.max(np.abs(export.plugin_tanh(x) - np.tanh(x.astype(np.float64)))), 1.4e-5)
        self.assertLess(np.max(np.abs(export.plugin_sigmoid(x) - 1 / (1 + np.exp(-x.astype(np.float64))))), 6.7e-6)
        self.assertEqual(export.plugin_sigmoid(np.float32(0)), 0.5)
        self.assertEqual(export.plugin_tanh(np.float32(0)), 0.0)

    def test_probe_is_half_a_second_of_float32_values(self):
        document = json.loads(export.probe_text(trained_looking_weights()))
        self.assertEqual(list(document), ["input", "output"])
        self.assertEqual(len(document["input"]), len(document["output"]))
        self.assertEqual(len(document["input"]), 48000)
        for value in document["input"][:1000] + document["output"][:1000]:
            self.assertEqual(float(np.float32(value)), value)


if __name__ == "__main__":
    unittest.main()
