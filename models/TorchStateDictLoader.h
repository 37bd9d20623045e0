#pragma once

#include "models/LstmLayer.h"

#include <nlohmann/json.hpp>

/** Loaders for weights written as a PyTorch state dictionary ("rec." for the LSTM module, "lin." for the
    linear one).

    PyTorch keeps each weight matrix as one row per gate row (gates stacked input, forget, candidate, output in
    blocks of 40) and two bias vectors; the loaders transpose into the layers' own order and add the two biases
    once here, so a step never has to.

    Each key is read completely before anything is stored, and the keys are read in the order
    weight_ih, weight_hh, the two biases, then lin.weight and lin.bias: a text that fails on one key keeps
    everything the keys before it set. Errors are the JSON library's: a missing key or an array shorter than the
    shape raises its out_of_range, a value that is not a number (a boolean included) its type_error 302, a
    number too large for a float, or two biases whose sum is, out_of_range 406. Elements beyond the shape are
    ignored.
*/
template <int NumInputs>
void loadTorchLstm (LstmLayer<NumInputs>& layer, const nlohmann::json& stateDict);

void loadTorchDense (DenseLayer& dense, const nlohmann::json& stateDict);
