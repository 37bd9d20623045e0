"""Behaviour over time of the variants at 48 kHz as shipped (see tests/shipped.py)."""
from tests.shipped import behaviour_test

ShippedBehaviourTest = behaviour_test(lambda name: name.endswith("_48N"))
