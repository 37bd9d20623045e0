"""Refit a trained network's output layer by weighted least squares on its training material.

    /usr/bin/python3 tools/train/refit.py R3A1_44N R2A6_48N

The output is y = dense(h) + x, and nothing feeds the dense layer's output back into the LSTM, so
with the LSTM held fixed the best dense weights for an ESR-like loss are the solution of a linear
least-squares problem. A short fine-tune (a variant gets a minute or two from its type) leaves the
dense layer off that optimum: several variants played a quiet tone 0.4 to 0.5 dB from their
targets' level, steadily, whatever came before. Each chunk of 4096 samples of each clip is
weighted by the inverse of its target energy (floored at -60 dB RMS, as in training), so quiet
passages count as much as loud ones. The checkpoint is rewritten in place; export and evaluate
afterwards, and keep the result only where the held-out figures did not get worse.
"""
import single_thread  # noqa: F401  (must come before numpy and torch)

import argparse

import numpy as np
import torch

import train
from catalog import MODELS
from lstm import HIDDEN, LstmSequence

CHUNK = train.STRETCH
# A touch of ridge keeps the normal equations solvable when two units move together.
RIDGE = 1e-9


def weighted_normal_equations(model, inputs, targets, fs):
    """Sums of w f f^T and w f r over chunks, f the hidden state with a constant 1, r = target - input."""
    pre_roll = train.pre_roll_samples(fs)
    x = train.with_pre_roll(inputs, fs)
    t = torch.from_numpy(np.ascontiguousarray(np.pad(targets, ((0, 0), (pre_roll, 0))).T)).double()
    h, c = model.zero_state(x.shape[1])
    normal = torch.zeros(HIDDEN + 1, HIDDEN + 1, dtype=torch.float64)
    right = torch.zeros(HIDDEN + 1, dtype=torch.float64)
    with torch.no_grad():
        for start in range(0, x.shape[0], CHUNK):
            chunk = slice(start, start + CHUNK)
            hidden, h, c = LstmSequence.apply(x[chunk], h, c, model.w_ih, model.w_hh, model.b_ih, model.b_hh)
            # The pre-roll's output is never heard (and export folds the offset on silence away).
            audible = slice(max(0, pre_roll - start), None)
            hidden, chunk = hidden[audible], slice(max(start, pre_roll), start + CHUNK)
            if hidden.shape[0] == 0:
                continue
            features = torch.cat([hidden.double(), torch.ones(*hidden.shape[:2], 1, dtype=torch.float64)], dim=-1)
            residual = t[chunk] - x[chunk].double()
            weight = 1.0 / (((t[chunk] ** 2).mean(dim=0) + train.ENERGY_FLOOR) * hidden.shape[0])
            weighted = features * weight[None, :, None]
            normal += torch.einsum("sci,scj->ij", weighted, features)
            right += torch.einsum("sci,sc->i", weighted, residual)
    return normal, right


def refitted_dense(model, inputs, targets, fs):
    """The dense layer's weight [1, 40] and bias [1] that best map the model's hidden states to targets - inputs
    for clips [clip, sample] run from zero state after the plug-in's silent pre-roll."""
    normal, right = weighted_normal_equations(model, inputs, targets, fs)
    ridge = RIDGE * torch.trace(normal) / normal.shape[0]
    solution = torch.linalg.solve(normal + ridge * torch.eye(normal.shape[0], dtype=torch.float64), right)
    return solution[:HIDDEN].float().unsqueeze(0), solution[HIDDEN:].float()


def refit(name):
    spec = MODELS[name]
    model, checkpoint = train.load_network(name)
    inputs = train.training_inputs(spec)
    weights = dict(checkpoint["weights"])
    weights["lin.weight"], weights["lin.bias"] = refitted_dense(model, inputs, spec.target(inputs, spec.fs), spec.fs)
    train.save_checkpoint(name, weights, {key: value for key, value in checkpoint.items() if key != "weights"})


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", nargs="+", choices=sorted(MODELS), metavar="name")
    args = parser.parse_args()
    torch.set_num_threads(1)
    train.keep_freed_memory_mapped()
    for name in args.names:
        refit(name)
        print(f"refitted {name}", flush=True)


if __name__ == "__main__":
    main()
