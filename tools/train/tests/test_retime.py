"""Retiming a compressor's network."""
import unittest

import numpy as np
import torch

import behaviour
from lstm import HIDDEN, ResidualLstm
from retime import QUIET_DBFS, steepen_input_gates

FS = 44100


def cell_states(model, signal):
    """[time, 40] cell states for a mono signal, from zero state."""
    x = torch.from_numpy(signal.astype(np.float32))[:, None]
    states = []
    state = model.zero_state(1)
    with torch.no_grad():
        for sample in x:
            _, state = model(sample[None], state)
            states.append(state[1][0].clone())
    return torch.stack(states)


class RetimeTest(unittest.TestCase):
    def test_steeper_detectors_charge_faster_on_a_loud_step_and_stay_put_on_quiet_sound(self):
        model = ResidualLstm(seed=3, memory_samples=2000)
        detectors = [2, 7]
        with torch.no_grad():
            # As in a trained detector: shut at rest, opened by the input's peaks.
            model.b_ih[detectors] = -8.0 - model.b_hh[detectors]
            model.w_ih[detectors] = 10.0
        quiet = behaviour.sine(QUIET_DBFS, 2000, FS)
        step = np.concatenate([quiet, behaviour.sine(-3.0, 200, FS, start=2000)])
        before = cell_states(model, step)
        steepen_input_gates(model, detectors, 1.5, FS)
        after = cell_states(model, step)

        def charge(states):
            return (states[-1, detectors] - states[1999, detectors]).abs()
        self.assertTrue(torch.all(charge(after) > 2.0 * charge(before)), (charge(before), charge(after)))
        quiet_change = (after[1999, detectors] - before[1999, detectors]).abs()
        self.assertTrue(torch.all(quiet_change < 0.05 * charge(before)), (quiet_change, charge(before)))
        others = [cell for cell in range(HIDDEN) if cell not in detectors]
        torch.testing.assert_close(after[0, others], before[0, others])


if __name__ == "__main__":
    unittest.main()
