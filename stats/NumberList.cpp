/*
 * Writes each number as two digits, tens then units, with the separator only between numbers.
 */
#include "stats/NumberList.h"

namespace morvanel {

std::string NumberListText(std::span<const int> numbers, bool onePerLine)
{
    std::string text;
    text.reserve(numbers.size() * 3);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            text += onePerLine ? '\n' : ',';
        }
        // The tens digit: 7 / 10 % 10 is 0, so 7 is written "07".
        text += static_cast<char>('0' + numbers[i] / 10 % 10);
        text += static_cast<char>('0' + numbers[i] % 10);
    }
    return text;
}

} // namespace morvanel
