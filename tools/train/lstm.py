"""The network the plug-in runs: LSTM(1 -> 40), dense(40 -> 1), input added back.

torch.nn.LSTM spends most of its time in per-step dispatch on the CPU; the
hand-written forward and backward below do a handful of in-place tensor
operations per step and keep every activation for one backward sweep, which
trains several times faster with identical maths.

Inside this module the gate rows are kept in the order input, forget, output,
candidate so that one sigmoid covers three gates; `torch_gate_rows` converts to
PyTorch's input, forget, candidate, output order at the edges.
"""
import numpy as np
import torch

HIDDEN = 40
GATES = 4 * HIDDEN
# A cell with a forget bias above this remembers for more than a few samples (1 / (1 - sigmoid(1)) = 3.7).
SLOW_CELL_FORGET_BIAS = 1.0

# Row permutation from this module's gate order (i, f, o, g) to PyTorch's (i, f, g, o).
_TORCH_ORDER = torch.cat([torch.arange(0, 2 * HIDDEN),
                          torch.arange(3 * HIDDEN, 4 * HIDDEN),
                          torch.arange(2 * HIDDEN, 3 * HIDDEN)])
_OWN_ORDER = torch.argsort(_TORCH_ORDER)


def torch_gate_rows(rows):
    """Reorders gate rows (first axis) from this module's order to PyTorch's."""
    return rows[_TORCH_ORDER]


def own_gate_rows(rows):
    """Reorders gate rows (first axis) from PyTorch's order to this module's."""
    return rows[_OWN_ORDER]


class LstmSequence(torch.autograd.Function):
    """One-input LSTM over a [time, batch] signal; returns hidden outputs and final state.

    Gradients flow to the weights only: truncated back-propagation detaches the
    initial state, so none is returned for it.
    """

    @staticmethod
    def forward(ctx, x, h0, c0, w_ih, w_hh, b_ih, b_hh):
        steps, batch = x.shape
        H = HIDDEN
        drive = torch.addmm(b_ih + b_hh, x.reshape(-1, 1), w_ih.t()).view(steps, batch, GATES)
        gates = torch.empty(steps, batch, GATES)
        candidates = torch.empty(steps, batch, H)
        cells = torch.empty(steps + 1, batch, H)
        squashed = torch.empty(steps, batch, H)
        hidden = torch.empty(steps + 1, batch, H)
        cells[0] = c0
        hidden[0] = h0
        recurrent = w_hh.t().contiguous()
        for t in range(steps):
            z = torch.addmm(drive[t], hidden[t], recurrent)
            # One sigmoid over all rows is cheaper than one over a strided slice; the candidate rows get their tanh.
            g = torch.sigmoid(z, out=gates[t])
            torch.tanh(z[:, 3 * H:], out=candidates[t])
            torch.mul(g[:, H:2 * H], cells[t], out=cells[t + 1])
            cells[t + 1].addcmul_(g[:, :H], candidates[t])
            torch.tanh(cells[t + 1], out=squashed[t])
            torch.mul(g[:, 2 * H:3 * H], squashed[t], out=hidden[t + 1])
        gates[..., 3 * H:] = candidates
        ctx.save_for_backward(x, w_hh, gates, cells, squashed, hidden)
        return hidden[1:], hidden[-1].clone(), cells[-1].clone()

    @staticmethod
    def backward(ctx, grad_hidden, grad_h_last, grad_c_last):
        x, w_hh, gates, cells, squashed, hidden = ctx.saved_tensors
        steps, batch = x.shape
        H = HIDDEN
        i, f, o, g = gates[..., :H], gates[..., H:2 * H], gates[..., 2 * H:3 * H], gates[..., 3 * H:]
        # Per-step factors that do not depend on the backward recursion, computed for all steps at once:
        # d(gate pre-activation)/d(cell gradient) for i, f, g and d(o pre-activation)/d(hidden gradient).
        cell_factor = torch.cat([g * i * (1 - i), cells[:-1] * f * (1 - f), o * (1 - o)], dim=-1)
        cell_factor[..., 2 * H:] = 0
        cell_factor = torch.cat([cell_factor, i * (1 - g * g)], dim=-1)
        output_factor = squashed * o * (1 - o)
        through_tanh = o * (1 - squashed * squashed)
        grad_z = torch.empty(steps, batch, GATES)
        dh = grad_h_last + grad_hidden[-1]
        dc = grad_c_last.clone()
        for t in range(steps - 1, -1, -1):
            dc.addcmul_(dh, through_tanh[t])
            dz = grad_z[t]
            torch.mul(cell_factor[t], dc.repeat(1, 4), out=dz)
            dz[:, 2 * H:3 * H].addcmul_(dh, output_factor[t])
            dc.mul_(f[t])
            if t > 0:
                dh = torch.addmm(grad_hidden[t - 1], dz, w_hh)
        flat_z = grad_z.reshape(-1, GATES)
        grad_w_hh = flat_z.t() @ hidden[:-1].reshape(-1, H)
        grad_w_ih = (grad_z * x.unsqueeze(-1)).sum(dim=(0, 1)).unsqueeze(-1)
        grad_b = flat_z.sum(dim=0)
        return None, None, None, grad_w_ih, grad_w_hh, grad_b, grad_b.clone()


class ResidualLstm(torch.nn.Module):
    """y = dense(LSTM(x)) + x, the model every text describes.

    With `memory_samples`, the forget gates start open to memories spread from one sample to that many
    (chrono initialisation): a cell's state then decays with a time constant of about exp(forget bias)
    samples. With the usual small biases every cell forgets within a few samples, and a compressor's
    network, which must hold a level for 60 to 190 ms (6000 to 18000 samples at 96 kHz), learnt to
    move its gain inside the waveform instead and never found the slow detector.
    """

    def __init__(self, seed=0, memory_samples=None):
        super().__init__()
        generator = torch.Generator().manual_seed(seed)
        bound = HIDDEN ** -0.5

        def uniform(*shape):
            return torch.nn.Parameter((torch.rand(*shape, generator=generator) * 2 - 1) * bound)

        self.w_ih = uniform(GATES, 1)
        self.w_hh = uniform(GATES, HIDDEN)
        self.b_ih = uniform(GATES)
        self.b_hh = uniform(GATES)
        self.lin_w = uniform(1, HIDDEN)
        self.lin_b = uniform(1)
        if memory_samples is not None:
            self._spread_memories(generator, memory_samples)

    def _spread_memories(self, generator, memory_samples):
        """Forget biases log(T) for T log-uniform in [1, memory_samples - 1], input biases their negatives, so a
        slow cell also takes its input in slowly. With T uniform instead, nearly every cell remembered for
        hundreds of samples and let its input in at a fraction of a percent: no cell could follow the
        waveform, and the compressors' networks passed quiet sound at unity gain, 3.6 to 5.6 dB below their
        targets' make-up gain, however long they trained."""
        longest = max(2.0, float(memory_samples) - 1.0)
        forget = torch.rand(HIDDEN, generator=generator) * float(np.log(longest))
        with torch.no_grad():
            self.b_ih[HIDDEN:2 * HIDDEN] = forget
            self.b_hh[HIDDEN:2 * HIDDEN] = 0.0
            self.b_ih[:HIDDEN] = -forget
            self.b_hh[:HIDDEN] = 0.0

    def rescale_memories(self, ratio):
        """Scales every slow cell's memory by `ratio` (the new sample rate over the one trained at): a cell
        whose forget bias b is well above zero keeps its state for about exp(b) samples, so b moves by
        ln(ratio); its input bias moves the other way, so that its settled level, input over leak, stays.
        Memories are counted in samples: a compressor trained at 96 kHz and fine-tuned at 44.1 kHz started
        with attacks and releases 2.2 times too slow, which minutes of fine-tuning did not undo."""
        with torch.no_grad():
            forget = self.b_ih[HIDDEN:2 * HIDDEN] + self.b_hh[HIDDEN:2 * HIDDEN]
            shift = float(np.log(ratio)) * (forget > SLOW_CELL_FORGET_BIAS).float()
            self.b_ih[HIDDEN:2 * HIDDEN] += shift
            self.b_ih[:HIDDEN] -= shift

    def zero_state(self, batch):
        return torch.zeros(batch, HIDDEN), torch.zeros(batch, HIDDEN)

    def forward(self, x, state):
        """x: [time, batch]; state: (h, c) of [batch, 40]. Returns output [time, batch] and the new state."""
        hidden, h, c = LstmSequence.apply(x, state[0], state[1], self.w_ih, self.w_hh, self.b_ih, self.b_hh)
        y = torch.matmul(hidden, self.lin_w.squeeze(0)) + self.lin_b + x
        return y, (h, c)

    def torch_state_dict(self):
        """Weights under the PyTorch names and gate order that the model texts use."""
        with torch.no_grad():
            return {
                "rec.weight_ih_l0": torch_gate_rows(self.w_ih).clone(),
                "rec.weight_hh_l0": torch_gate_rows(self.w_hh).clone(),
                "rec.bias_ih_l0": torch_gate_rows(self.b_ih).clone(),
                "rec.bias_hh_l0": torch_gate_rows(self.b_hh).clone(),
                "lin.weight": self.lin_w.detach().clone(),
                "lin.bias": self.lin_b.detach().clone(),
            }

    def load_torch_state_dict(self, weights):
        with torch.no_grad():
            self.w_ih.copy_(own_gate_rows(weights["rec.weight_ih_l0"]))
            self.w_hh.copy_(own_gate_rows(weights["rec.weight_hh_l0"]))
            self.b_ih.copy_(own_gate_rows(weights["rec.bias_ih_l0"]))
            self.b_hh.copy_(own_gate_rows(weights["rec.bias_hh_l0"]))
            self.lin_w.copy_(weights["lin.weight"])
            self.lin_b.copy_(weights["lin.bias"])
