#pragma once
// TKQXSParser: reads the northern result table of source 1's pages. A table starts at its special prize's cell
// <td class="giaidb"> and ends at the next </table>; its day is the last date written before it. Each prize cell
// (class giaidb, giai1 ... giai7) holds its group's numbers, one per <div>; the ticket-code box inside the special
// prize's cell holds none. Older pages whose cells do not name their prize are read by position (27 numbers in
// draw order from the special prize on). Stateless: safe from any thread.

#include "update/ResultPageReaders.h"

#include <string_view>

namespace morvanel {

class TKQXSParser
{
public:
    // The record of ADate, or why the page does not give it: no table of that day, a group with a number too
    // many or too few or of the wrong width (the group named), or two tables of that day that differ. Never throws
    // for any page text.
    static TPageReadResult ParseHTML(std::string_view AHTML, TDateValue ADate);
};

} // namespace morvanel
