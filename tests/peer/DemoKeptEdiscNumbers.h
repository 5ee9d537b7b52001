#pragma once

namespace peer {

class DemoState;
class EdiscService;

// The e-disc's ticket and public-link numbers go on from where the last run on the same data
// root stopped: a client keeps the tickets it was given by id, and a public link handed out
// names one file for good, so neither number is given twice. A number is written before the
// client hears it, so that a run killed right after does not give it again; while it cannot be,
// none goes out (the request is refused, with a line on the standard error).
class DemoKeptEdiscNumbers {
public:
    DemoKeptEdiscNumbers(DemoState& state, EdiscService& edisc);

    // Before the first request: the kept numbers are taken (one that cannot be read leaves the
    // service's own, with a line on the standard error), and kept from now on.
    void takeKeptNumbers();
    // The public links given from now on are past this one (the highest the archive's texts still
    // show): links already given never come again, even when the record lost where they stopped.
    // The tickets go on past the e-disc's own index, which the service restored.
    void raisePastPublicLink(int publicLink);

private:
    void keep();
    void keep(int nextTicket, int nextPublicLink);

    DemoState& state_;
    EdiscService& edisc_;
};

} // namespace peer
