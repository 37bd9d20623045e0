"""Measure the shipped networks against their targets for the model card.

    /usr/bin/python3 tools/train/evaluate.py            # every exported model
    /usr/bin/python3 tools/train/evaluate.py A_96       # just these

Writes assets/models/card/metrics.json: per model the held-out ESR of each
level band (1 s clips, run from silence like the plug-in), and for the types
the harmonics of a 1 kHz sine at -12 and 0 dBFS and the 1 kHz level curve,
each for the network and its target. The band clips follow a silent pre-roll,
as in the plug-in; the sines are read over their settled second half.
"""
import single_thread  # noqa: F401  (must come before numpy and torch)

import argparse
import json
from multiprocessing import Pool

import numpy as np
import torch

import data
from catalog import MODELS
from export import MODELS_DIR
from lstm import ResidualLstm
from train import band_esr, load_checkpoint

METRICS = MODELS_DIR / "card" / "metrics.json"

SINE_HZ = 1000.0
SINE_SECONDS = 0.2
HARMONIC_LEVELS_DB = (-12, 0)
HARMONICS = 7
CURVE_LEVELS_DB = (-60, -48, -36, -24, -18, -12, -6, 0, 6, 12)
BAND_SECONDS = 1.0


def shipped_network(name):
    """The network exactly as its text describes it (offset on silence folded in)."""
    text = json.loads((MODELS_DIR / f"{name}.json").read_text())["state_dict"]
    model = ResidualLstm()
    model.load_torch_state_dict({key: torch.tensor(value, dtype=torch.float32) for key, value in text.items()})
    return model


def run_network(model, clips):
    with torch.no_grad():
        x = torch.from_numpy(np.ascontiguousarray(clips.T, dtype=np.float32))
        y, _ = model(x, model.zero_state(x.shape[1]))
    return y.numpy().T.astype(np.float64)


def band_errors(model, spec):
    bands = data.validation_bands(spec.fs, BAND_SECONDS)
    return band_esr(model, bands, spec.target(bands, spec.fs), spec.fs).tolist()


def sines(levels_db, fs):
    n = np.arange(int(SINE_SECONDS * fs))
    return np.stack([10 ** (level / 20) * np.sin(2 * np.pi * SINE_HZ * n / fs) for level in levels_db])


def harmonic_levels_db(signal, fs):
    """Level (dBFS, sine peak) of the first harmonics over the settled second half."""
    tail = signal[len(signal) // 2:]
    n = np.arange(len(tail))
    levels = []
    for k in range(1, HARMONICS + 1):
        amplitude = 2 * abs(np.dot(tail, np.exp(-2j * np.pi * k * SINE_HZ * n / fs))) / len(tail)
        levels.append(20 * np.log10(max(amplitude, 1e-12)))
    return levels


def character(model, spec):
    levels = sorted(set(HARMONIC_LEVELS_DB + CURVE_LEVELS_DB))
    x = sines(levels, spec.fs)
    result = {}
    for source, y in (("network", run_network(model, x)), ("target", spec.target(x, spec.fs))):
        spectra = {level: harmonic_levels_db(row, spec.fs) for level, row in zip(levels, y)}
        result[source] = {
            "harmonics": {str(level): [round(h, 1) for h in spectra[level]] for level in HARMONIC_LEVELS_DB},
            "curve": {str(level): round(spectra[level][0] - level, 2) for level in CURVE_LEVELS_DB},
        }
    return result


def measure(name):
    spec = MODELS[name]
    model = shipped_network(name)
    checkpoint = load_checkpoint(name)
    entry = {"bands": band_errors(model, spec), "training_minutes": round(checkpoint["seconds"] / 60.0, 1)}
    if spec.is_type:
        entry.update(character(model, spec))
    return entry


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", nargs="*")
    parser.add_argument("--jobs", type=int, default=4, help="processes at once")
    args = parser.parse_args()
    names = args.names or [name for name in MODELS if (MODELS_DIR / f"{name}.json").exists()]
    metrics = json.loads(METRICS.read_text()) if METRICS.exists() else {}
    torch.set_num_threads(1)
    with Pool(args.jobs) as pool:
        for name, entry in zip(names, pool.map(measure, names)):
            metrics[name] = entry
            print(name, " ".join(f"{e:.4f}" for e in entry["bands"]), flush=True)
    METRICS.parent.mkdir(exist_ok=True)
    METRICS.write_text(json.dumps({name: metrics[name] for name in MODELS if name in metrics}, indent=1) + "\n")


if __name__ == "__main__":
    main()
