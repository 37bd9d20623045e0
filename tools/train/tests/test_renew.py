"""Renewing a network's fastest cells."""
import unittest

import torch

from lstm import HIDDEN, ResidualLstm
from renew import renew_fastest_cells


class RenewTest(unittest.TestCase):
    def test_shortest_memories_become_fresh_cells_that_nothing_reads_yet(self):
        model = ResidualLstm(seed=3, memory_samples=5000)
        before = (model.b_ih + model.b_hh)[HIDDEN:2 * HIDDEN].detach().clone()
        cells = renew_fastest_cells(model, 12, seed=5)
        kept = torch.ones(HIDDEN, dtype=torch.bool)
        kept[cells] = False
        after = (model.b_ih + model.b_hh)[HIDDEN:2 * HIDDEN].detach()
        self.assertLessEqual(before[cells].max().item(), before[kept].min().item())
        torch.testing.assert_close(after[kept], before[kept])
        self.assertLess(torch.sigmoid(after[cells]).max().item(), 0.7)  # they forget within a few samples
        x = torch.randn(300, 2) * 0.3
        rows = torch.cat([cells + gate * HIDDEN for gate in range(4)])
        with torch.no_grad():
            played, _ = model(x, model.zero_state(2))
            for weights in (model.w_ih, model.w_hh, model.b_ih, model.b_hh):
                weights[rows] += torch.randn_like(weights[rows])
            replayed, _ = model(x, model.zero_state(2))
        torch.testing.assert_close(played, replayed)


if __name__ == "__main__":
    unittest.main()
