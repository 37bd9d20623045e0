"""Write assets/models/MODELS.md, the model card, from the catalog and the measured metrics.

    /usr/bin/python3 tools/train/card.py

Run evaluate.py first; every figure in the card comes from its metrics.json.
"""
import json

import behaviour
import programme
from catalog import MODELS, R_SETS, LETTER_VARIANTS
from evaluate import BAND_SECONDS, CURVE_LEVELS_DB, HARMONIC_LEVELS_DB, HIGH_BAND_FLOOR_DB, METRICS
from export import MODELS_DIR, PROBE_PEAK_DB, PROBE_SECONDS
from targets import TYPES

CARD = MODELS_DIR / "MODELS.md"
# The figures of the texts shipped before the current round, measured on the same held-out set.
BEFORE = METRICS.with_name("before.json")
# The goals: for a type, pooled ESR and worst clip in every band, and the excess of energy above 10 kHz
# over the target's; for a variant the bank loads, the pooled ESR of its worst band.
GOAL_POOLED = 0.01
GOAL_WORST_CLIP = 0.02
GOAL_HIGH_BAND_DB = 10.0
GOAL_VARIANT = 0.03

CHARACTERS = {
    "A": ("Clean triode", "A triode stage whose grid coupling capacitor charges through grid current on positive "
          "peaks and leaks back over 40 ms: loud passages shift the operating point, so the even harmonics "
          "grow and the level sags a little after a transient. Asymmetric tanh plate curve."),
    "B": ("Driven tube", "A hot preamp stage (drive x4): asymmetric saturation whose cathode voltage follows the "
          "average plate current through a 20 ms bypass, lowering the gain on sustained loud input, with "
          "Miller-capacitance roll-off at 9 kHz."),
    "C": ("Tape", "Record pre-emphasis (first-order shelf +8 dB above 3 kHz), magnetic saturation (tanh), the "
          "exact inverse de-emphasis, and a +2 dB head bump at 70 Hz: highs saturate first and the lows swell."),
    "D": ("Optical compressor", "Feedback compressor: the light cell follows the gain stage's output (attack 8 ms, "
          "release 70 ms) and lowers the gain as (1 + (L/0.25)^2)^-0.75, about 2.5:1 well above threshold, "
          "with no hard knee; the cell's resistance floor stops the gain reduction at 12 dB."),
    "E": ("FET limiter", "Fast feedback limiter (attack 0.4 ms, release 50 ms, about 4:1 above 0.35, at most "
          "12 dB of gain reduction) whose gain moves within the waveform, followed by a symmetric output "
          "stage (tanh): odd harmonics."),
    "F": ("Transformer", "Output transformer from a source resistance (8 Hz corner): the magnetising current "
          "grows with the fourth power of the core flux near saturation, so loud low frequencies lose level "
          "and gain odd harmonics while mids and highs pass."),
    "G": ("Diode clipper", "Coupling capacitor (1 uF), 2.2 kOhm, 10 nF and a 22 kOhm bleed resistor in parallel "
          "with one diode one way and two in series the other (Is 2.52 nA, n*Vt 45.3 mV), drive x2.2, solved per "
          "sample by the trapezoidal rule and Newton's method; the unequal strings charge the coupling capacitor "
          "on loud passages, and it discharges through the bleed resistor in about 25 ms."),
    "H": ("Bus compressor", "Feed-forward VCA compressor: RMS detector (attack 10 ms, release 60 ms), threshold "
          "-20 dBFS, 2.5:1, 8 dB soft knee, gain reduction soft-limited to a 10 dB range, into the gently "
          "asymmetric saturation of a console summing amp."),
}

RECIPE = """\
- Network: LSTM(1 -> 40) and dense(40 -> 1) with the input added back; the hand-written LSTM
  (`lstm.py`) matches `torch.nn.LSTM` to float rounding and trains about four times faster
  on one core.
- Material: 64 clips of 4 s (`programme.training_set`; 320 of 0.6 s until this round). Of every
  eight, one is a sustained tone at +6 to +12 dBFS, one a sustained tone stepping between levels
  from -30 to +6 dBFS every 20 ms to 0.6 s (the tone steps by which a compressor's attack and
  release are heard), one holds drum hits or noise bursts out of silence at -6 to +12 dBFS, one
  bass notes and kicks (25 to 160 Hz) (`data.py`), two a loud-silence-quiet sequence: loud
  passages of any kind (5 ms to 0.8 s, -18 to +12 dBFS; a fifth of them bare tone bursts), each
  followed by silence (none, or up to 0.7 s) and then quiet sound (-50 to -20 dBFS, a tone or a
  programme clip), again and again; the other two are programme clips (`programme.py`):
  speech (20 %: espeak-ng in nine voices and accents, eight sentences, random speed and pitch,
  resampled by sox, 40 % of them in a sox room), sung vowels with formants and vibrato,
  Karplus-Strong plucks, bowed strings through body resonances, drum patterns on a sixteenth
  grid (kick, snare, clap, hats, toms, shaker, cymbals), bass lines from 30 to 170 Hz (sine,
  filtered saw, square, picked), sustained bass lines from 40 to 100 Hz (notes held into the
  next), mixes of drums, bass, strings and voice, and sweeps and white or pink noise, gated or
  not. Peaks are uniform in dB from -60 to +12 dBFS, with a share drawn from -24 to +12 dBFS
  (30 % for the saturating types, 60 % for D, E and H). The weights kept are chosen on a
  selection draw of the same nine kinds in every band (4 s clips, seed 12, four other voices,
  three other sentences) plus loud lead-ins at -12, 0 and +6 dBFS, each followed by silence and
  the quiet tone of the latch check, whose error on the settled tone counts in full (a clip's
  pooled ESR cannot see a wrong level on its quiet end); the held-out set of this card has its
  own seed, six further voices and four further sentences; both play the odd MIDI notes,
  training the even ones.
- Batches of 32 segments: a warm-up outside the loss, then up to 40960 samples in chunks with an Adam step after each (truncated
  back-propagation): chunks of 8192 samples
  for the compressors (2048 until the round on the behaviour over time), 4096 for the characters whose memory is a slow filter (A's bias leak,
  B's cathode, C's head bump, F's 8 Hz core, G's coupling capacitor). Every fourth batch is
  one of latch sequences from the training draw (`train.FocusBatches`): a loud lead-in of
  any kind in any band from -20 to +6 dBFS, silence for five of the target's slowest time
  constants, then the quiet tone, with the loss on the tone alone. For the compressors the
  batch two after it is one of tone steps (`behaviour.training_steps`): a tone of 80 Hz to
  5 kHz steps from a rest of -42 to -24 dBFS up to -18 to +6 dBFS for 50 to 500 ms and back
  down for six of the target's slowest time constants, with the loss on the whole of it plus
  the mean over frequency bins of log(1 + e / t), e the error's and t the target's power in
  the bin over one Hann window per chunk, t floored 80 dB under its strongest bin and at
  -100 dBFS: ESR cannot see the harmonics and sidebands of a gain that moves within the
  waveform (a third harmonic 37 dB down adds 0.02 %); and the square of the difference of
  their levels over 4 ms windows in dB (`train.envelope_error`, weight 30 per dB squared, each window's square bounded at 1), where
  a gain that arrives late counts as much on a quiet step as on a loud one (ESR saw D's attack
  at -12 dBFS, 17 ms against 13, as 2e-4). The selection adds 16 tone steps of its own draw,
  scored by the same loss. A segment starts inside
  a clip, where the target already holds the state of all that came before, so the warm-up
  has to outlast that memory: it lasts 3.6 of the character's slowest stated time constants
  and at least 0.256 s (3.6 of the optical cell's 70 ms release). Until the last round it
  was 4096 samples, 43 ms at 96 kHz, in which a 60 ms release decays only to half: every
  segment of a compressor opened with a gain reduction its network could not know. With
  1000-sample warm-ups and 2048-sample chunks F's network
  passed 30 to 100 Hz without the target's 15 to 5 degree phase lead (2.3 % ESR on a quiet
  50 Hz tone), and further rounds did not move it.
  Segments used to end after 8192 samples (85 ms), so no network ever saw what its state does
  later: on the held-out pluck at -6 dBFS the bus compressor's network held its gain reduction
  through the silence after a note (with a -50 dB offset) and played the next note 3.5 dB too
  quiet (8.4 % ESR); A, D and H settled back to rest with offsets the target lacks.
  Loss: ESR per segment, averaged, with the target's mean square floored at -60 dB RMS; a
  segment's ESR e counts as e / (1 + e / 4), so one silent segment carrying such an offset (ESR
  40 to 230) cannot outweigh the rest of its batch. A second term, 0.004 log(1 + r), takes r the
  error's energy above 10 kHz over the target's (floored at -80 dB of the target's whole energy):
  ESR hardly sees a network's stray high-band output (hiss 46 dB down adds 0.0025 %), and the log
  makes every 10 dB of it cost alike, however far above the target's it starts.
  With a floor at -80 dB, segments of silence before an onset (ESR 40 % each from an output
  offset of -84 dB that export folds away anyway) and -70 dB tails dominated the loss:
  training loss sat ten times above the held-out score and swung from batch to batch.
- C, D, E and F are odd functions of their input (symmetric curves, level detectors on |x|):
  each of their training segments is turned upside down at random, so the networks cannot
  invent the even harmonics (-33 to -43 dBFS on a 0 dBFS sine) that they had added before.
- Adam at 3e-3 (variants fine-tune from their type at 1e-3, those at 44.1 and 48 kHz with the
  memories of the type's slow cells rescaled to their rate (`ResidualLstm.rescale_memories`:
  a memory of about exp(forget bias) samples, so the forget bias moves by ln(rate / 96000) and
  the input bias the other way); types were resumed at 1e-3 and
  5e-4 for later rounds), gradients clipped at norm 5 (settled norms run 0.5 to 1.5), the
  rate halved when a running average of the selection score (one evaluation every four minutes
  since the clips are 4 s long, a minute before) has not improved for five evaluations; the weights of the best single
  evaluation are kept. Halving on the raw score made D and E decay to 5e-5 within 20
  minutes on the strength of one lucky minute; with a patience of three the rate still
  reached its floor within 18 minutes of a round.
- D, E and H: loud-weighted material. Their targets limit the gain reduction
  (10 to 12 dB, as an opto cell's resistance floor, a FET's on-resistance or a VCA's range
  do): the network's output is dense(h) + x with h bounded, so a gain far below 1 on a
  +12 dBFS input has to be built from saturating units. With unlimited reduction (18 dB at
  +12 dBFS) and the -80 dB loss floor, the bus compressor's network still had a
  small-signal gain 7 dB off after 9 minutes (held-out 12-19 % for D, E, H); with the limit
  and a 4096-sample warm-up, which went in together, D, E and H reached 0.8, 1.1 and 1.5 % in 9 minutes
  (different targets, so not a like-for-like comparison).
- On the earlier held-out set (one synthetic clip per band) two clips held nearly all of the
  misses. The +6 dBFS clip is a hi-hat
  out of silence (72 % of its energy above 10 kHz): a compressor's network errs in the first
  10 ms, following the detector's attack from rest on bright noise (D: an error of 0.25 RMS
  on 0.67 in the first 10 ms, little after). The -40 dBFS clip is a 50 Hz bass note, where
  C, F and G must reproduce a slow low-frequency filter at small signal; F's network still
  lacks the 8 Hz corner's phase lead (15 degrees at 30 Hz), which the plug-in's own 10 Hz
  high-pass after the networks makes inaudible. The loud transient clips, the longer
  warm-ups and chunks and the bass clips lowered the +6 dBFS scores of A, B, C, D and H by
  a fifth to five sixths and E's 0 dBFS score from 4.8 to 0.8 %, but not the -40 dBFS ones.
- Type G's target first held a DC offset for minutes after a loud passage: its coupling
  capacitor charged through the unequal diode strings and could only discharge through the
  diodes' own leakage. Its network, which cannot hold a state that long, scored 63 % on the
  hi-hat, almost all of it in the silence after the hit. A 22 kOhm bleed resistor across
  the diodes (with a 1 uF coupling capacitor: about 25 ms) made the bias shift recover the
  way a real pedal's does; the same clip now scores 2.9 %.
- Type C's target: its de-emphasis was the +8 dB shelf with the sign of its gain turned, which
  shares the pre-emphasis's pole instead of undoing it, so quiet sound came out with a bell of
  +3.3 dB at 3 kHz (+1.5 dB at 1 kHz) where this card describes a flat tape; the de-emphasis is
  now the pre-emphasis's exact inverse (`targets.inverse_first_order`); C and its R3
  variants had been trained against the old target (see the latest round for what changed).
- Material ends at 20 kHz, like the oversampled host audio the networks run on: in the
  first held-out set the hi-hat had 60 % of its energy above 20 kHz, and B, C, D and H
  scored 8 to 11 % on it; band-limited, B and C fell to 2.5 and 3.0 % without retraining.
- Tried and dropped: input weights spread over two decades at initialisation (to make
  level detection easier) made the first minutes far worse (held-out ESR 50-140 % after
  3 minutes against 5-20 %).
- Export folds the network's settled output on silence into "lin.bias".
- Round on the programme material (types resumed at 2e-4 with the long segments and the
  high-band term; before -> after on this card's held-out set): A 20 minutes (0 dBFS pooled
  1.00 -> 0.70 %, worst clip 5.4 -> 3.8 %, high band +26 -> +8 dB); D 15 minutes (+6 dBFS
  pooled 2.06 -> 0.78 %); H 30 minutes (worst band 2.83 -> 2.69 %, worst clip 8.4 -> 7.3 %,
  high band +12 -> +7 dB); F 20 minutes and 12 more on bass-heavy, loud-weighted material
  (+6 dBFS 0.51 -> 0.40 %; a 41 Hz square at 0 dBFS, which the held-out bass lines do not
  reach, 48 -> 27 % ESR). C (12 minutes) and E (18) found no weights that beat their own on the
  selection draw, G's best (18 minutes) scored worse on this set (worst band 2.20 against
  2.07 %); the three stay as they were, and B was not retrained. What is left lies in how a
  network's state moves over time: H compresses speech and plucks 2 to 3.5 dB too much (an
  envelope closer to peak than to RMS, which material of low crest factor cannot tell apart);
  D and E miss the attack on a bright pluck from rest at +6 dBFS; C, F and G miss the slow
  low-frequency filters of drums and bass at every level. The variants the bank loads and X, Y,
  Z were then fine-tuned afresh from the new types (1.2 minutes each, X, Y and Z 2); a refresh
  replaced the shipped text only where its worst band did not get worse (Z's did: 3.52 against
  2.63 %, so Z stays as it was).
- Round with the long warm-ups (types resumed at 2e-4; before -> after on this card's held-out
  set): E 35 minutes (worst band 1.31 -> 0.91 %, worst clip 6.1 -> 2.4 %), A 25 (worst band
  1.79 -> 1.72 %); D (25 minutes) scored better on the selection draw but worse here (worst
  band 4.31 against 0.78 %) and stays as it was; G (30) and H (15) found nothing better on the
  selection draw. Resuming at 1e-3 instead threw each type out of its basin within a minute
  (selection score: H 0.0135 -> 0.0185, A 0.0044 -> 0.055). The variants over 3 % were then
  resumed at 3e-4 for 6 to 20 minutes each, and the diode clipper's ten still over it for 5 to 9
  more (over 3 %: 20 -> 10 -> 9), and the four nearest it 12 more at 1.5e-4 (R5A2_48N 3.50 ->
  3.19 %, R5A4_44N 6.24 -> 5.79 %, R5A3_44N 3.60 -> 3.59 %, R5A3_48N worse); a text was
  replaced only where its worst band did not get worse. H's misses on the held-out set: it compresses speech and drums at -6 dBFS
  1 to 4 dB more than the target, and after a loud passage it rests at an offset 74 dB down
  (the plug-in's 10 Hz high-pass after the networks removes it).
- Round on the behaviour over time (in progress; the figures above are on this card's held-out
  set of 4 s clips, the latch and timing checks of the section above). Resumed with the new
  material, A (30 minutes at 2e-4, then 10 at 4e-4 with two sequence clips in eight) and H (23
  at 3e-4, 8 at 4e-4) improved their selection scores (A 0.117 -> 0.029, H 0.082 -> 0.070)
  but kept their second state (latch A -2.43 -> -2.33 dB, H -3.37 -> -3.19 dB), and H's gain
  still settled within 0.4 ms of a tone step (target 65 to 188 ms) with its third harmonic at
  -33 dBFS; G (13 minutes at 2e-4) found no better weights. A state that sits in saturated
  gates gives fine-tuning no gradient to leave it by, and a rate high enough to move it throws
  the network out of its basin (see the round before), so none of these was shipped, and A and
  H are being trained from scratch on the new material: `train.py A_96 --restart --save-as
  A_96_fresh` (and H likewise), checkpoints `A_96_fresh.pt` and `H_96_fresh.pt` beside the
  shipped ones, which export leaves alone. The compressors' chunks are now 8192 samples. After
  36 to 40 minutes (selection score A 0.052, H 0.213) A's fresh network matches the target's
  third harmonic (-68.0 against -65.1 dBFS) but rests 1.5 dB low after a loud lead-in, and H's
  again moves its gain within 0.4 ms and rests 3.6 dB low: material and loss that show the
  fault do not yet keep a network from learning it early on; whether they unlearn it with time
  is what the runs are for. C, resumed at 5e-4 for 60 minutes against its corrected target,
  went on this set from 3.4 to 4.1 % in every band (its old text against the new target) to
  0.75 to 1.20 %, but its small-signal gain at 1 kHz stayed 0.35 dB over the target's.
- Round on the behaviour over time, continued. C, resumed at 2.5e-4 (halved to 1.25e-4) for
  another 45 minutes, 275 minutes in all: every band 0.32 to 0.98 %, worst clip 1.59 %, the
  quiet tone +0.17 dB after any lead-in; shipped, so the plug-in's C now follows its flat
  corrected target. A's run from scratch, resumed at 5e-4 after its 60 minutes at 3e-3
  (resuming at 3e-3 with Adam's moments reset threw it out of its basin within four minutes:
  selection score 0.049 -> 0.39), reached a selection score of 0.0080 after 20 more minutes
  and comes back from every lead-in to within 0.18 dB, with its third harmonic at -59 dBFS
  against the target's -65 (the old text -53) and the -6 dBFS band's high-band excess +5
  instead of +16 dB; it is shipped as `A_96` although it errs more than the old text on the
  loudest bands (0 dBFS pooled 0.90 -> 1.92 %, +6 dBFS 1.54 -> 3.65 %, worst clip 5.55 ->
  8.10 %): the old text played everything quiet after a +4 dBFS peak 2.4 dB too low until
  the plug-in was prepared again. Later evaluations at 5e-4 and 2.5e-4 swung from 0.01 to 38
  and found nothing better. R1A1 was fine-tuned afresh from the new A (3 minutes each): latch
  -2.69 / -2.39 -> -0.10 / -0.01 dB (44.1 / 48 kHz).
- Output-layer refit (`refit.py`). Most of the variants that missed the latch check missed it
  by the same amount after every lead-in (R2A4_48N, R2A6, R3, R4A5, R4A6_48N, R5A1_48N,
  R5A2): no second state, a small-signal gain 0.36 to 0.60 dB off the target's, left by a
  fine-tune of a minute or two. With the LSTM held fixed the dense layer is a linear
  least-squares problem; weighted by each 4096-sample chunk's target energy like the ESR, it
  is solved exactly on the variant's training material. A refit text replaced the old one
  where its worst band did not get worse on this set and its quiet tone did not move further
  from the target's. R3 had been fine-tuned from the old C against the old target, so all
  eighteen R3 texts were refitted against the corrected one: the twelve the bank loads went
  from 4.2 to 6.1 % in their worst band to 1.1 to 2.0 %, all but R3A5_44N (-0.34 dB) within
  the latch check; R3A1_96N to R3A5_96N stay as they were (the refit brought their worst band
  from 3.8 to 6.3 % down to 1.4 to 2.5 % but moved their quiet tone from within 0.2 dB to +0.4
  dB). R4A5_48N and R4A6_48N improved (quiet tone -0.56 / -0.60 -> -0.38 / -0.54 dB, worst band
  1.55 / 3.05 -> 1.43 / 1.27 %) but still miss.
  Tried and dropped: the refit on G (latch +0.63 -> -0.11 dB, but 0 dBFS pooled 2.27 ->
  9.76 %: G's offset is a second state, which the dense layer can only hide on the tone), on
  R5A2_44N (latch +0.50 -> +0.43 dB, worst band 2.97 -> 3.02 %), and a 2-minute fine-tune of
  R3A1 from the new C (+0.44 dB steady).
- Networks from scratch now start with their forget gates spread over memories from one sample
  to the target's slowest time constant (chrono initialisation, `lstm.ResidualLstm`'s
  `memory_samples`): with the usual small biases every cell forgets within a few samples, and
  the compressors' networks moved their gain inside the waveform. D, E, G and H started that
  way (`*_96_chrono.pt`; 3e-3 for 24 minutes, then 1e-3, halved by the plateau rule). After
  80 to 92 minutes their gains no longer move inside the waveform (third harmonic at -12
  dBFS: D -93, E -90, H -98 dBFS against the targets' -82, -52, -69; the old texts -40,
  -37, -33) and their releases have the targets' order (D 24 to 28 ms against 45 to 60, E
  12 to 17 against 11 to 20, H 19 to 39 against 65 to 188), but their attacks are 8 to 34 ms
  (targets 0.3 to 13 ms) and after a loud lead-in they rest 5.2 (D), 3.6 (E) and 5.5 dB (H)
  low, G 1.0 dB (that was no latch: see the next round). Their selection
  scores (D 0.34, E 0.19, G 0.16, H 0.35) are far above the shipped texts', so D, E, G and H
  keep their texts and the runs go on (`train.py H_96 --save-as H_96_chrono --rate 5e-4
  --minutes N`), with the same steps as above once the latch and timing checks pass: copy the
  checkpoint over `H_96.pt`, export, evaluate, rewrite the card, take the text off the lists
  in `tools/train/tests/shipped.py`, then every variant afresh from its new type
  (`retrain.py NAMES --restart-variants`) and refitted.
- Round on the latch batches. Every fourth training batch is now of latch sequences (see the
  batches above). Fine-tuned from their shipped weights with them, the networks that kept a
  second state came back within minutes: G (1e-4, best after 4 minutes) +0.63 -> +0.24 dB,
  though its loud bands err more (-6 dBFS 0.45 -> 0.79 %, 0 dBFS 2.27 -> 2.34 %, +6 dBFS
  1.41 -> 1.74 %; a second run at 3e-5 found nothing better); H -3.37 -> -0.07 dB with its
  worst band unchanged (superseded, see below); the variants (2.5e-4 for 9 to 11 minutes; the
  four that then erred more resumed at 1e-4 for 9 to 12 more) by up to 14 dB (R5A4_44N
  -12.6 dB, R5A4_48N -14.0 dB, R4A6_44N -3.6 dB after loud bass). All were shipped with the
  latch check passed; the table above gives each text's figures before the whole round and
  now. Where a variant's worst band grew (R4A6_44N at -12 dBFS, singing 11.9 %; R5A4_44N,
  R5A5_44N and R5A6_44N at +6 dBFS) the text was shipped all the same: a latch plays
  everything quiet after a loud passage at the wrong level until the plug-in is prepared
  again, and the latch is a must where the ESR is a goal.
- The chrono runs' -3.6 to -5.5 dB after a lead-in was no second state: they played every
  quiet sound at unity gain, below their targets' make-up gain (D +5.5, E +3.6, H +5.6 dB),
  because with memories spread uniformly every cell remembered for 70 samples or more and let
  its input in at under 1 %: none could follow the waveform, and neither training nor a refit
  of the dense layer moved it. Memories are now spread log-uniformly (a quarter of a fresh
  network's cells forget within ten samples), and the three runs had their twelve shortest
  memories re-drawn as fresh fast cells (`renew.py D_96_chrono D_96_renew`, then `train.py
  D_96 --save-as D_96_renew --rate 1e-3`, with the latch batches). After 80 more minutes
  their selection scores went from 0.32 / 0.17 / 0.32 to 0.017 / 0.013 / 0.012 (D / E / H)
  and all three rest within 0.15 dB after any lead-in. H's is shipped: every band 0.15 to
  0.57 % (before the round up to 1.65 %), worst clip 5.0 % (7.4), no high-band excess over
  4 dB (+32 on the -6 dBFS band before), and its gain moves in time like its target's though
  not yet within the check (attack 2.1 to 29 ms against 1.7 to 13, release 39 to 89 ms
  against 65 to 188; third harmonic at -12 dBFS -58 against the target's -69 dBFS, the old
  text -33). D's and E's are not shipped yet (selection scores 0.017 and 0.013 against the
  shipped texts' 0.006): D's releases are 14 to 49 ms against 45 to 60 and its third harmonic
  -42 against -82 dBFS; E's third harmonic matches (-54.0 against -52.1 dBFS) and its releases
  are 10 to 30 ms against 11 to 20, but its attacks are 2.8 to 14 ms against 0.3 to 1.3. Their
  runs go on from `D_96_renew.pt`, `E_96_renew.pt` and `H_96_renew.pt` (H's from its shipped
  weights); the uniformly
  spread runs (`*_96_chrono.pt`) and a run of H from scratch with log-uniform memories (0.057
  after 56 minutes) were dropped.
- Round on the tone steps. The compressors now train on tone steps beside the programme and
  the latch sequences, with the spectral term, and the selection scores tone steps of its
  own draw (see the batches and the loss above). From the renewed runs (D's and E's, H's from
  its shipped weights) at 5e-4 for 70 to 95 minutes (D at 2.5e-4 for part of it), all three
  were shipped. D: timing 98 % -> 34 % off on the worst step (attack 6.7 to 17 ms against 6.2
  to 12.8, release 31 to 50 ms against 45 to 60), third harmonic -40 -> -72 dBFS against the
  target's -82, worst clip 4.3 -> 0.93 %, high-band excess +28 -> +0.4 dB. H: third harmonic
  -58 -> -74 dBFS against -69 (within the check), releases 73 / 115 / 179 ms against 65 / 122
  / 188 (within 13 %), but the attack at -12 dBFS takes 38 ms against 13 (196 % off; 122 %
  before), worst clip 5.0 -> 1.2 %. E: releases 11 to 17 ms against 11 to 20 (before under
  2 ms), worst band 1.53 -> 1.05 %, high-band excess +32 -> +1.7 dB, third harmonic -37 ->
  -63 dBFS against -52, but its attack is 7.4 ms at -6 dBFS against 0.8 (the worst step 637 %
  off against 93 % before, when the gain moved within the waveform both ways). A spectral
  weight of 4 was no better after 16 minutes, and the loaded R4 variants fine-tuned from D's
  run for 9 minutes kept attacks and releases 1.5 to 5 times too slow at 44.1 and 48 kHz: they
  stay as they were.
- Round on the level in dB and the rescaled memories (figures before -> after on this card's
  held-out set; timing is the worst step's miss, the third harmonic's miss against the
  target's). The tone steps' loss gained the level term (see the batches above). D went on
  from its run at 1.25e-4 for 12 minutes: worst band 0.20 -> 0.09 %, worst clip 0.93 -> 0.84 %,
  third harmonic 7.9 -> 3.2 dB off (-76.8 dBFS against -81.9, now within the check); its
  timing stays 34 % off: its gain creeps on by 0.1 to 0.2 dB from 50 to 200 ms into a -12 dBFS
  step, where the target's has settled, so it reaches 1 - 1/e of its way in 17 ms against 13.
  H went on from its run at 2.5e-4 for 85 minutes: timing 196 -> 72 % (attack at -12 dBFS
  22 ms against 13, the others within 30 %), third harmonic 5.4 -> 1.4 dB off, worst band
  0.42 -> 0.20 %, worst clip 1.21 -> 0.80 %. E was fine-tuned from H's run (its own runs had
  stalled at attacks 8 to 10 times too slow) at 5e-4 to 1.25e-4 for 95 minutes with the
  level term at a weight of 0.1: timing 636 -> 470 % (attacks 9.8 / 5.7 / 2.2 ms against
  1.3 / 0.8 / 0.3, which the check reads as at least one period, 1 ms; releases within 14 %),
  third harmonic 11.3 -> 4.9 dB off (within the check), worst clip 4.42 -> 3.60 %; from D's
  weights it did not settle (selection score 0.05 to 0.10), and at a weight of 1 from H's
  its selection score did not improve in 16 minutes. The twelve loaded R4 variants were
  fine-tuned for 17 to 20 minutes at 2.5e-4 from D's run with their memories rescaled (D's
  weights rescaled to 44.1 kHz, untrained, already came within 36 % of R4A3's timing; not
  rescaled, 98 %): worst band 0.71 to 4.87 % -> 0.09 to 1.23 %, timing 91 to 98 % -> 16 to
  205 % (A1 and A2 within the check at both rates; A5 and A6, whose thresholds lie furthest
  from D's, were left too slow by so short a fine-tune), third harmonic 27 to 41 dB off ->
  4.0 to 12.6 dB (A4 and A5 within the check). The runs go on from the shipped weights
  (`train.py D_96 --rate 1.25e-4`; the variants `train.py R4A5_44N`, which starts from D).
- Round on the level term's weight (figures before -> after on this card's held-out set). At
  a weight of 1, 16 to 28 more minutes left H's attack at -12 dBFS and R4A5_44N's where they
  were (timing 72 -> 68 % and 64 -> 64 %); the level term now weighs 10 per dB squared. From
  their shipped weights: E at 2.5e-4 for 36 minutes at a weight of 10, then 55 at 30 (timing
  470 -> 132 %: attacks 2.3 / 0.7 ms at -6 / 0 dBFS against 0.8 / 0.3, releases within 27 %;
  worst band 1.03 -> 0.76 %, worst clip 3.60 -> 2.57 %, third harmonic 4.9 -> 1.5 dB off);
  H at 1.25e-4 for 16 minutes at 1 and 80 at 10 (timing 72 -> 49 %, its attack at -12 dBFS
  19 ms against 13; worst clip 0.80 -> 0.92 %); R4A5_44N for 28 minutes at 1 and 80 at 10,
  R4A5_48N and R4A6 at both rates for about 130 minutes at 1 (timing 64 / 92 / 192 / 205 ->
  48 / 46 / 46 / 52 %, each now off on its attack at -12 dBFS; R4A6_48N's worst band 0.70 ->
  0.49 %). As their attacks grew faster, the third harmonic of R4A5 rose from within the
  check to 9 to 10 dB over the target's (-70 and -71 dBFS against -80), and R4A6_48N's from
  6.3 to 9.3 dB; R4A6_44N's came within it (5.8 dB). R4A4 at both rates, 20 minutes at 10 at
  2.5e-4: timing 70 / 57 -> 42 / 46 %, third harmonic 5.2 / 4.0 -> 8.5 / 5.3 dB off.
  D at 10 for 36 minutes kept its timing (35 %): on steady tones of 80 Hz to 4 kHz its gain
  rests 0.1 to 0.19 dB under its target's from -18 to 0 dBFS, so its attack at -12 dBFS has
  further to go; it stays as it was.
- Round on the bounded level term (figures before -> after on this card's held-out set).
  Right after the tone steps' loud holds the networks left a residue of the loud passage, 6
  to 8 dB over their targets for about 20 ms; squared unbounded, the 100 ms after the steps
  down made 84 % of D's level term, and at a weight of 30 D's, H's, R4A3_44N's and R4A6_44N's
  selection scores did not improve in 16 minutes. Each window's square now tends to a ceiling
  of 1 dB squared, and the term weighs 30. From the shipped weights at 2.5e-4 (H at 1.25e-4):
  D 90 minutes, then its slow cells' memories scaled by 0.97
  (`ResidualLstm.rescale_memories`), timing 34 -> 26 % (attack at -12 dBFS 16.2 ms against
  12.8; unscaled it rested at 30.1 % through 22 more minutes at rates down to 3e-5, and 47
  minutes with three batches of tone steps in four went no further); H 80 minutes with tone
  steps in two batches of four, timing 49 -> 29 %; R4A3_48N 90 minutes, its weights rescaled
  to 44.1 kHz for R4A3_44N, timing 35 -> 30 % at both rates; R4A5_44N 90 minutes, rescaled to
  48 kHz for R4A5_48N, timing 48 / 46 -> 30 %; R4A4_44N 69 minutes with tone steps in two
  batches of four, its memories scaled by 0.9 (and rescaled to 48 kHz for R4A4_48N), timing
  42 / 46 -> 25 %; R4A6_44N 36 minutes with tone steps in two batches of four, rescaled for
  R4A6_48N, timing 46 / 52 -> 40 %, its attack at 0 dBFS now too fast (1.7 ms against 2.9)
  and at -12 dBFS too slow (8.7 against 6.8), which no scaling of its memories mends. Worst
  bands and clips rose by 0.08 points at most (H's worst clip 0.92 -> 1.00 %) and fell by up
  to 1.15 (R4A5_48N's worst clip 2.69 -> 2.00 %, R4A6_48N's 3.56 -> 2.41 %). The faster
  detectors cost the third harmonic at -12 dBFS: D -77 -> -64 dBFS (target under -80), H -67
  -> -62 (-69), R4A3 to R4A5 -70 to -75 -> -63 to -65 (under -80): 7 to 17 dB over the
  targets', where D, H, R4A4_48N and R4A6_44N were within 6 dB before. E's selection score
  did not improve in 16 minutes, neither with 1 ms windows nor with 4 ms.
- Round on the detectors' gates (figures before -> after on this card's held-out set). A
  trained detector cell keeps its input gate nearly shut and opens it with the level, so on a
  loud step it charges as a ramp whose slope is the gate's opening. E's network opened its
  detectors' gates too gently: 2.3 ms at -6 dBFS against its target's 0.8. R4A6_44N's opened
  a few too steeply: 1.7 ms at 0 dBFS against 2.9, 8.7 at -12 against 6.8. Fine-tuning E on
  the tone steps, with the level term in windows of 1, 2 or 4 ms, also weighted up to 10 or
  30 times where the target's level moves, made its attack slower (2.7 to 2.8 ms within 12
  minutes); R4A6_44N stayed at 36 to 40 % through 40 minutes. `retime.py` scales what chosen
  cells' input gates respond to about their response to a quiet tone, so quiet sound drives
  them as before: E's cells 14, 16 and 17 by 1.5 (attack at -6 dBFS 0.8 ms; raising their
  gates' bias instead quickened it as well, but played E's quiet selection clips at an ESR of
  up to 10, and fine-tuning undid it within 12 minutes), then 24 minutes at 6.25e-5 with tone
  steps in two batches of four; R4A6_44N 40 minutes with tone steps in two batches of four
  at 2.5e-4 halving to 1.25e-4, its cells 11, 13, 18 and 24 by 0.8, then 12 minutes at
  6.25e-5 with tone steps in two batches of four; the same retimed weights rescaled to 48
  kHz and 28 minutes at 6.25e-5 for R4A6_48N. Timing: E 132 -> 20 % (attacks 1.2 / 0.6 ms at
  -6 / 0 dBFS, release at -6 dBFS 11.8 ms against 14.8), R4A6 40 -> 24 / 26 % (attacks at 0
  dBFS 2.2 ms, at -12 dBFS 8.3 / 7.9). E's worst band 0.76 -> 0.72 %, worst clip 2.57 -> 2.63
  %; R4A6's worst bands 1.03 / 0.46 -> 1.01 / 0.39 %. The third harmonic of R4A6 at -12 dBFS
  rose from 7 to 11 and 12 dB over the target's (-69 and -68 dBFS, the target's under -80).
"""


def percent(value):
    return f"{100 * value:.2f}"


def type_table(metrics, types, cell):
    header = "| type | " + " | ".join(f"{band:+d}" for band in programme.BANDS_DB) + " |"
    lines = [header, "|---|" + "---:|" * len(programme.BANDS_DB)]
    for letter in types:
        bands = metrics[f"{letter}_96"]["bands"]
        lines.append(f"| {letter} | " + " | ".join(cell(bands[str(band)]) for band in programme.BANDS_DB) + " |")
    return "\n".join(lines)


def kind_label(kind):
    """A programme kind as the card names it: "sweep_noise" is "sweep/noise", "sustained_bass" "sustained bass"."""
    return "sweep/noise" if kind == "sweep_noise" else kind.replace("_", " ")


def worst_of(bands, key):
    return max(bands.values(), key=lambda band: band[key])


def miss(value, goal, unit):
    if value <= goal:
        return "met"
    return f"missed by {value - goal:.2f}{unit}" if unit == " points" else f"missed by {value - goal:.1f}{unit}"


def goal_verdicts(bands):
    pooled = worst_of(bands, "pooled")["pooled"]
    worst = worst_of(bands, "worst")["worst"]
    high = worst_of(bands, "high_band_excess_db")["high_band_excess_db"]
    return (f"pooled ESR at most {percent(GOAL_POOLED)} % in every band: worst {percent(pooled)} %, "
            f"{miss(100 * pooled, 100 * GOAL_POOLED, ' points')}; worst clip at most {percent(GOAL_WORST_CLIP)} %: "
            f"{percent(worst)} %, {miss(100 * worst, 100 * GOAL_WORST_CLIP, ' points')}; energy above 10 kHz within "
            f"{GOAL_HIGH_BAND_DB:g} dB of the target's: worst {high:+.1f} dB, {miss(high, GOAL_HIGH_BAND_DB, ' dB')}")


def type_section(letter, entry):
    spec = MODELS[f"{letter}_96"]
    title, prose = CHARACTERS[letter]
    params = ", ".join(f"{key} {value:g}" for key, value in TYPES[letter].params.items())
    lines = [f"### Type {letter}: {title} (`{letter}_96.json`)", "", prose, "",
             f"- Parameters: {params}.",
             f"- Small-signal gain (1 kHz): {TYPES[letter].gain_db:+.6g} dB.",
             f"- Training: {entry['training_minutes']:.1f} core-minutes.",
             f"- Goals on the held-out material: {goal_verdicts(entry['bands'])}.", "",
             "Harmonics of a 1 kHz sine (dBFS, fundamental first), network / target:", "",
             "| input | " + " | ".join(f"H{k}" for k in range(1, 8)) + " |", "|---|" + "---:|" * 7]
    for level in HARMONIC_LEVELS_DB:
        net = entry["network"]["harmonics"][str(level)]
        tgt = entry["target"]["harmonics"][str(level)]
        lines.append(f"| {level:+d} dBFS | " + " | ".join(f"{a:.1f} / {b:.1f}" for a, b in zip(net, tgt)) + " |")
    lines += ["", "Level curve, 1 kHz gain (dB) by input peak, network / target:", "",
              "| " + " | ".join(f"{level:+d}" for level in CURVE_LEVELS_DB) + " |",
              "|" + "---:|" * len(CURVE_LEVELS_DB),
              "| " + " | ".join(f"{entry['network']['curve'][str(level)]:.2f} / {entry['target']['curve'][str(level)]:.2f}"
                                for level in CURVE_LEVELS_DB) + " |", ""]
    return "\n".join(lines)


def latch_cell(entry):
    latch = entry["latch"]
    kind, band = latch["worst_lead_in"]
    return f"{latch['worst_db']:+.2f} ({kind_label(kind)} {band:+d})"


def timed(name):
    return behaviour.is_timed(MODELS[name].target)


def third_harmonic_miss(entry):
    return behaviour.third_harmonic_miss_db(*[[0, 0, level] for level in entry["third_harmonic_db"]])


def behaviour_misses(name, entry):
    """What a network misses of the behaviour goals, in words; empty when it meets them all."""
    misses = []
    offset = abs(entry["latch"]["worst_db"])
    if offset > behaviour.LATCH_LIMIT_DB:
        misses.append(f"latch {entry['latch']['worst_db']:+.2f} dB, missed by {offset - behaviour.LATCH_LIMIT_DB:.2f} dB")
    if timed(name):
        timing = entry["timing"]["worst_miss"]
        if timing > behaviour.TIMING_TOLERANCE:
            misses.append(f"timing off by {100 * timing:.0f} %, missed by "
                          f"{100 * (timing - behaviour.TIMING_TOLERANCE):.0f} points")
        harmonic = third_harmonic_miss(entry)
        if harmonic > behaviour.THIRD_HARMONIC_TOLERANCE_DB:
            misses.append(f"third harmonic {harmonic:.1f} dB off, missed by "
                          f"{harmonic - behaviour.THIRD_HARMONIC_TOLERANCE_DB:.1f} dB")
    return misses


def step_cells(entry, key):
    steps = entry["timing"]["steps"]
    return ", ".join(f"{steps[level][key][0]:.1f} / {steps[level][key][1]:.1f}" for level in steps)


def behaviour_table(metrics, types):
    lines = ["| type | latch dB (lead-in) | attack ms at -12, -6, 0 dBFS | release ms at -12, -6, 0 dBFS | "
             "H3 at -12 dBFS (dBFS) | goals |", "|---|---:|---|---|---:|---|"]
    for letter in types:
        name = f"{letter}_96"
        entry = metrics[name]
        attack, release = (step_cells(entry, "attack_ms"), step_cells(entry, "release_ms")) if timed(name) else ("-", "-")
        network, target = entry["third_harmonic_db"]
        lines.append(f"| {letter} | {latch_cell(entry)} | {attack} | {release} | {network:.1f} / {target:.1f} | "
                     f"{'; '.join(behaviour_misses(name, entry)) or 'met'} |")
    return "\n".join(lines)


def worst_figures(entry):
    """(worst band pooled %, worst clip %, latch dB) of a model's figures."""
    bands = entry["bands"]
    return (100 * worst_of(bands, "pooled")["pooled"], 100 * worst_of(bands, "worst")["worst"], entry["latch"]["worst_db"])


def before_after_table(metrics, before, names):
    lines = ["| model | worst band % | worst clip % | latch dB | timing off % | H3 off dB |",
             "|---|---:|---:|---:|---:|---:|"]
    for name in names:
        old, new = before[name], metrics[name]
        cells = [f"{a:.2f} -> {b:.2f}" for a, b in zip(worst_figures(old), worst_figures(new))]
        if timed(name):
            cells.append(f"{100 * old['timing']['worst_miss']:.0f} -> {100 * new['timing']['worst_miss']:.0f}")
            cells.append(f"{third_harmonic_miss(old):.1f} -> {third_harmonic_miss(new):.1f}")
        else:
            cells += ["-", "-"]
        lines.append(f"| {name} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def behaviour_section(metrics, before, types):
    loaded = [name for name in metrics if MODELS[name].is_type or name.endswith(("_44N", "_48N"))]
    missing = [f"- `{name}`: {'; '.join(behaviour_misses(name, metrics[name]))}" for name in loaded
               if behaviour_misses(name, metrics[name])]
    changed = [name for name in metrics if name in before and before[name] != metrics[name]]
    parts = [
        "## Behaviour over time", "",
        f"Latch (`behaviour.py`): a loud lead-in of 0.5 s (a held-out clip of every kind, or a "
        f"{1000 * behaviour.BURST_SECONDS:g} ms tone burst, at peaks of "
        f"{', '.join(f'{band:+d}' for band in behaviour.LEAD_IN_BANDS_DB)} dBFS), silence for "
        f"{behaviour.SILENCE_TIME_CONSTANTS:g} of the target's slowest time constant, then a "
        f"{behaviour.QUIET_TONE_DB:g} dBFS 1 kHz tone: the network's level on the tone over the target's, the worst "
        f"of the {len(behaviour.LEAD_IN_BANDS_DB) * (len(programme.KINDS) + 1)} lead-ins; goal within "
        f"{behaviour.LATCH_LIMIT_DB:g} dB, for every network the bank loads. Timing (the compressors D, E, H and "
        f"their variants): a 1 kHz tone steps from {behaviour.STEP_FROM_DB:g} dBFS up to -12, -6 or 0 dBFS for "
        f"{behaviour.STEP_LOUD_SECONDS:g} s and back; attack and release are the times in which the gain, read over "
        f"one period, covers 1 - 1/e of its way (times under 1 ms count as 1 ms), network / target; goal within "
        f"{100 * behaviour.TIMING_TOLERANCE:.0f} % at every step that moves the target's gain by "
        f"{behaviour.TIMED_GAIN_CHANGE_DB:g} dB or more, and the third harmonic of a -12 dBFS 1 kHz sine within "
        f"{behaviour.THIRD_HARMONIC_TOLERANCE_DB:g} dB of the target's (levels under "
        f"{behaviour.HARMONIC_FLOOR_DBFS:g} dBFS count as {behaviour.HARMONIC_FLOOR_DBFS:g}). The third harmonic is "
        "listed for every type; only the compressors' is a goal.", "",
        behaviour_table(metrics, types), "",
        "Loaded networks that miss a goal of this section (the pipeline's tests hold the same list):", "",
        *(missing or ["- none"]), ""]
    if changed:
        parts += ["Before this round -> now, on this held-out set:", "", before_after_table(metrics, before, changed), ""]
    return parts


def variant_line(name, entry):
    spec = MODELS[name]
    bands = entry["bands"]
    pooled = worst_of(bands, "pooled")
    worst = worst_of(bands, "worst")
    goal = miss(100 * pooled["pooled"], 100 * GOAL_VARIANT, " points") if name.endswith(("_44N", "_48N")) else "-"
    return (f"| {name} | {spec.description} | {entry['training_minutes']:.1f} | {percent(pooled['pooled'])} | "
            f"{percent(worst['worst'])} ({kind_label(worst['worst_kind'])}) | "
            f"{worst_of(bands, 'high_band_excess_db')['high_band_excess_db']:+.1f} | {latch_cell(entry)} | {goal} |")


def earlier_set_note(metrics, names):
    """Models whose ESR figures still come from the held-out set of 1 s clips that came before."""
    earlier = [name for name in names if metrics[name].get("held_out_seconds") != BAND_SECONDS]
    if not earlier:
        return []
    which = f"all {len(earlier)} variants" if len(earlier) == len(names) else \
        f"{len(earlier)} variants ({', '.join(earlier)})"
    return [f"Not yet measured on this card's held-out set: the ESR, high-band and goal figures of {which} are "
            "from the earlier set of 1 s clips of eight kinds, which held almost no bass below 100 Hz; their latch "
            "figures are from this set.", ""]


def card(metrics, before):
    types = [letter for letter in TYPES if f"{letter}_96" in metrics]
    variants = [name for name in MODELS if not MODELS[name].is_type and name in metrics]
    type_minutes = sum(metrics[f"{letter}_96"]["training_minutes"] for letter in types)
    variant_minutes = sum(metrics[name]["training_minutes"] for name in variants)
    parts = [
        "# Model card: the 86 embedded networks", "",
        "Every text in this folder is one network, LSTM(1 -> 40) then dense(40 -> 1) with the input added "
        "back, trained by `tools/train` against a synthetic circuit model (`tools/train/targets.py`) on "
        "synthetic material. No outside weights or recordings were used. The build turns `A_96.json` into "
        "the resource `A_96_json`.", "",
        "- Types A to H (`A_96.json` ... `H_96.json`, slots 41 to 48): the selectable characters, at 96 kHz.",
        "- R sets: R1A1 and R2A1..R2A6 to R5A1..R5A6, each trained at 44.1, 48 and 96 kHz "
        "(`_44N`, `_48N`, `_96N`); variants of the types' characters stepped through one setting.",
        "- X, Y, Z (`X_96.json` ...): further variants at 96 kHz.", "",
        "Small-signal gain: each type's target is scaled so that a quiet 1 kHz sine comes out with the "
        "negative of the type's automatic-gain offset; variants keep their type's gain.", "",
        "Held-out material (`programme.py`, seed 13): in every level band from -40 to +6 dBFS peak, one 4 s clip "
        "of each of nine kinds: speech (espeak-ng, voices and sentences that training never hears), a sung "
        "line, plucked strings, bowed strings, a drum pattern, a bass line, a sustained bass line of 40 to "
        "100 Hz, a full mix and a sweep or noise; the "
        "pitched kinds play the odd MIDI notes, training the even ones. Every network runs its exported weights "
        "after 0.1 s of silence, as in the plug-in's pre-roll. ESR (error-to-signal ratio, %): pooled is the "
        "error of a band's nine clips over their energy, worst the worst single clip. High band: energy above "
        f"10 kHz relative to the clip's whole energy (floored at {HIGH_BAND_FLOOR_DB:g} dB), network minus target, "
        "in dB, for the band's clip where the network exceeds most. Goals: for the types pooled at most "
        f"{percent(GOAL_POOLED)} %, worst clip at most {percent(GOAL_WORST_CLIP)} % and high band within "
        f"{GOAL_HIGH_BAND_DB:g} dB in every band; for the variants the bank loads (`_44N`, `_48N`) the worst "
        f"band's pooled ESR at most {percent(GOAL_VARIANT)} %.", "",
        "## Held-out ESR of the types, pooled per band (%)", "",
        type_table(metrics, types, lambda band: percent(band["pooled"])), "",
        "## Worst clip per band (%)", "",
        type_table(metrics, types, lambda band: f"{percent(band['worst'])} {kind_label(band['worst_kind'])}"), "",
        "## Energy above 10 kHz, network over target, worst clip per band (dB)", "",
        type_table(metrics, types,
                   lambda band: f"{band['high_band_excess_db']:+.1f} {kind_label(band['high_band_kind'])}"), "",
        f"Training time of the eight types: {type_minutes:.0f} core-minutes (including the rounds on earlier "
        f"versions of the D, E, G and H targets, of the loss and of the material); of the {len(variants)} "
        f"variants: "
        f"{variant_minutes:.0f} core-minutes.", "",
        *behaviour_section(metrics, before, types),
        "## Types", "",
        *[type_section(letter, metrics[f"{letter}_96"]) for letter in types],
        "## R sets and X, Y, Z", "",
        "Each starts from its type's network and fine-tunes briefly against its own target at its own rate. "
        "On the held-out material at the model's rate: the pooled ESR of the worst band, the worst clip, the "
        "worst high-band excess (dB) and, for the variants the bank loads, the goal.", "",
        *earlier_set_note(metrics, variants),
        "| model | character | minutes | worst band % | worst clip % | high band dB | latch dB | goal |",
        "|---|---|---:|---:|---:|---:|---|---|",
        *[variant_line(name, metrics[name]) for name in variants], "",
        "R sets: " + "; ".join(f"{set_name} steps Type {letter}'s {parameter} through "
                               f"{', '.join(f'{v:g}' for v in values)}"
                               for set_name, (letter, parameter, values) in R_SETS.items()) + ". "
        + "X, Y, Z: " + "; ".join(f"{name} from Type {letter}" for name, (letter, _) in LETTER_VARIANTS.items())
        + ".", "",
        "## Recipe", "", RECIPE,
        "## Probes", "",
        f"`probes/<Type>_probe.json` (`A_probe.json` ... `H_probe.json`): `{{\"input\": [...], \"output\": [...]}}`, "
        f"{PROBE_SECONDS:g} s of programme material at 96 kHz peaking at {PROBE_PEAK_DB:+g} dBFS and the network's "
        "output for it, every value a float32 written as its shortest double decimal. The output is computed in "
        "single precision from zero state, one sample at a time, as y = dense(h) + x, with the plug-in's own "
        "polynomial sigmoid and tanh, so inference in the plug-in should match it to about 1e-5.", "",
        "## Commands", "",
        "All with Debian's Python (`/usr/bin/python3`), from the repository root. The material needs "
        "`espeak-ng` and `sox` (Debian packages; the unit tests skip the speech cases without them). Debian's "
        "reference BLAS runs the LSTM's small products about ten times slower than OpenBLAS: with "
        "`libopenblas0-serial` installed, prefix the commands with "
        "`LD_LIBRARY_PATH=/usr/lib/x86_64-linux-gnu/openblas-serial`.", "",
        "- Retrain everything (types first, then the variants from them; 4 processes): "
        "`/usr/bin/python3 tools/train/retrain.py --all --restart-variants`. It runs the budgets of "
        "`catalog.py` (25 minutes per saturating type, 40 per compressor, 0.4 per variant, plus about a "
        "minute each to build the material): about 1.5 hours on 4 cores. It resumes the types' checkpoints; "
        "delete them to start from scratch. The shipped types also had further rounds resumed at lower rates "
        "(`train.py NAME --minutes N --rate 2e-4`, or `retrain.py ... --rate 2e-4`); their minutes above include "
        "them.",
        "- Retrain or continue one model: `/usr/bin/python3 tools/train/retrain.py B_96` "
        "(resumes `tools/train/checkpoints/B_96.pt`; `--minutes N` to set the time).",
        "- Refit a trained network's output layer by weighted least squares on its training material "
        "(rewrites its checkpoint): `/usr/bin/python3 tools/train/refit.py R3A1_44N`; then export and measure it, "
        "and keep it only where the held-out figures did not get worse.",
        "- Export texts and probes from the checkpoints: `/usr/bin/python3 tools/train/export.py`.",
        "- Measure and rewrite this card: `/usr/bin/python3 tools/train/evaluate.py && "
        "/usr/bin/python3 tools/train/card.py`.",
        "- Tests: `/usr/bin/python3 -m unittest discover -s tools/train/tests -t tools/train`.", "",
    ]
    return "\n".join(parts)


def main():
    before = json.loads(BEFORE.read_text()) if BEFORE.exists() else {}
    CARD.write_text(card(json.loads(METRICS.read_text()), before))


if __name__ == "__main__":
    main()
