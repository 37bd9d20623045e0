"""The output layer's refit must find the dense weights that map the network's states onto its targets."""
import unittest

import numpy as np
import torch

import refit
import train
from lstm import ResidualLstm


class RefitTest(unittest.TestCase):
    def test_recovers_the_dense_layer_that_made_the_targets(self):
        # Targets from a network whose LSTM is the student's own: only the dense layers differ, so the
        # weighted least-squares fit must land on the teacher's, quiet and loud clips alike.
        fs = 8000
        teacher = ResidualLstm(seed=3)
        student = ResidualLstm(seed=3)
        with torch.no_grad():
            student.lin_w.mul_(0.7).add_(0.05)
            student.lin_b.add_(0.01)
        rng = np.random.default_rng(1)
        inputs = (rng.standard_normal((3, 6000)) * np.array([[1e-3], [0.1], [1.0]])).astype(np.float32)
        targets = train.network_output(teacher, inputs, fs).numpy().T.astype(np.float64)

        weight, bias = refit.refitted_dense(student, inputs, targets, fs)

        # Judged on other clips than those fitted: weights that only fit the fitted clips would show here.
        with torch.no_grad():
            student.lin_w.copy_(weight)
            student.lin_b.copy_(bias)
        fresh = (rng.standard_normal((3, 6000)) * np.array([[1e-3], [0.1], [1.0]])).astype(np.float32)
        expected = train.network_output(teacher, fresh, fs)
        error = ((train.network_output(student, fresh, fs) - expected) ** 2).sum(dim=0) / (expected ** 2).sum(dim=0)
        self.assertLess(error.max().item(), 1e-6)

if __name__ == "__main__":
    unittest.main()
