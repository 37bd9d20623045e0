"""Retime a compressor's network: make its detector cells' input gates steeper or flatter, scale its slow memories.

    /usr/bin/python3 tools/train/retime.py E_96 E_96 E_96_retimed --cells 14 16 17 --steepen 1.5

A trained detector cell keeps its input gate nearly shut (bias about -8) and opens it with the level, so
on a loud step it charges as a ramp whose slope is the gate's opening, and the gain follows as the cell
saturates. How steeply the gate opens with the level sets how the attack shortens from the threshold to
full scale. E's network opened its detectors' gates too gently: 2.3 ms at -6 dBFS where its target takes
0.8, while at 0 dBFS it kept up. R4A6's opened a few of them too steeply: 1.7 ms at 0 dBFS against 2.9,
8.7 ms at -12 against 6.8. Fine-tuning on tone steps, with the level term in windows of 1 to 4 ms,
weighted where the target's level moves or not, left both where they were or made them worse.

`--steepen` scales what the chosen cells' input gates respond to (the input and the hidden state) about
their response to a quiet tone, so that quiet sound drives them as before and louder sound more (above 1)
or less (below 1). Raising a gate's bias instead quickened the attack as well, but drove the cells on
quiet passages too: E's quiet clips then played at an ESR of up to 10. `--memories` scales every slow
cell's memory (the call that carries a network to another rate), e.g. to bring a release back. Steady
gains above the threshold move by a few tenths of a dB; a fine-tune at a low rate brings them back
(`train.py E_96 --save-as E_96_retimed --rate 6.25e-5`). The cells to choose are those whose states
swing furthest on a tone step.
"""
import single_thread  # noqa: F401  (must come before numpy and torch)

import argparse

import numpy as np
import torch

import behaviour
import train
from catalog import MODELS
from lstm import LstmSequence

QUIET_DBFS = -30.0
QUIET_SECONDS = 0.2


def quiet_drive(model, cells, fs):
    """What `cells`' input gates add to their bias on a quiet tone, averaged over its second half."""
    tone = torch.from_numpy(behaviour.sine(QUIET_DBFS, int(QUIET_SECONDS * fs), fs).astype(np.float32))[:, None]
    hidden, _, _ = LstmSequence.apply(tone, *model.zero_state(1), model.w_ih, model.w_hh, model.b_ih, model.b_hh)
    settled = slice(tone.shape[0] // 2, None)
    drive = tone[settled] * model.w_ih[cells, 0] + hidden[settled, 0] @ model.w_hh[cells].T
    return drive.mean(dim=0)


def steepen_input_gates(model, cells, factor, fs):
    """Scales, in place, what `cells`' input gates respond to by `factor` about their quiet drive (the input
    gates are the first rows)."""
    cells = torch.as_tensor(cells)
    with torch.no_grad():
        quiet = quiet_drive(model, cells, fs)
        model.w_ih[cells] *= factor
        model.w_hh[cells] *= factor
        model.b_ih[cells] -= (factor - 1.0) * quiet


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("name", choices=sorted(MODELS), help="the model (for its rate)")
    parser.add_argument("run", help="checkpoint to start from")
    parser.add_argument("new_run", help="checkpoint to write")
    parser.add_argument("--cells", type=int, nargs="*", default=[], help="the detector cells to steepen")
    parser.add_argument("--steepen", type=float, default=1.0, help="their input gates' response is scaled by this")
    parser.add_argument("--memories", type=float, default=1.0, help="every slow cell's memory is scaled by this")
    args = parser.parse_args()
    torch.set_num_threads(1)
    model, checkpoint = train.load_network(args.run)
    if args.cells:
        steepen_input_gates(model, args.cells, args.steepen, MODELS[args.name].fs)
    model.rescale_memories(args.memories)
    train.save_edited_run(args.new_run, model, checkpoint)
    print(f"{args.new_run}: input gates of cells {args.cells} steepened by {args.steepen}, "
          f"memories scaled by {args.memories}", flush=True)


if __name__ == "__main__":
    main()
