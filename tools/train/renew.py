"""Give a trained network fresh fast cells in place of its shortest memories.

    /usr/bin/python3 tools/train/renew.py H_96_chrono H_96_renew --cells 12

The compressors' networks started with every forget gate open for hundreds to thousands of
samples (memories spread uniformly up to the detector's time constant) learnt slow detectors
that rest where their targets do, but no cell of theirs could follow the waveform: they passed
quiet sound at unity gain, 3.6 to 5.6 dB below their targets' make-up gain, and training did not
move it. Re-drawing the cells with the shortest memories as an ordinary fresh network's cells,
which forget within a sample or two, gives the waveform a path again while keeping the detector.
Nothing reads the new cells at first (their dense weights and recurrent columns are zero), so
the network plays as before, less what the replaced cells added. Train the new run afterwards
(`train.py H_96 --save-as H_96_renew --rate 1e-3`).
"""
import single_thread  # noqa: F401  (must come before numpy and torch)

import argparse

import torch

import train
from lstm import HIDDEN, ResidualLstm


def renew_fastest_cells(model, count, seed=0):
    """Re-draws, in place, the `count` cells of `model` with the shortest memory; returns their indices."""
    fresh = ResidualLstm(seed=seed)
    with torch.no_grad():
        forget_bias = (model.b_ih + model.b_hh)[HIDDEN:2 * HIDDEN]
        cells = forget_bias.argsort()[:count]
        rows = torch.cat([cells + gate * HIDDEN for gate in range(4)])
        for name in ("w_ih", "w_hh", "b_ih", "b_hh"):
            getattr(model, name)[rows] = getattr(fresh, name)[rows]
        model.w_hh[:, cells] = 0.0
        model.lin_w[0, cells] = 0.0
    return cells


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("run", help="checkpoint to start from")
    parser.add_argument("new_run", help="checkpoint to write")
    parser.add_argument("--cells", type=int, default=12)
    args = parser.parse_args()
    model, checkpoint = train.load_network(args.run)
    cells = renew_fastest_cells(model, args.cells, seed=99)
    train.save_edited_run(args.new_run, model, checkpoint)
    print(f"{args.new_run}: cells {sorted(cells.tolist())} renewed", flush=True)


if __name__ == "__main__":
    main()
