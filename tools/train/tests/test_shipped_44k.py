"""Behaviour over time of the variants at 44.1 kHz as shipped (see tests/shipped.py)."""
from tests.shipped import behaviour_test

ShippedBehaviourTest = behaviour_test(lambda name: name.endswith("_44N"))
