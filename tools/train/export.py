"""Write the model texts the plug-in embeds, and a probe per type that proves the plug-in agrees.

    /usr/bin/python3 tools/train/export.py            # every model with a checkpoint
    /usr/bin/python3 tools/train/export.py A_96 B_96  # just these

Each text is one line of JSON: "model_data" then "state_dict" with the six
PyTorch-named weights, every number the shortest decimal that reads back as the
double equal to the float32 weight. Before writing, the network's own output on
silence is measured and taken out of "lin.bias", so silence in gives silence out.
"""
import single_thread  # noqa: F401  (must come before numpy and torch)

import argparse
import json
from multiprocessing import Pool
from pathlib import Path

import numpy as np
import torch

import data
from catalog import MODELS
from lstm import HIDDEN, ResidualLstm
from train import load_checkpoint

MODELS_DIR = Path(__file__).resolve().parents[2] / "assets" / "models"
PROBES_DIR = MODELS_DIR / "probes"

MODEL_DATA = {
    "model": "SimpleRNN",
    "input_size": 1,
    "skip": 1,
    "output_size": 1,
    "unit_type": "LSTM",
    "num_layers": 1,
    "hidden_size": HIDDEN,
    "bias_fl": True,
}
STATE_KEYS = ("rec.weight_ih_l0", "rec.weight_hh_l0", "rec.bias_ih_l0", "rec.bias_hh_l0", "lin.weight", "lin.bias")

SILENCE_SECONDS = 1.0
PROBE_SECONDS = 0.5
PROBE_RATE = 96000
PROBE_PEAK_DB = 0.0


def as_json_numbers(tensor):
    """Nested lists of Python floats that are exactly the float32 values (json writes their shortest repr)."""
    values = tensor.detach().to(torch.float32).numpy()
    if values.ndim == 0:
        return float(values)
    return [as_json_numbers(torch.from_numpy(row)) for row in values] if values.ndim > 1 \
        else [float(v) for v in values]


def model_text(weights):
    state = {key: as_json_numbers(weights[key]) for key in STATE_KEYS}
    return json.dumps({"model_data": MODEL_DATA, "state_dict": state})


def silence_offset(weights, fs):
    """The network's settled output for a silent input, started from zero state."""
    model = ResidualLstm()
    model.load_torch_state_dict(weights)
    with torch.no_grad():
        y, _ = model(torch.zeros(int(SILENCE_SECONDS * fs), 1), model.zero_state(1))
    return float(y[-1, 0])


def without_silence_offset(weights, fs):
    folded = dict(weights)
    folded["lin.bias"] = weights["lin.bias"] - silence_offset(weights, fs)
    return folded


# The plug-in's activation functions (odd polynomials over a reciprocal square root), so that a
# probe checks export, loading and inference rather than the difference between tanh and its stand-in.
SIGMOID_COEFFICIENTS = np.float32([0.5, 2.08503678e-2, 2.55174498e-4, 1.90805372e-6])
TANH_COEFFICIENTS = np.float32([1.0, 1.66769937e-1, 8.18199944e-3, 2.43153292e-4])


def _odd_polynomial(x, c):
    s = x * x
    return x * (c[0] + s * (c[1] + s * (c[2] + s * c[3])))


def plugin_sigmoid(x):
    q = _odd_polynomial(x, SIGMOID_COEFFICIENTS)
    return np.float32(0.5) + np.float32(0.5) * q / np.sqrt(q * q + np.float32(1.0))


def plugin_tanh(x):
    p = _odd_polynomial(x, TANH_COEFFICIENTS)
    return p / np.sqrt(p * p + np.float32(1.0))


def plugin_inference(weights, x):
    """Single precision, state from zero, one sample at a time, y = dense(h) + x, as the plug-in runs it."""
    w_ih = weights["rec.weight_ih_l0"].numpy()[:, 0]
    w_hh = weights["rec.weight_hh_l0"].numpy()
    bias = (weights["rec.bias_ih_l0"] + weights["rec.bias_hh_l0"]).numpy()
    w_out = weights["lin.weight"].numpy()[0]
    b_out = weights["lin.bias"].numpy()[0]
    h = np.zeros(HIDDEN, dtype=np.float32)
    c = np.zeros(HIDDEN, dtype=np.float32)
    y = np.empty_like(x)
    H = HIDDEN
    for n, sample in enumerate(x):
        z = w_ih * sample + w_hh @ h + bias
        i, f = plugin_sigmoid(z[:H]), plugin_sigmoid(z[H:2 * H])
        g, o = plugin_tanh(z[2 * H:3 * H]), plugin_sigmoid(z[3 * H:])
        c = f * c + i * g
        h = o * plugin_tanh(c)
        y[n] = np.dot(w_out, h) + b_out + sample
    return y


def probe_input():
    rng = np.random.default_rng(data.PROBE_SEED)
    clip = data.programme_clip(rng, int(PROBE_SECONDS * PROBE_RATE), PROBE_RATE)
    return data.scale_to_peak(clip, PROBE_PEAK_DB).astype(np.float32)


def probe_text(weights):
    x = probe_input()
    y = plugin_inference(weights, x)
    return json.dumps({"input": [float(v) for v in x], "output": [float(v) for v in y]})


def export(name):
    """Writes the model's text (and a type's probe); returns the name."""
    spec = MODELS[name]
    weights = without_silence_offset(load_checkpoint(name)["weights"], spec.fs)
    MODELS_DIR.mkdir(parents=True, exist_ok=True)
    (MODELS_DIR / f"{name}.json").write_text(model_text(weights))
    if spec.is_type:
        PROBES_DIR.mkdir(exist_ok=True)
        (PROBES_DIR / f"{name[0]}_probe.json").write_text(probe_text(weights))
    return name


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", nargs="*", help="models to export (default: every model with a checkpoint)")
    parser.add_argument("--jobs", type=int, default=4, help="processes at once")
    args = parser.parse_args()
    names = args.names or [name for name in MODELS if load_checkpoint(name) is not None]
    torch.set_num_threads(1)
    with Pool(args.jobs) as pool:
        for name in pool.imap(export, names):
            print(f"exported {name}", flush=True)


if __name__ == "__main__":
    main()
