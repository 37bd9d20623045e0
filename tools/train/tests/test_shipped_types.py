"""Behaviour over time of the eight types as shipped (see tests/shipped.py)."""
from catalog import MODELS
from tests.shipped import behaviour_test

ShippedBehaviourTest = behaviour_test(lambda name: MODELS[name].is_type)
