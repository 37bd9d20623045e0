"""Train one model text's network against its target, resuming from its checkpoint.

    /usr/bin/python3 tools/train/train.py A_96 --minutes 30

Truncated back-propagation: each batch of 32 segments first runs a warm-up outside
the loss (catalog.warm_up_samples: 0.256 s or more), then up to 40960 samples (as
many as a clip holds) in chunks of the character's length (catalog: 4096, 8192 for
the compressors), each followed by an Adam step with the state carried over and
detached. Every fourth batch is of latch sequences instead, and for the compressors
the batch two after it of tone steps (see FocusBatches).
Symmetric characters see each segment either way up. The loss is the error-to-signal
ratio (ESR) per segment, averaged, so quiet and loud material count alike, plus a term
for error above 10 kHz measured against the target's own energy up there (see
high_band_ratio). Every four minutes the selection draw of programme material is
measured; the best weights are checkpointed and the learning rate halves when the
score stops improving.
"""
import single_thread  # noqa: F401  (must come before numpy and torch)

import argparse
import ctypes
import dataclasses
from dataclasses import dataclass
import time
from pathlib import Path

import numpy as np
import torch

import behaviour
import programme
from catalog import MODELS
from lstm import ResidualLstm

CHECKPOINTS = Path(__file__).resolve().parent / "checkpoints"

BATCH = 32
# Samples of loss per segment, taken in chunks of the model's length with a step after each. Segments
# of 8192 samples (85 ms) never showed a network what its state does later on: after a loud note the
# bus compressor's network held its gain reduction through the following silence, and the next note
# came out 3.5 dB too quiet, with a -50 dB offset on the silence; the held-out clips run for a second.
LOSS_SAMPLES = 40960
# Clips of 4 s: a segment may start anywhere in one, so across a clip the networks meet loud passages,
# the silence after them and what follows, as a listener's music runs on.
CLIP_SECONDS = 4.0
VALIDATION_SECONDS = 4.0
# The selection draw's loud lead-ins before silence and a quiet tone (see behaviour.latch_material).
SELECTION_LEAD_IN_BANDS_DB = (-12, 0, 6)
# The selection draw (4 s clips) takes a minute or more to run; it is measured every four minutes.
EVALUATE_EVERY_SECONDS = 240.0
PATIENCE = 5
FIRST_RATE = 3e-3
FINE_TUNE_RATE = 1e-3
LOWEST_RATE = 1e-5
# Gradient norms run 0.5 to 1.5 on a settled network; clipping well above that only cuts the rare
# spike of a batch that hits a sharp transient, which otherwise throws a good network back.
GRADIENT_CLIP = 5.0


def keep_freed_memory_mapped():
    """The per-step buffers are tens of MB; glibc would hand them back to the kernel after every chunk
    and page-fault them in again, which costs more than the arithmetic. Keep them in the heap."""
    libc = ctypes.CDLL("libc.so.6")
    m_trim_threshold, m_mmap_max = -1, -4
    libc.mallopt(m_mmap_max, 0)
    libc.mallopt(m_trim_threshold, 1 << 30)


# Mean square of a signal at -60 dB RMS. Below it a segment's error counts in absolute terms, not
# relative to its energy: otherwise decaying tails and the quietest clips, whose ESR is large for
# errors far below anything audible, dominate the loss and the gradient.
ENERGY_FLOOR = 1e-6


# Above this the targets have little of their own on most material, and a network's stray output
# there is heard as hiss: ESR hardly sees it (a hiss 46 dB below the programme adds 0.0025 %).
HIGH_BAND_HZ = 10000.0
# The high-band error counts against the target's own high band, floored at -80 dB of the target's
# whole energy (and at -120 dB absolute, for silence), on a log scale: every 10 dB of stray high-band
# output costs as much as 0.9 % ESR, however far above the target's it starts, and a few clips of
# bright hiss over a dull target cannot swamp the ESR of all the others.
HIGH_BAND_FLOOR = 1e-8
HIGH_BAND_SILENCE = 1e-12
HIGH_BAND_WEIGHT = 0.004
FRAME = 1024


def high_band_energy(signal, fs):
    """Mean square above HIGH_BAND_HZ per sequence (time on axis 0), from Hann-windowed frames, so the
    edges of a segment do not spread low-frequency energy upwards."""
    frames = signal.T.unfold(1, FRAME, FRAME // 2)
    window = torch.hann_window(FRAME, periodic=True, dtype=signal.dtype)
    spectrum = torch.fft.rfft(frames * window, dim=-1)
    high = torch.fft.rfftfreq(FRAME, 1.0 / fs) >= HIGH_BAND_HZ
    power = (spectrum.real ** 2 + spectrum.imag ** 2)[..., high].sum(dim=-1)
    # Parseval for the real transform: the high bins stand for their mirror images too.
    return 2.0 * power.mean(dim=-1) / (FRAME * (window ** 2).sum())


def high_band_ratio(output, target, fs):
    """Per sequence: high-band error energy over the target's high-band energy (floored)."""
    reference = high_band_energy(target, fs) + HIGH_BAND_FLOOR * (target ** 2).mean(dim=0) + HIGH_BAND_SILENCE
    return high_band_energy(output - target, fs) / reference


def esr(output, target):
    """Error-to-signal ratio per sequence (time on axis 0)."""
    error = ((output - target) ** 2).mean(dim=0)
    energy = (target ** 2).mean(dim=0) + ENERGY_FLOOR
    return error / energy


# A segment's ESR counts in full while it is small and tends to this ceiling when it is not. After a
# loud passage some networks settle back to rest with a small offset (up to -37 dB) that the target
# lacks; on a silent segment (a speech pause, the end of a note) that alone made an ESR of 40 to 230,
# one such segment outweighed the other 31 of its batch a hundredfold, and the loss swung from 0.005 to 1.6.
ESR_CEILING = 4.0


def bounded(errors, ceiling):
    """Each error in full while it is small, tending to `ceiling` when it is not."""
    return errors / (1.0 + errors / ceiling)


def loss(output, target, fs):
    high_band = torch.log1p(high_band_ratio(output, target, fs))
    return (bounded(esr(output, target), ESR_CEILING) + HIGH_BAND_WEIGHT * high_band).mean()


# A compressor's gain that moves within the waveform puts out harmonics and sidebands tens of dB under
# the tone that ESR cannot see (a third harmonic 37 dB down adds 0.02 %), yet they are heard as the
# distortion the target lacks. On the tone steps the error is therefore also taken bin by bin against
# the target's own spectrum, over one Hann window per chunk, floored 80 dB under the target's strongest
# bin (and at -100 dBFS, for the quiet rests), on a log scale, and averaged over the bins.
SPECTRAL_FLOOR = 1e-8
SPECTRAL_SILENCE_DBFS = -100.0
SPECTRAL_WEIGHT = 1.0


def spectral_error(output, target):
    """Per sequence (time on axis 0): the mean over frequency bins of log(1 + error power over the
    target's power, floored)."""
    length = output.shape[0]
    window = torch.hann_window(length, periodic=True, dtype=output.dtype)[:, None]

    def power(signal):
        spectrum = torch.fft.rfft(signal * window, dim=0)
        return spectrum.real ** 2 + spectrum.imag ** 2
    reference = power(target)
    # A sine of amplitude a peaks at a * sum(window) / 2 in its bin.
    silence = (10 ** (SPECTRAL_SILENCE_DBFS / 20) * float(window.sum()) / 2) ** 2
    floor = SPECTRAL_FLOOR * reference.max(dim=0).values + silence
    return torch.log1p(power(output - target) / (reference + floor)).mean(dim=0)


# ESR and the spectrum hardly see when a gain arrives: a compressor's network whose attack at -12 dBFS
# took 17 ms where its target's takes 13 differs from it by a few tenths of a dB for a few milliseconds,
# an ESR of 2e-4 on its chunk against 5e-3 on programme. On the tone steps the level, taken over short
# windows, is therefore also compared in dB, where a tenth of a dB counts the same on a quiet step as on
# a loud one. At a weight of 1 the slow attacks near the threshold (H's at -12 dBFS, the R4 variants')
# hardly moved in 16 to 28 minutes of fine-tuning; at 10 they came closer to their targets' within the hour.
#
# A window's square counts in full while it is small and tends to a ceiling when it is not, as a
# segment's ESR does. Right after a step down from +4 to +6 dBFS to a quiet rest, D's network played the
# first 20 ms 6 to 8 dB over its target (a residue of the loud passage, 40 dB under it): squared
# unbounded, the 100 ms after the steps down, 8 % of the windows, made 84 % of the level term, and the
# attacks near the threshold stayed as they were at weights of 10 and 30 alike.
ENVELOPE_SECONDS = 0.004
ENVELOPE_WEIGHT = 30.0  # per dB squared
ENVELOPE_CEILING = 1.0  # dB squared
ENVELOPE_SILENCE = 1e-10  # -100 dBFS


def level_db(signal, fs):
    """[window, sequence]: the power over windows of ENVELOPE_SECONDS, a quarter window apart, in dB."""
    width = max(1, round(ENVELOPE_SECONDS * fs))
    power = torch.nn.functional.avg_pool1d((signal ** 2).T.unsqueeze(1), width, max(1, width // 4)).squeeze(1).T
    return 10 * torch.log10(power + ENVELOPE_SILENCE)


def envelope_error(output, target, fs):
    """Per sequence: the mean over windows of the square difference of output and target levels (dB
    squared), each bounded by ENVELOPE_CEILING."""
    return bounded((level_db(output, fs) - level_db(target, fs)) ** 2, ENVELOPE_CEILING).mean(dim=0)


def step_loss(output, target, fs):
    return (loss(output, target, fs) + SPECTRAL_WEIGHT * spectral_error(output, target).mean()
            + ENVELOPE_WEIGHT * envelope_error(output, target, fs).mean())


def checkpoint_path(name):
    return CHECKPOINTS / f"{name}.pt"


def load_checkpoint(name):
    path = checkpoint_path(name)
    return torch.load(path) if path.exists() else None


def load_network(run):
    """The network of checkpoint `run`, and the checkpoint."""
    checkpoint = load_checkpoint(run)
    model = ResidualLstm()
    model.load_torch_state_dict(checkpoint["weights"])
    return model, checkpoint


def save_edited_run(new_run, model, checkpoint):
    """Starts run `new_run` from `model`, the network of `checkpoint` edited by hand, with that run's history;
    it scores its starting weights afresh."""
    run = {key: value for key, value in checkpoint.items() if key != "weights"}
    save_checkpoint(new_run, model.torch_state_dict(), {**run, "score": float("inf")})


def build_model(spec, restart, run_name):
    """The network to train and its run so far: the run's own checkpoint unless restarting, else the model
    it starts from, else a fresh network."""
    memory = round(spec.fs * spec.target.slowest_time_constant) if spec.target.slowest_time_constant > 0 else None
    model = ResidualLstm(seed=sum(map(ord, spec.name)), memory_samples=memory)
    own = None if restart else load_checkpoint(run_name)
    if own is not None:
        model.load_torch_state_dict(own["weights"])
        return model, own
    if spec.start_from is not None:
        model.load_torch_state_dict(load_checkpoint(spec.start_from)["weights"])
        model.rescale_memories(spec.fs / MODELS[spec.start_from].fs)
        return model, {"seconds": 0.0, "rate": FINE_TUNE_RATE, "score": float("inf")}
    return model, {"seconds": 0.0, "rate": FIRST_RATE, "score": float("inf")}


# The plug-in runs a silent pre-roll before audio; a network's own start-up from zero state
# (a slow drift of its output towards its settled value) is not part of what it plays.
PRE_ROLL_SECONDS = 0.1


# The forward pass keeps every step's gates (640 bytes per step and clip): whole held-out clips at
# once would take gigabytes, so they run in stretches with the state carried over.
STRETCH = 4096


def run_through(model, x, state):
    """Output [time, batch] and final state of the network over x [time, batch], without gradients."""
    outputs = []
    with torch.no_grad():
        for start in range(0, x.shape[0], STRETCH):
            y, state = model(x[start:start + STRETCH], state)
            outputs.append(y)
    return torch.cat(outputs), state


def pre_roll_samples(fs):
    return int(PRE_ROLL_SECONDS * fs)


def with_pre_roll(inputs, fs):
    """Clips [clip, sample] as a [sample, clip] tensor behind a silent pre-roll like the plug-in's."""
    return torch.from_numpy(np.ascontiguousarray(np.pad(inputs, ((0, 0), (pre_roll_samples(fs), 0))).T,
                                                 dtype=np.float32))


def network_output(model, inputs, fs):
    """The network's output [sample, clip] for clips [clip, sample], after a silent pre-roll like the plug-in's."""
    x = with_pre_roll(inputs, fs)
    return run_through(model, x, model.zero_state(x.shape[1]))[0][pre_roll_samples(fs):]


def held_out_errors(model, inputs, targets, fs):
    """Per clip: ESR (the clip's whole error over its whole energy) and the high-band error ratio."""
    y = network_output(model, inputs, fs)
    t = torch.from_numpy(np.ascontiguousarray(targets.T, dtype=np.float32))
    with torch.no_grad():
        errors = ((y - t) ** 2).sum(dim=0) / (t ** 2).sum(dim=0)
        return errors.numpy(), high_band_ratio(y, t, fs).numpy()


def score(errors, high_band, latch_errors):
    """What the weights are chosen by: the training loss on the selection clips, plus the error on the
    quiet tone after each loud lead-in (a clip's pooled ESR cannot see a wrong level on its quiet end)."""
    return float(np.mean(errors + HIGH_BAND_WEIGHT * np.log1p(high_band)) + np.mean(latch_errors))


def whole_chunks(length, chunk_length):
    """Slices of the whole chunks in `length` samples; a shorter rest is left out."""
    return [slice(start, start + chunk_length) for start in range(0, length - chunk_length + 1, chunk_length)]


def chunked_loss(output, target, chunk_length, fs, loss_function):
    """The mean of `loss_function` over the whole chunks of [time, sequence] output and target, as trained."""
    with torch.no_grad():
        return float(np.mean([float(loss_function(output[chunk], target[chunk], fs))
                              for chunk in whole_chunks(output.shape[0], chunk_length)]))


@dataclass(frozen=True)
class Selection:
    clips: np.ndarray
    targets: np.ndarray
    latch: behaviour.LatchMaterial
    latch_targets: np.ndarray
    # For the characters with a detector: tone steps [sequence, sample] of the selection's own draw, scored
    # by the loss they are trained with, so that weights are not chosen for their programme score alone
    # while their attack and release drift.
    steps: np.ndarray = None
    step_targets: torch.Tensor = None  # [sample, sequence]
    chunk: int = 0

    def score(self, model, fs):
        errors, high_band = held_out_errors(model, self.clips, self.targets, fs)
        latch_output = network_output(model, self.latch.clips, fs).numpy().T
        total = score(errors, high_band, behaviour.tail_errors(latch_output, self.latch_targets, self.latch))
        if self.steps is not None:
            total += chunked_loss(network_output(model, self.steps, fs), self.step_targets, self.chunk, fs, step_loss)
        return total, errors


SELECTION_STEPS = 16
SELECTION_STEP_SEED = 29


def selection_draw(spec):
    clips = programme.held_out_set(spec.fs, VALIDATION_SECONDS, programme.SELECTION).clips
    latch = behaviour.latch_material(spec.fs, spec.target, programme.SELECTION, SELECTION_LEAD_IN_BANDS_DB)
    selection = Selection(clips, spec.target(clips, spec.fs).astype(np.float32), latch,
                          spec.target(latch.clips, spec.fs))
    if not behaviour.is_timed(spec.target):
        return selection
    steps = behaviour.training_steps(spec.fs, spec.target, SELECTION_STEP_SEED, SELECTION_STEPS)
    step_targets = torch.from_numpy(np.ascontiguousarray(spec.target(steps, spec.fs).T, dtype=np.float32))
    return dataclasses.replace(selection, steps=steps, step_targets=step_targets, chunk=spec.chunk)


def training_inputs(spec):
    """The model's training clips [clip, sample] (the same draw on every call)."""
    shares = programme.BASS_HEAVY_SHARES if spec.bass_heavy else programme.TRAINING_SHARES
    return programme.training_set(spec.fs, spec.clips, CLIP_SECONDS, loud_share=spec.loud_share, shares=shares)


def prepared_material(spec):
    inputs = training_inputs(spec)
    outputs = spec.target(inputs, spec.fs).astype(np.float32)
    return torch.from_numpy(inputs), torch.from_numpy(outputs), selection_draw(spec)


def loss_samples(clip_samples, warm_up, chunk):
    """LOSS_SAMPLES, or as many whole chunks as a clip holds after the warm-up (0.6 s clips at 44.1
    and 48 kHz are shorter than a 96 kHz segment)."""
    return chunk * max(1, min(LOSS_SAMPLES, clip_samples - warm_up - 1) // chunk)


def random_segments(rng, inputs, outputs, warm_up, symmetric, loss_length):
    """[time, batch] input and target segments of warm-up plus chunks, from random clips and offsets;
    for a symmetric character each segment is turned upside down or not at random."""
    length = warm_up + loss_length
    clips = rng.integers(0, inputs.shape[0], BATCH)
    starts = rng.integers(0, inputs.shape[1] - length, BATCH)
    index = torch.from_numpy(starts[:, None] + np.arange(length)[None, :])
    rows = torch.from_numpy(clips)[:, None]
    signs = rng.choice(np.float32([-1.0, 1.0]), BATCH) if symmetric else np.ones(BATCH, np.float32)
    polarity = torch.from_numpy(signs)
    return (inputs[rows, index].T * polarity).contiguous(), (outputs[rows, index].T * polarity).contiguous()


def train_batch(model, optimiser, x, target, warm_up, chunk_length, fs):
    _, state = run_through(model, x[:warm_up], model.zero_state(x.shape[1]))
    return train_chunks(model, optimiser, x[warm_up:], target[warm_up:], state, chunk_length, fs)


def train_chunks(model, optimiser, x, target, state, chunk_length, fs, loss_function=loss):
    """Adam steps over x [time, batch] from `state`, one per whole chunk (a shorter rest is left out), the
    state carried over and detached; returns the mean loss."""
    losses = []
    for chunk in whole_chunks(x.shape[0], chunk_length):
        y, state = model(x[chunk], state)
        chunk_loss = loss_function(y, target[chunk], fs)
        optimiser.zero_grad()
        chunk_loss.backward()
        torch.nn.utils.clip_grad_norm_(model.parameters(), GRADIENT_CLIP)
        optimiser.step()
        state = (state[0].detach(), state[1].detach())
        losses.append(chunk_loss.item())
    return float(np.mean(losses))


# Every fourth batch is one of latch sequences from the training draw: a loud lead-in of any kind and
# band, silence for five of the target's slowest time constants, then a quiet tone, with the loss on the
# tone alone. In programme material such a tone is rare and its error small beside the loud chunks
# around it: networks kept a second resting state after a loud passage (the bus compressor's played
# everything quiet 3.4 dB low until the plug-in was prepared again) although the selection scored it.
# For the characters with a detector, the batch two after it is one of tone steps (see
# behaviour.training_steps), with the loss on the whole of each: their attack and release.
FOCUS_EVERY = 4
LATCH_BATCH = 0
STEP_BATCH = 2
STEP_SEED = 23


@dataclass(frozen=True)
class FocusBatches:
    """Batches of sequences that show one behaviour over time, each trained from `loss_start` on after a
    run without gradients up to there."""
    inputs: torch.Tensor  # [sample, sequence], behind a silent pre-roll
    targets: torch.Tensor
    loss_start: int
    loss_function: object = loss

    @classmethod
    def of_clips(cls, spec, clips, loss_start, loss_function=loss):
        """From clips [sequence, sample]; the loss starts `loss_start` samples into them."""
        return cls(with_pre_roll(clips, spec.fs), with_pre_roll(spec.target(clips, spec.fs), spec.fs),
                   pre_roll_samples(spec.fs) + loss_start, loss_function)

    @classmethod
    def latch(cls, spec):
        material = behaviour.latch_material(spec.fs, spec.target, programme.TRAINING)
        return cls.of_clips(spec, material.clips, material.tone_start)

    @classmethod
    def tone_steps(cls, spec):
        return cls.of_clips(spec, behaviour.training_steps(spec.fs, spec.target, STEP_SEED), 0, step_loss)

    def train(self, model, optimiser, rng, chunk_length, fs):
        rows = torch.from_numpy(rng.integers(0, self.inputs.shape[1], BATCH))
        x, target = self.inputs[:, rows], self.targets[:, rows]
        _, state = run_through(model, x[:self.loss_start], model.zero_state(BATCH))
        return train_chunks(model, optimiser, x[self.loss_start:], target[self.loss_start:], state, chunk_length, fs,
                            self.loss_function)


def focus_batches(spec):
    """{batch number modulo FOCUS_EVERY: FocusBatches} for the model."""
    focus = {LATCH_BATCH: FocusBatches.latch(spec)}
    if behaviour.is_timed(spec.target):
        focus[STEP_BATCH] = FocusBatches.tone_steps(spec)
    return focus


def save_checkpoint(name, weights, run):
    CHECKPOINTS.mkdir(exist_ok=True)
    temporary = checkpoint_path(name).with_suffix(".tmp")
    torch.save({**run, "weights": weights}, temporary)
    temporary.replace(checkpoint_path(name))


class BestSoFar:
    """Keeps the weights with the lowest held-out score, and tells a plateau from noise.

    One held-out score swings by a third from minute to minute, so a single lucky minute used to
    count as the best for the rest of the run and the rate halved away to nothing. The plateau
    test therefore follows a running average of the scores; the weights kept are still those of
    the best single measurement.
    """

    def __init__(self, model, run, selection, fs):
        self.model, self.run, self.fs = model, run, fs
        self.selection = selection
        self.weights = model.torch_state_dict()
        self.smoothed = self.lowest_smoothed = float("inf")
        self.stale = 0

    def evaluate(self):
        current, errors = self.selection.score(self.model, self.fs)
        if current < self.run["score"]:
            self.weights = self.model.torch_state_dict()
            self.run.update(score=current, bands=errors.tolist())
        self.smoothed = current if self.smoothed == float("inf") else 0.5 * (self.smoothed + current)
        if self.smoothed < self.lowest_smoothed:
            self.lowest_smoothed = self.smoothed
            self.stale = 0
        else:
            self.stale += 1
        return current


def halve_rate(optimiser, run):
    run["rate"] = max(LOWEST_RATE, run["rate"] / 2.0)
    for group in optimiser.param_groups:
        group["lr"] = run["rate"]


def train(name, minutes, restart=False, rate=None, log=print, run_name=None):
    """Trains model `name` for `minutes`; checkpoints under `run_name` (the model's own name unless a run
    beside the shipped weights is wanted, such as one from scratch that export must not pick up yet)."""
    spec = MODELS[name]
    run_name = run_name or name
    torch.set_num_threads(1)
    keep_freed_memory_mapped()
    model, run = build_model(spec, restart, run_name)
    run["rate"] = rate or run["rate"]
    inputs, outputs, selection = prepared_material(spec)
    focus = focus_batches(spec)
    optimiser = torch.optim.Adam(model.parameters(), lr=run["rate"])
    rng = np.random.default_rng(int(run["seconds"]) + 7)
    # Score the starting weights afresh: the target may have changed since the checkpoint.
    run["score"] = float("inf")
    best = BestSoFar(model, run, selection, spec.fs)
    best.evaluate()
    loss_length = loss_samples(inputs.shape[1], spec.warm_up, spec.chunk)
    trained_before = run["seconds"]
    began = time.monotonic()
    next_evaluation = EVALUATE_EVERY_SECONDS
    batches = 0
    while time.monotonic() - began < minutes * 60.0:
        batches += 1
        focus_batch = focus.get(batches % FOCUS_EVERY)
        if focus_batch is not None:
            focus_batch.train(model, optimiser, rng, spec.chunk, spec.fs)
            continue
        segments = random_segments(rng, inputs, outputs, spec.warm_up, spec.symmetric, loss_length)
        batch_loss = train_batch(model, optimiser, *segments, spec.warm_up, spec.chunk, spec.fs)
        elapsed = time.monotonic() - began
        if elapsed < next_evaluation:
            continue
        next_evaluation += EVALUATE_EVERY_SECONDS
        current = best.evaluate()
        if best.stale >= PATIENCE:
            halve_rate(optimiser, run)
            best.stale = 0
        log(f"{name} {elapsed / 60:.1f} min loss {batch_loss:.5f} held-out {current:.5f} best {run['score']:.5f} "
            f"rate {run['rate']:.2e}")
        save_checkpoint(run_name, best.weights, {**run, "seconds": trained_before + elapsed})
    best.evaluate()
    run["seconds"] = trained_before + time.monotonic() - began
    save_checkpoint(run_name, best.weights, run)
    return run


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("name", choices=sorted(MODELS))
    parser.add_argument("--minutes", type=float, help="training time for this run (default: the model's budget)")
    parser.add_argument("--restart", action="store_true", help="ignore this model's checkpoint")
    parser.add_argument("--rate", type=float, help="learning rate to resume at, instead of the checkpoint's")
    parser.add_argument("--save-as", help="checkpoint name of this run (default: the model's own), e.g. H_96_fresh")
    args = parser.parse_args()
    spec = MODELS[args.name]
    minutes = args.minutes if args.minutes is not None else spec.minutes
    run = train(args.name, minutes, args.restart, args.rate, log=lambda s: print(s, flush=True), run_name=args.save_as)
    print(f"{args.name} done: held-out score {run['score']:.5f} after {run['seconds'] / 60:.1f} min", flush=True)


if __name__ == "__main__":
    main()
