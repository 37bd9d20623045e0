"""Measure the shipped networks against their targets for the model card.

    /usr/bin/python3 tools/train/evaluate.py            # every exported model
    /usr/bin/python3 tools/train/evaluate.py A_96       # just these

Writes assets/models/card/metrics.json: per model and level band of the
held-out programme material (programme.held_out_set: one 4 s clip of every kind
per band, run after a silent pre-roll like the plug-in's) the ESR of all the
band's clips pooled, the worst clip's, and the worst clip's excess of energy
above 10 kHz over the target's; per model its behaviour over time
(behaviour.py): the level on a quiet tone after loud lead-ins and silence
against the target's, attack and release by tone steps for the compressors,
the third harmonic at -12 dBFS; for the types also the harmonics of a 1 kHz
sine at -12 and 0 dBFS and the 1 kHz level curve, each for the network and its
target, the sines read over their settled second half.
"""
import single_thread  # noqa: F401  (must come before numpy and torch)

import argparse
import functools
import json
from multiprocessing import Pool
from pathlib import Path

import numpy as np
import torch

import behaviour
import programme
from catalog import MODELS
from export import MODELS_DIR
from lstm import ResidualLstm
from train import high_band_energy, keep_freed_memory_mapped, load_checkpoint, network_output

METRICS = MODELS_DIR / "card" / "metrics.json"

SINE_HZ = 1000.0
SINE_SECONDS = 0.2
HARMONIC_LEVELS_DB = (-12, 0)
HARMONICS = 7
CURVE_LEVELS_DB = (-60, -48, -36, -24, -18, -12, -6, 0, 6, 12)
BAND_SECONDS = 4.0


def shipped_network(name, folder=MODELS_DIR):
    """The network exactly as its text describes it (offset on silence folded in)."""
    text = json.loads((folder / f"{name}.json").read_text())["state_dict"]
    model = ResidualLstm()
    model.load_torch_state_dict({key: torch.tensor(value, dtype=torch.float32) for key, value in text.items()})
    return model


def run_network(model, clips):
    with torch.no_grad():
        x = torch.from_numpy(np.ascontiguousarray(clips.T, dtype=np.float32))
        y, _ = model(x, model.zero_state(x.shape[1]))
    return y.numpy().T.astype(np.float64)


# Energy above 10 kHz is compared relative to each signal's whole energy, floored at -80 dB: below
# that it lies under the clip's own content, and a target with nothing up there (a pure bass line)
# would otherwise make any rounding noise look like an excess of 100 dB.
HIGH_BAND_FLOOR_DB = -80.0


@functools.lru_cache(maxsize=None)
def held_out(fs):
    return programme.held_out_set(fs, BAND_SECONDS)


def relative_high_band_db(signal, fs):
    """Per clip [sample, clip]: energy above 10 kHz relative to the whole, in dB, floored."""
    with torch.no_grad():
        relative = high_band_energy(signal, fs) / ((signal ** 2).mean(dim=0) + 1e-30)
    return 10 * np.log10(relative.numpy().astype(np.float64) + 10 ** (HIGH_BAND_FLOOR_DB / 10))


def held_out_measures(model, spec):
    """Per band: pooled ESR, the worst clip's ESR and kind, and the worst excess of high-band energy."""
    material = held_out(spec.fs)
    y = network_output(model, material.clips, spec.fs).double()
    t = torch.from_numpy(np.ascontiguousarray(spec.target(material.clips, spec.fs).T))
    error = ((y - t) ** 2).sum(dim=0).numpy()
    energy = (t ** 2).sum(dim=0).numpy()
    excess = relative_high_band_db(y, spec.fs) - relative_high_band_db(t, spec.fs)
    bands = {}
    for band in programme.BANDS_DB:
        clips = [k for k, b in enumerate(material.bands_db) if b == band]
        worst = max(clips, key=lambda k: error[k] / energy[k])
        brightest = max(clips, key=lambda k: excess[k])
        bands[str(band)] = {
            "pooled": float(error[clips].sum() / energy[clips].sum()),
            "worst": float(error[worst] / energy[worst]), "worst_kind": material.kinds[worst],
            "high_band_excess_db": round(float(excess[brightest]), 1), "high_band_kind": material.kinds[brightest],
            "clips": {material.kinds[k]: float(error[k] / energy[k]) for k in clips},
        }
    return bands


def sines(levels_db, fs):
    n = np.arange(int(SINE_SECONDS * fs))
    return np.stack([10 ** (level / 20) * np.sin(2 * np.pi * SINE_HZ * n / fs) for level in levels_db])


def harmonic_levels_db(signal, fs):
    return behaviour.harmonic_levels_db(signal, fs, HARMONICS, SINE_HZ)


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


def latch_measures(model, spec, bands=behaviour.LEAD_IN_BANDS_DB):
    """The network's level on the quiet tone after each lead-in, over the target's (dB), and the worst."""
    material = behaviour.latch_material(spec.fs, spec.target, bands=bands)
    network = network_output(model, material.clips, spec.fs).numpy().T.astype(np.float64)
    offsets = behaviour.latch_offsets_db(network, spec.target(material.clips, spec.fs), material, spec.fs)
    worst = int(np.argmax(np.abs(offsets)))
    return {"worst_db": round(float(offsets[worst]), 3), "worst_lead_in": list(material.labels[worst]),
            "offsets_db": {f"{kind} {band:+d}": round(float(offset), 3)
                           for (kind, band), offset in zip(material.labels, offsets)}}


def timing_measures(model, spec):
    """Attack and release (ms) by tone steps, network and target, and the worst miss (a fraction)."""
    material = behaviour.step_material(spec.fs, spec.target)
    network = behaviour.step_times(network_output(model, material.clips, spec.fs).numpy().T, material, spec.fs)
    target = behaviour.step_times(spec.target(material.clips, spec.fs), material, spec.fs)
    misses = behaviour.timing_misses(network, target)
    return {"steps": {f"{level:+g}": {"attack_ms": [round(1000 * n[0], 2), round(1000 * t[0], 2)],
                                      "release_ms": [round(1000 * n[1], 2), round(1000 * t[1], 2)],
                                      "gain_change_db": round(t[2], 2)}
                      for level, n, t in zip(material.levels_db, network, target)},
            "worst_miss": round(max(misses.values(), default=0.0), 3)}


def third_harmonic(model, spec):
    """The third harmonic (dBFS) of a 1 kHz sine at -12 dBFS, network and target."""
    x = behaviour.sine(behaviour.THIRD_HARMONIC_INPUT_DB, int(behaviour.SINE_SECONDS * spec.fs), spec.fs)[None, :]
    return [round(behaviour.harmonic_levels_db(y[0], spec.fs, 3)[2], 1)
            for y in (run_network(model, x), spec.target(x, spec.fs))]


def behaviour_measures(model, spec):
    entry = {"latch": latch_measures(model, spec), "third_harmonic_db": third_harmonic(model, spec)}
    if behaviour.is_timed(spec.target):
        entry["timing"] = timing_measures(model, spec)
    return entry


def measure(name, folder=MODELS_DIR):
    spec = MODELS[name]
    model = shipped_network(name, folder)
    checkpoint = load_checkpoint(name)
    entry = {"bands": held_out_measures(model, spec), "held_out_seconds": BAND_SECONDS,
             "training_minutes": round(checkpoint["seconds"] / 60.0, 1),
             **behaviour_measures(model, spec)}
    if spec.is_type:
        entry.update(character(model, spec))
    return entry


def measure_behaviour(name, folder=MODELS_DIR):
    return behaviour_measures(shipped_network(name, folder), MODELS[name])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", nargs="*")
    parser.add_argument("--jobs", type=int, default=4, help="processes at once")
    parser.add_argument("--output", type=Path, default=METRICS, help="metrics file to update")
    parser.add_argument("--models", type=Path, default=MODELS_DIR, help="folder of the texts to measure")
    parser.add_argument("--behaviour", action="store_true",
                        help="measure only the behaviour over time, keeping each model's other figures")
    args = parser.parse_args()
    names = args.names or [name for name in MODELS if (args.models / f"{name}.json").exists()]
    metrics = json.loads(args.output.read_text()) if args.output.exists() else {}
    torch.set_num_threads(1)
    keep_freed_memory_mapped()
    # Models of one rate after another, so each process builds each rate's material once.
    names = sorted(names, key=lambda name: MODELS[name].fs)
    run = measure_behaviour if args.behaviour else measure
    with Pool(args.jobs) as pool:
        for name, entry in zip(names, pool.imap(functools.partial(run, folder=args.models), names)):
            metrics[name] = {**metrics.get(name, {}), **entry}
            print(name, f"latch {entry['latch']['worst_db']:+.2f} dB", " ".join(
                f"{band['pooled'] * 100:.2f}/{band['worst'] * 100:.2f}/{band['high_band_excess_db']:+.0f}"
                for band in metrics[name].get("bands", {}).values()), flush=True)
            args.output.parent.mkdir(exist_ok=True)
            args.output.write_text(json.dumps({n: metrics[n] for n in MODELS if n in metrics}, indent=1) + "\n")


if __name__ == "__main__":
    main()
