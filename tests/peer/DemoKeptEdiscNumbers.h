#pragma once

namespace peer {

class DemoState;
class EdiscService;

// The e-disc's ticket and public-link numbers go on from where the last run on the same data
// root stopped: a client keeps the tickets it was given by id, and a public link handed out
// names one file for good, so neither number is given twice.
class DemoKeptEdiscNumbers {
public:
    DemoKeptEdiscNumbers(DemoState& state, EdiscService& edisc);

    // Before the first request: the kept numbers are taken (one that cannot be read leaves the
    // service's own, with a line on the standard error), and kept from now on.
    void takeKeptNumbers();

private:
    void keep();

    DemoState& state_;
    EdiscService& edisc_;
};

} // namespace peer
