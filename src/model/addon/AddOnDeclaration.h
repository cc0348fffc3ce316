#pragma once
// What an add-on says about itself once, as data: the name the batch command knows it by and the
// parameters it takes, whole numbers or numbers with a fixed count of decimals. The parameter
// dialogs take their ranges from it, the batch command parses and explains its operations from it,
// and the tests list the add-ons from it.
#include <limits>
#include <string>
#include <utility>
#include <vector>

// A parameter with decimals keeps its values as whole numbers of its last decimal, everywhere
// from the dialog's slider to the record's SetParameters: with two decimals, 1.00 is 100 and a
// step of 0.01 is 1. Only the text the user reads or types shows the point.
struct tmAddOnParameter {
    tmAddOnParameter(std::string key, std::string label, int minimum, int maximum, int start,
                     int step = 1, std::string unit = {}, int decimals = 0)
        : key(std::move(key)), label(std::move(label)), minimum(minimum), maximum(maximum),
          start(start), step(step), unit(std::move(unit)), decimals(decimals) {}

    // A parameter with `decimals` decimals whose minimum, maximum, start and step are given in
    // whole numbers of the last decimal: Decimal("G", "Gamma", 2, 10, 1000, 100) is 0.10..10.00
    // starting at 1.00 in steps of 0.01.
    static tmAddOnParameter Decimal(std::string key, std::string label, int decimals, int minimum,
                                    int maximum, int start, int step = 1, std::string unit = {}) {
        return {std::move(key), std::move(label), minimum, maximum, start,
                step,           std::move(unit),  decimals};
    }

    std::string key;   // its letter in the batch's syntax: R in "blur=R"
    std::string label; // what the dialog calls it
    int minimum = 0;
    int maximum = 0;
    int start = 0; // where the dialog's control starts
    int step = 1;
    std::string unit; // shown after the value; empty for a plain number
    int decimals = 0; // 0 for a whole number
};

struct tmAddOnDeclaration {
    static constexpr int kListedLast = std::numeric_limits<int>::max();

    tmAddOnDeclaration() = default;
    tmAddOnDeclaration(std::string id, std::vector<tmAddOnParameter> parameters = {},
                       std::string syntax = {}, std::string help = {}, int helpOrder = kListedLast)
        : id(std::move(id)), parameters(std::move(parameters)), syntax(std::move(syntax)),
          help(std::move(help)), helpOrder(helpOrder) {}

    // The batch command's name for the operation, stable across versions; empty for an add-on
    // the batch cannot run (the clipboard, the view, the tools).
    std::string id;
    std::vector<tmAddOnParameter> parameters;
    // How --help writes the operation; empty for "id" or "id=KEY,KEY,...".
    std::string syntax;
    // What --help says after "Menu > Label"; "{range}" stands for the first parameter's
    // "minimum..maximum".
    std::string help;
    // Where --help lists it among the operations with parameters, smallest first, after those
    // without (which keep menu order); operations that leave it follow in menu order.
    int helpOrder = kListedLast;
    // Further batch names of the same add-on, each with its own arguments, syntax, help and
    // order (Crop's "crop-ratio"); the add-on reads their arguments in ParseOtherArguments.
    std::vector<tmAddOnDeclaration> otherIds;
};
