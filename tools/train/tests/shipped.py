"""Checks of the behaviour over time that every network the plug-in loads must pass.

A network that does not pass yet is listed by name in the test that checks it, and the model card
gives its figures; a listed network is checked to still miss, so that the list is struck out as
better texts ship rather than hiding them.
"""
import functools
import unittest

import behaviour
import evaluate
import train
from catalog import MODELS

# The bank loads the types and the variants at 44.1 and 48 kHz.
LOADED = tuple(name for name in MODELS if MODELS[name].is_type or name.endswith(("_44N", "_48N")))


@functools.lru_cache(maxsize=None)
def network(name):
    return evaluate.shipped_network(name)


def latch_offset_db(name):
    return evaluate.latch_measures(network(name), MODELS[name])["worst_db"]


def timing_miss(name):
    return evaluate.timing_measures(network(name), MODELS[name])["worst_miss"]


def third_harmonic_miss_db(name):
    return behaviour.third_harmonic_miss_db(*[[0, 0, level] for level in evaluate.third_harmonic(network(name),
                                                                                                 MODELS[name])])


def check(test, names, measure, limit, known_misses):
    """Every name within `limit` of its target by `measure`, except those known to miss, which still must."""
    for name in names:
        with test.subTest(model=name):
            value = abs(measure(name))
            if name in known_misses:
                test.assertGreater(value, limit, f"{name} now passes: take it off the list of known misses")
            else:
                test.assertLessEqual(value, limit)


# Loaded networks that do not pass yet; the model card gives their figures and what is being done.
KNOWN_LATCHES = set()
KNOWN_TIMING_MISSES = set()
KNOWN_THIRD_HARMONIC_MISSES = {
    "D_96", "H_96", "R4A1_44N", "R4A1_48N", "R4A2_44N", "R4A2_48N", "R4A3_44N", "R4A3_48N", "R4A4_44N", "R4A4_48N",
    "R4A5_44N", "R4A5_48N", "R4A6_44N", "R4A6_48N",
}


def check_behaviour(test, names):
    """The latch check for every name, and for the compressors the timing and the third harmonic."""
    check(test, names, latch_offset_db, behaviour.LATCH_LIMIT_DB, KNOWN_LATCHES)
    timed = [name for name in names if behaviour.is_timed(MODELS[name].target)]
    check(test, timed, timing_miss, behaviour.TIMING_TOLERANCE, KNOWN_TIMING_MISSES)
    check(test, timed, third_harmonic_miss_db, behaviour.THIRD_HARMONIC_TOLERANCE_DB, KNOWN_THIRD_HARMONIC_MISSES)


def behaviour_test(select):
    """A test case checking the behaviour of the loaded networks that `select(name)` picks; one module per
    share, so that the shares run side by side."""
    class ShippedBehaviourTest(unittest.TestCase):
        @classmethod
        def setUpClass(cls):
            train.keep_freed_memory_mapped()

        def test_networks_come_back_after_loud_passages_and_compressors_keep_time(self):
            check_behaviour(self, [name for name in LOADED if select(name)])
    return ShippedBehaviourTest
