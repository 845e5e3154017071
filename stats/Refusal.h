#pragma once
// The engine's one way to say no. Every computation that can refuse returns a result deriving from TRefusable:
// either Ok, with the value's fields filled, or refused, with Refusal naming the value that was refused and why in
// the words shown to the player ("Vị trí 200 không hợp lệ (1-107)", "Số lặp lại trong dàn: 12"), and nothing else to
// be read. Windows show Refusal in a message and clear what belonged to the refused input; the command line prints
// it on standard error and exits 1.

#include <string>
#include <utility>

namespace morvanel {

struct TRefusable
{
    bool Ok = false;
    std::string Refusal; // empty when Ok

    // Marks the result refused with `why`.
    void Refuse(std::string why)
    {
        Ok = false;
        Refusal = std::move(why);
    }
};

} // namespace morvanel
