// Coordinate entry: one typed answer squeezed of blanks, read by fixed
// columns, checked and converted to decimal degrees.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "common/dialogue_state.h"
#include "common/fatal_error.h"
#include "screen/screen.h"

namespace korvale {

// Length of `text` without its trailing blanks (code 32 only).
std::size_t trimmed_length(std::span<const char> text);

// Squeezes out, in place and in order, every character outside codes 33 to
// 254 from the used part of `text`, blank-filling the freed tail. A text
// whose used part is 0 or 1 character long is left as it is.
void strip(std::span<char> text);

// A character in a coordinate's number columns that no number can hold.
class InvalidCharacter : public FatalError {
public:
    explicit InvalidCharacter(unsigned char character);
    unsigned char character() const { return character_; }

private:
    unsigned char character_;
};

// Reads the number in columns first_column .. first_column + width - 1
// (counted from 1) of `text`. Without a point of its own, the last
// `implied_decimals` digits are the fraction. The number, of however many
// digits, reads as the nearest double to it; beyond the range of doubles,
// as infinity or zero by its size, with its sign. Throws InvalidCharacter.
double read_number_field(std::span<const char> text, std::size_t first_column, std::size_t width,
                         int implied_decimals);

// One entry attempt for field 1 to 4: prompt, read, check, store, redraw.
EntryOutcome enter_field(DialogueState& state, FieldId field, Console& console);

}  // namespace korvale
