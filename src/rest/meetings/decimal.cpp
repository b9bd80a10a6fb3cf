/*
 * Adds a small number to a decimal text digit by digit, so length is no limit.
 */
#include "rest/meetings/decimal.hpp"

#include <algorithm>

namespace pal::velmor_ostrel {

std::string addToDecimal(std::string_view digits, std::uint32_t addend) {
  std::string sum(digits);
  std::uint64_t carry = addend;
  // "995" plus 7 leaves the digits "002" and a carry of 1, which together give "1002".
  for (auto place = sum.size(); place > 0 && carry > 0; --place, carry /= 10) {
    carry += static_cast<std::uint64_t>(sum[place - 1] - '0');
    sum[place - 1] = static_cast<char>('0' + carry % 10);
  }
  sum.insert(0, std::to_string(carry));
  // Keeps the last digit, so a sum of zero is "0" and not empty.
  return sum.substr(std::min(sum.find_first_not_of('0'), sum.size() - 1));
}

}  // namespace pal::velmor_ostrel
