// Hiding card numbers in what strivo-swipe prints. A card number (the
// primary account number) is shown with its first six and last four digits
// and '*' in place of the others: "4111111111111111" -> "411111******1111".
// A number too short to keep ten digits and still hide a good part of it is
// shown with fewer:
//   13 to 19 digits  the first six and the last four stay;
//   8 to 12 digits   only the last four stay;
//   1 to 7 digits    every digit is hidden.
// Each hidden character becomes one '*', so the length stays as it was.
//
// In track data and discretionary data the same digits are hidden wherever
// the number appears, and also in any run of at least twelve digits that
// ends at a field separator ('^' or '='): that is where the number stands on
// the tracks of a bank card, so a number the parser did not find (undecoded
// data, a track it cannot read) is hidden too, there and wherever else it
// appears in the same text (discretionary data that repeats it).
//
// A driver's licence number is hidden as well, all but its last four
// characters: on a licence's track 2 it follows the issuer's six digits and
// ends at '=', where the rule above shows at most its last four.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace swipe {

// True when the digit at index i of a card number of n digits is hidden.
bool HiddenDigit(std::size_t i, std::size_t n);

// The account number with its hidden digits as '*'.
std::string MaskAccountNumber(std::string_view account);

// Which characters of text are hidden: the hidden digits of every
// occurrence of account (none when it is empty), of every run of twelve or
// more digits followed by '^' or '=', and of every other occurrence of such
// a run.
std::vector<bool> HiddenCharacters(std::string_view text, std::string_view account);

// The licence number with every character but the last four as '*'.
std::string MaskLicenseNumber(std::string_view number);

// The text with its hidden characters as '*'.
std::string MaskText(std::string_view text, std::string_view account);

}  // namespace swipe
